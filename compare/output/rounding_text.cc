/*
 * Puts a comparison's rounding mode into words, as a suffix for the heading and as a paragraph for
 * the legend. Both come out empty for rounding to nearest even, so a caller can append them
 * without asking. The stochastic modes add the seed, the trials and the random bits to the
 * heading. The legend is first joined into one long text, each later clause bringing its own
 * leading space, and only then broken into lines by wrapped.
 */
#include "compare/output/rounding_text.h"

#include <string_view>

namespace {

// The mode, after "rounded".
const char* rounded_words(rounding_mode mode) {
    switch (mode) {
        case rounding_mode::nearest_even: break;
        case rounding_mode::toward_zero: return "toward zero";
        case rounding_mode::upward: return "up";
        case rounding_mode::downward: return "down";
        case rounding_mode::to_odd: return "to odd";
        case rounding_mode::stochastic: return "stochastically";
        case rounding_mode::stochastic_equal: return "stochastically, either neighbour at 1/2";
    }
    return "to nearest";
}

// How one rounding goes, after "rounded once".
const char* rule_words(rounding_mode mode) {
    switch (mode) {
        case rounding_mode::nearest_even: break;
        case rounding_mode::toward_zero: return "toward zero (to the neighbour nearer 0)";
        case rounding_mode::upward: return "up (to the neighbour toward +inf)";
        case rounding_mode::downward: return "down (to the neighbour toward -inf)";
        case rounding_mode::to_odd: return "to odd (to the neighbour whose last bit is 1, where it is inexact)";
        case rounding_mode::stochastic:
            return "away from its lower neighbour with probability (|x| - lower) / spacing, else to it";
        case rounding_mode::stochastic_equal: return "to either neighbour with probability 1/2, where it is inexact";
    }
    return "to nearest";
}

// "seed 1, trial 0, every random bit"; with trials "seed 1, 10 trials, 8
// random bits".
std::string draws_words(const comparison& c) {
    const draw_setup& d = c.draws;
    const std::string bits = d.bits == random_bits_all ? "every random bit" : std::to_string(d.bits) + " random bits";
    const std::string trials =
        c.trial_rows.empty() ? "trial " + std::to_string(d.trial) : std::to_string(c.trial_rows.size()) + " trials";
    return "seed " + std::to_string(d.seed) + ", " + trials + ", " + bits;
}

}  // namespace

// `first` is the column where the text begins and `indent` the one where each later line begins.
// If they are equal, the first word gets no space before it; if `first` is larger, the text is
// taken to continue a line and gets one.
std::string wrapped(std::string_view text, std::size_t first, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t line = first;
    while (!text.empty()) {
        std::size_t word = text.find(' ');
        const std::string_view w = text.substr(0, word);
        // With a width of 100, a word of 5 letters still fits at column 94 (94 + 1 + 5 = 100) and
        // moves down at 95. At the start of a line the first test fails, so a word too long for
        // any line is placed there instead of leaving empty lines.
        if (line > indent && line + 1 + w.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            line = indent;
        } else if (line > indent || (line > first && line == indent)) {
            out += ' ';
            ++line;
        }
        out += w;
        line += w.size();
        text.remove_prefix(word == std::string_view::npos ? text.size() : word + 1);
    }
    return out;
}

std::string rounding_heading(const comparison& c) {
    if (c.rounding == rounding_mode::nearest_even) return "";
    std::string out = std::string(", rounded ") + rounded_words(c.rounding);
    if (is_stochastic(c.rounding)) out += " (" + draws_words(c) + ")";
    return out;
}

std::string rounding_legend(const comparison& c) {
    if (c.rounding == rounding_mode::nearest_even) return "";
    // The format the terms (or values) are rounded to: --format's, also
    // where the sums are another's (--accumulate).
    const std::string format = traits_of(c.terms_format.value_or(c.format)).name;
    std::string text = std::string("every operation of every method is its exact result x rounded once ") +
                       rule_words(c.rounding) + ";";
    if (c.rounding == rounding_mode::stochastic) {
        // With 8 bits, a dropped part whose top bits are 64 of 256 carries for the 64 draws from
        // 192 to 255, a probability of 1/4: the rule of rule_words in steps of 1/256.
        text += c.draws.bits == random_bits_all
                    ? " that probability exactly (every random bit compared);"
                    : " here away where the dropped part's top " + std::to_string(c.draws.bits) + " bits and " +
                          std::to_string(c.draws.bits) + " random bits carry;";
    }
    if (is_stochastic(c.rounding))
        text += " each method draws from a stream of its own, keyed by the seed, the trial and its key;";
    if (c.mode == run_mode::data_list) {
        text += " each value is rounded once so from its decimal text (or the number read) into " + format + ";";
    } else {
        text += " term i = 1/F(i): i rounded to " + format + " so, then the quotient rounded so;";
    }
    text += " the reference is the exact sum rounded once so";
    text += is_stochastic(c.rounding) ? " (one of its two neighbours), the errors against the exact sum itself;"
                                      : ";";
    // Rounding to nearest errs by at most half an ulp, hence u = 2^-p there and twice that here:
    // 2^-23 for binary32, whose p is 24.
    text += " one rounding errs by less than one ulp, so u is 2^(1-p)";
    // The label is 18 columns wide, the same 18 that wrapped gets as start and as indent.
    return "  rounding        " + wrapped(text, 18, 18, 100) + "\n";
}
