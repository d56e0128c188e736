/*
 * Turns the arguments of sumerr-compare into a set of options or the text of one usage error, and
 * supplies the help and version texts. parse_arguments walks the arguments once, and each option
 * is checked on its own and written into the shared compare_options as it is met. Rules that join
 * several options wait until the walk is over, since options may come in any order: first the
 * method list, then the modes, the accumulation format and at last the data file. The steps that
 * return a string give "" for success, and the first text that is not empty ends the work. Fields
 * are written before some range checks, so the options mean something only when the error is
 * empty.
 */
#include "compare/arguments.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "compare/formats/custom_format.h"
#include "recio/convert/decimal_to_binary.h"

namespace {

// Only the tail of name is lowered before the comparison, so suffix must be given in lower case:
// "errors.SVG" ends with ".svg", but no name could match a suffix ".SVG".
bool ends_with_letters(std::string_view name, std::string_view suffix) {
    // Equal sizes are refused too, so a bare ".svg" with no name before the ending does not pass.
    if (name.size() <= suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // std::tolower is defined only for values of unsigned char and EOF. Without the cast, a
        // byte above 127 in a file name could reach it as a negative number.
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
    }
    return true;
}

// The whole text must be digits: from_chars skips no blanks and takes no plus sign, and stop ==
// end refuses anything left over. side is already overwritten when the range test fails, so a
// false result leaves a value in it that must not be used.
bool parse_side(std::string_view text, int least, int& side) {
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, side);
    return ec == std::errc() && stop == end && side >= least && side <= plot_side_max;
}

// "WIDTHxHEIGHT"
bool parse_size(std::string_view text, compare_options& o) {
    // The text is cut at its first x. "960x600" gives "960" and "600"; "960x600x2" gives "960" and
    // "600x2", and the second part is refused because reading stops at its x.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // A good width is stored even if the height then fails. The caller turns the false result into
    // a usage error, so the half-changed size is not used.
    return parse_side(text.substr(0, x), plot_width_min, o.plot_width) &&
           parse_side(text.substr(x + 1), plot_height_min, o.plot_height);
}

// A whole decimal number in [low, high].
template <typename Integer>
bool parse_whole(std::string_view text, Integer low, Integer high, Integer& out) {
    // A number too large for Integer makes from_chars report an error and leaves out as it was,
    // but a number that fits and lies outside [low, high] is stored before it is refused. For an
    // unsigned Integer a minus sign is not accepted, so "-1" fails here and does not wrap to a
    // huge value.
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && stop == end && out >= low && out <= high;
}

// "nearest, toward-zero, ... or stochastic-equal"
std::string rounding_mode_list() {
    // The separator goes before each name: nothing before the first, " or " before the last and ",
    // " before the rest, so three names read "a, b or c". The text is built from the table of
    // names, so a mode added there shows up in the error message too.
    std::string list;
    constexpr std::size_t count = std::size(rounding_mode_names);
    for (std::size_t i = 0; i < count; ++i)
        list += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + rounding_mode_names[i].name;
    return list;
}

// Every method's key, SumK's with the run's K.
std::string method_keys(const method_parameters& parameters) {
    // The order is that of the method indices. The run's parameters are passed on so that the keys
    // offered in an error message are the ones parse_method_key would accept in this run.
    std::string keys;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!keys.empty()) keys += ',';
        keys += method_key(m, parameters);
    }
    return keys;
}

// One key of --methods: a method's (blocked with its ":B" or without, B
// then the default), or all.
std::string parse_method_key(std::string_view key, compare_options& o, bool& block_given) {
    // "all" leaves the block length alone, so "blocked:64,all" and "all,blocked:64" both sum every
    // method with blocks of 64.
    if (key == "all") {
        o.methods.fill(true);
        return "";
    }
    // Only "blocked:" loses its colon and what follows: "blocked:64" is looked up as "blocked",
    // while a key such as "lanes:4" keeps its colon and is looked up whole.
    const std::string_view name = key.substr(0, key.starts_with("blocked:") ? 7 : key.size());
    // The keys are made with the run's parameters, so after --sumk 5 the list must say sumk5. That
    // is why this runs when all options have been read.
    std::size_t m = 0;
    while (m < method_count && name != method_key(m, o.parameters)) ++m;
    // An empty piece, as between the commas of "kahan,,priest", is looked up like any other key
    // and ends here when nothing matches.
    if (m == method_count)
        return "--methods takes method keys separated by commas: " + method_keys(o.parameters) +
               " (blocked:B with its block length B), or all";
    o.methods[m] = true;
    // The other methods take no length of their own in the list, so what follows concerns blocked
    // alone.
    if (method_table[m].id != method::blocked) return "";
    // The start value comes from a fresh method_parameters and not from o.parameters, so a plain
    // "blocked" means the default length even after "blocked:64" has been read.
    std::int64_t block = method_parameters{}.block;
    // name is shorter than key only when "blocked:" was cut, and the 1 skips the colon: for
    // "blocked:64" the number is read from position 8. "blocked:" alone leaves an empty number,
    // which parse_whole refuses.
    if (name.size() < key.size() &&
        !parse_whole<std::int64_t>(key.substr(name.size() + 1), block_length_min, block_length_max, block))
        return "--methods blocked:B takes a block length B from " + std::to_string(block_length_min) + " to " +
               std::to_string(block_length_max);
    // Naming blocked again with the same length is accepted. With the default of 128,
    // "blocked,blocked:128" passes and "blocked:64,blocked" is refused, since the second key there
    // asks for 128.
    if (block_given && block != o.parameters.block) return "--methods names blocked with two block lengths";
    o.parameters.block = block;
    block_given = true;
    return "";
}

// "ordinary,kahan,...": the method keys of the CSV header (SumK's with the
// run's K).
std::string parse_methods(std::string_view text, compare_options& o) {
    // The list replaces the default choice of methods and does not add to it, so the choice has to
    // be cleared before the first key is read.
    o.methods.fill(false);
    bool block_given = false;
    while (true) {
        // Without a comma, find gives npos and substr takes all that is left, so the last key
        // needs no case of its own.
        const std::size_t comma = text.find(',');
        if (const std::string problem = parse_method_key(text.substr(0, comma), o, block_given); !problem.empty())
            return problem;
        // This test comes after the key has been handled, so that the last one is read too. After
        // "kahan," the comma is found, the remaining text is empty, and the next round looks up an
        // empty key.
        if (comma == std::string_view::npos) return "";
        text.remove_prefix(comma + 1);
    }
}

// The options of the list generator and of --values and --methods.
std::string apply_input_option(std::string_view name, const std::string& value, compare_options& o) {
    // Most of these options use a value outside their allowed range as the mark for "not given",
    // so that no extra flag is needed. Where each value in the range is meaningful, or the field
    // has a working default, a separate flag is kept.
    if (name == "--generate") {
        // The count is at least 1 once accepted, so 0 can only mean that the option has not been
        // read.
        if (o.generate_count != 0) return "--generate is given twice";
        if (!parse_whole<std::int64_t>(value, 1, generate_count_max, o.generate_count))
            return "--generate needs a count of values from 1 to " + std::to_string(generate_count_max);
        return "";
    }
    if (name == "--condition") {
        if (o.condition != 0) return "--condition is given twice";
        const std::optional<double> c = decimal_to_binary64(value);
        // The range is written as a negated "inside" test, so a NaN, for which both comparisons
        // are false, would be refused as well. The 1e38 in the message is plain text and does not
        // follow condition_max.
        if (!c || !(*c >= 1 && *c <= condition_max)) return "--condition needs a number from 1 to 1e38";
        o.condition = *c;
        return "";
    }
    if (name == "--seed") {
        // 0 is a valid seed and so is the largest 64-bit number, which leaves no value free to
        // mean "not given"; hence the flag.
        if (o.seed_given) return "--seed is given twice";
        if (!parse_whole<std::uint64_t>(value, 0, UINT64_MAX, o.seed))
            return "--seed needs a whole number from 0 to " + std::to_string(UINT64_MAX);
        o.seed_given = true;
        return "";
    }
    if (name == "--condition-sweep") {
        // 0 decades is a valid request, a sweep at condition number 1 alone, so a negative number
        // marks the option as not given.
        if (o.sweep_decades >= 0) return "--condition-sweep is given twice";
        if (!parse_whole<int>(value, 0, sweep_decades_max, o.sweep_decades))
            return "--condition-sweep needs a count of decades K from 0 to " + std::to_string(sweep_decades_max);
        o.condition_sweep = true;
        return "";
    }
    if (name == "--sumk") {
        // K has a default that a user may also ask for by name, so the value cannot tell whether
        // the option was given.
        if (o.sumk_given) return "--sumk is given twice";
        if (!parse_whole<int>(value, 2, sumk_max, o.parameters.sumk))
            return "--sumk needs SumK's K, a whole number from 2 to " + std::to_string(sumk_max);
        o.sumk_given = true;
        return "";
    }
    if (name == "--decades") {
        if (o.decades != 0) return "--decades is given twice";
        if (!parse_whole<std::int32_t>(value, 1, decades_max, o.decades))
            return "--decades needs a count of decades N from 1 to " + std::to_string(decades_max);
        return "";
    }
    if (name == "--values") {
        if (!o.values_file.empty()) return "--values is given twice";
        // An empty name has to be refused because an empty values_file means "not given", here and
        // in check_modes and parse_arguments.
        if (value.empty()) return "--values needs a file name (- for standard input)";
        o.values_file = value;
        return "";
    }
    if (name == "--column") {
        if (o.column.given()) return "--column is given twice";
        // One leading minus is set aside so that "-3" is seen as a number and refused as out of
        // range, and not searched for as a column named "-3". A lone "-" leaves no digits and so
        // counts as a name.
        const std::string_view digits = std::string_view(value).substr(value.starts_with('-') ? 1 : 0);
        const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        // A value of digits alone is taken as a position, also when the header has a column of
        // that name: "2024" asks for column 2024. 0 and numbers beyond 64 bits are refused.
        if (number && !parse_whole<std::int64_t>(value, 1, INT64_MAX, o.column.number))
            return "--column K counts the columns from 1";
        if (value.empty()) return "--column needs a column: its number K (from 1) or its NAME in the header line";
        if (!number) o.column.name = value;
        return "";
    }
    // --methods
    o.methods_text = value;
    // The list is only kept here. parse_methods reads it after the walk, because a later --sumk
    // changes the key that SumK goes by. Nothing refuses a second --methods: its text replaces the
    // first. Control reaches this point for any name the branches above do not claim, so the list
    // of names in apply_option must stay in step with them.
    o.methods_given = true;
    return "";
}

// An empty text is not a number, so an empty argument after --prefixes is left for the caller to
// treat as a file name.
bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// --prefixes, --prefixes N or --prefixes=N (`a`, at args[i]): N is the next
// argument only where it is all digits, so that a data file's name after
// --prefixes stays a name (a file named all digits is ./NAME there).
std::string apply_prefixes(const std::string& a, const std::vector<std::string>& args, std::size_t& i,
                           compare_options& o) {
    // i is the index of the caller's loop, taken by reference, so that a count found in the next
    // argument can be used up here.
    if (o.prefixes.asked) return "--prefixes is given twice";
    o.prefixes.asked = true;
    constexpr std::string_view with_value = "--prefixes=";
    std::string value;
    if (a.starts_with(with_value)) {
        // "--prefixes=" with nothing after it gives an empty value, which parse_whole refuses
        // below; it is not read as a plain --prefixes.
        value = a.substr(with_value.size());
    } else if (i + 1 < args.size() && all_digits(args[i + 1])) {
        // Moving i on keeps the count from being read again as a data file: in "--prefixes 5
        // list.txt" the 5 is used here and the walk goes on with list.txt.
        value = args[++i];
    } else {
        return "";
    }
    if (!parse_whole<std::int64_t>(value, 1, prefix_points_max, o.prefixes.points))
        return "--prefixes N needs a count of evenly spaced prefixes N from 1 to " + std::to_string(prefix_points_max);
    return "";
}

// What --rounding and --random-bits ask of the rest. The shortcuts that
// reach past 10^9 terms and the settling argument of --until-it-stops are
// proved to nearest only; no term loop shows where a sum stops, and one to
// 10^15 terms takes months.
std::string check_rounding(const compare_options& o) {
    // random_bits_all stands for "not given". The test is for the one mode stochastic and not for
    // is_stochastic, so stochastic-equal, with its fixed chance of 1/2, is refused too.
    if (o.random_bits != random_bits_all && o.rounding != rounding_mode::stochastic)
        return "--random-bits belongs to --rounding stochastic";
    // Every trial of a mode that draws nothing is the first over again.
    if (o.trials != 0 && !is_stochastic(o.rounding))
        return "--trials belongs to a stochastic --rounding: in any other mode every trial is the same";
    // trial_count() is used and not trials, so the default number of trials counts as well. With
    // the limit of 100000 rows, --prefixes 1000 allows 100 trials, and 101 would make 101000 rows
    // and is refused. Both factors have been range-checked by now, so the product stays far below
    // the 64-bit limit.
    if (o.prefixes.points * o.trial_count() > trial_rows_max)
        return "--trials " + std::to_string(o.trial_count()) + " with --prefixes " + std::to_string(o.prefixes.points) +
               " makes " + std::to_string(o.prefixes.points * o.trial_count()) +
               " rows (each trial's, kept for the CSV): at most " + std::to_string(trial_rows_max) + ", K times N";
    // The rules above hold in any mode and those below only outside nearest, so this return must
    // stay between them.
    if (o.rounding == rounding_mode::nearest_even) return "";
    const std::string mode = std::string("--rounding ") + name_of(o.rounding);
    if (o.decades > term_by_term_decades_max)
        return "--decades beyond " + std::to_string(term_by_term_decades_max) +
               " rests on shortcuts proved to nearest only: at most " + std::to_string(term_by_term_decades_max) +
               " decades with " + mode;
    if (o.until_it_stops)
        return "--until-it-stops rests on the settling argument, proved to nearest only: no " + mode + " with it";
    if (o.condition_sweep) return "--condition-sweep sums to nearest: no " + mode + " with it";
    return "";
}

// What the command line asks for besides the options each alone: --generate
// with its companions, --values instead of a data file.
std::string check_modes(const compare_options& o, const std::vector<std::string>& files) {
    // The rounding rules come first, so when several things are wrong at once it is their message
    // that the user sees.
    if (const std::string rounding = check_rounding(o); !rounding.empty()) return rounding;
    const bool generating = o.generate_count != 0;
    if (o.column.given() && o.values_file.empty()) return "--column picks a column of the file of --values: no --values given";
    // Either option sets how far a series is taken, so both are tested together against the modes
    // that sum a list.
    const bool extent = o.decades != 0 || o.until_it_stops;
    if (extent && (o.condition_sweep || generating || !o.values_file.empty()))
        return "--decades and --until-it-stops belong to a series' data file: no --values, --generate or "
               "--condition-sweep";
    if (o.prefixes.asked && (o.condition_sweep || generating))
        return "--prefixes belongs to a list, a data file's or that of --values: no --generate or --condition-sweep";
    if (o.prefixes.asked && extent)
        return "--prefixes belongs to a list, --decades and --until-it-stops to a series: not both";
    // Up to 9 decades both paths are open; from 10 on only the shortcuts are. The limit is the one
    // that check_rounding puts on the modes other than nearest.
    if (o.decades > term_by_term_decades_max && o.how != evaluation::shortcuts)
        return "--term-by-term takes at most " + std::to_string(term_by_term_decades_max) +
               " decades (a term loop to 10^10 takes minutes, to 10^15 months)";
    // No loop of terms can show that every later term leaves the sum as it
    // is: where it stops is the settling argument's answer, never the plain path's.
    if (o.until_it_stops && o.how != evaluation::shortcuts)
        return "--until-it-stops rests on the argument that every later term is absorbed, which no term loop "
               "shows: no --term-by-term with it";
    if (o.condition_sweep) {
        if (generating || o.condition != 0) return "--condition-sweep makes its own lists: no --generate or --condition";
        if (!o.values_file.empty()) return "--condition-sweep makes its own lists: no --values";
        if (!files.empty()) return "--condition-sweep makes its own lists: no data file ('" + files[0] + "')";
        // The sweep returns here because the rules below do not fit it: it draws its lists from
        // the seed, and the test of --seed further down would refuse that seed in a plain sweep.
        return "";
    }
    if (!generating && o.condition != 0) return "--condition belongs to --generate or --condition-sweep";
    // A seed that nothing would draw from is refused. The test reads o.methods, so parse_methods
    // must have run before it; otherwise "--methods permuted --seed 7" would be judged by the
    // default methods.
    if (!generating && o.seed_given && !is_stochastic(o.rounding) && !o.methods[index_of(method::permuted)])
        return "--seed belongs to --generate, --condition-sweep, a stochastic --rounding or the permuted order "
               "(--methods permuted)";
    if (generating) {
        if (o.condition == 0) return "--generate needs --condition";
        // The sweep, --decades, --until-it-stops and --prefixes have already been refused beside
        // --generate by the tests above, so they are missing from this list.
        if (!o.values_file.empty() || !o.csv_file.empty() || !o.plot_file.empty() || o.how != evaluation::shortcuts)
            return "--generate writes only the new list: no --values, --csv, --plot or --term-by-term with it";
        if (o.format_given) return "--generate writes binary32 values: no --format with it";
        // The flags are tested and not the formats, so even "--accumulate binary32" is refused
        // here. This depends on check_accumulate running later, since it clears the flag when both
        // formats are the same.
        if (o.accumulate_given) return "--generate writes binary32 values: no --accumulate with it";
        if (o.rounding_given) return "--generate writes binary32 values: no --rounding with it";
        if (o.confidence != 0) return "--generate writes only the new list: no --confidence with it";
        // Only a missing name is caught here. A second name is refused at the end of
        // parse_arguments, which also stores the single one as data_file.
        if (files.empty()) return "--generate needs the name of the new file";
    }
    if (!o.values_file.empty() && !files.empty())
        return "--values reads its own file: no data file beside it ('" + files[0] + "')";
    return "";
}

// Two formats of the same facts.
bool same_facts(const format_facts& a, const format_facts& b) {
    // This decides whether two custom formats given on one command line count as one, so a further
    // fact that changes how values are rounded has to be compared here too.
    return a.precision == b.precision && a.min_exponent == b.min_exponent && a.max_exponent == b.max_exponent &&
           a.infinities == b.infinities;
}

// The facts of a format the command line names (a custom one's are not set
// yet: they are the options').
format_facts facts_named(number_format f, const compare_options& o) {
    return f == number_format::custom ? o.custom_facts : static_cast<format_facts>(traits_of(f));
}

// --accumulate beside --format: a format that holds every value of the
// terms' (so that every term is a number of it, exactly, and the bounds are
// those of the terms summed in it); the same format is no --accumulate.
std::string check_accumulate(compare_options& o) {
    // Without the option the sums take the terms' format, so code that reads accumulate after a
    // successful parse finds a usable format there. The copy has to wait until the walk is over,
    // because --format may come last.
    if (!o.accumulate_given) {
        o.accumulate = o.format;
        return "";
    }
    if (o.condition_sweep) return "--condition-sweep sums binary32 lists in binary32: no --accumulate with it";
    const format_facts terms = facts_named(o.format, o), sums = facts_named(o.accumulate, o);
    // Two custom formats are equal here by their enum value alone. That is enough, because
    // apply_option has already refused a second custom format with other facts.
    if (o.accumulate == o.format) {
        o.accumulate_given = false;
        return "";
    }
    // The order of the arguments matters: the wider format comes first. bfloat16 terms into
    // binary32 pass; bfloat16 terms into binary16 do not, because binary16 has more bits but a
    // smaller range.
    if (!holds_every_value(sums, terms)) {
        const std::string t = o.format == number_format::custom ? "the custom format" : traits_of(o.format).name;
        const std::string s = o.accumulate == number_format::custom ? "the custom format" : traits_of(o.accumulate).name;
        return "--accumulate " + s + " does not hold every value of the terms' format " + t +
               ": it needs at least as many bits, as small a subnormal spacing and as large a range";
    }
    return "";
}

// "0.99" or "99%": a probability above 0 and below 1. A percentage is its
// digits with the point moved two places (99.9% is 99.9e-2, read once), so
// "99.9%" and "0.999" are the same binary64 number.
std::string apply_confidence(const std::string& value, compare_options& o) {
    // An accepted probability lies strictly between 0 and 1, so 0 is free to mean "not given".
    if (o.confidence != 0) return "--confidence is given twice";
    const bool percent = value.ends_with('%');
    // The percent sign is replaced by an exponent: "99%" is read as "99e-2", which is 0.99. "100%"
    // becomes 1 and is refused by the strict upper limit below.
    const std::optional<double> c =
        decimal_to_binary64(percent ? value.substr(0, value.size() - 1) + "e-2" : value);
    if (!c || !(*c > 0 && *c < 1))
        return "--confidence needs a probability above 0 and below 1: 0.99, or 99%";
    o.confidence = *c;
    return "";
}

// Applies option `name` with `value`; returns a usage error or "".
std::string apply_option(std::string_view name, const std::string& value, compare_options& o) {
    // These names must match the branches of apply_input_option, whose last branch takes whatever
    // reaches it for --methods.
    if (name == "--generate" || name == "--condition" || name == "--seed" || name == "--values" || name == "--methods" ||
        name == "--condition-sweep" || name == "--column" || name == "--decades" || name == "--sumk")
        return apply_input_option(name, value, o);
    if (name == "--confidence") return apply_confidence(value, o);
    if (name == "--format" || name == "--accumulate") {
        const bool terms = name == "--format";
        // The references let one branch serve both options: given and format stand for the fields
        // of whichever of the two was named.
        bool& given = terms ? o.format_given : o.accumulate_given;
        if (given) return std::string(name) + " is given twice";
        given = true;
        number_format& format = terms ? o.format : o.accumulate;
        if (names_custom_format(value)) {
            const custom_format_parse custom = parse_custom_format(value, name);
            if (!custom.error.empty()) return custom.error;
            // One custom format a run: both options may name it, with the same facts.
            const bool other_custom = (terms ? o.accumulate : o.format) == number_format::custom;
            // The other option's format is custom only if that option has been read already, so
            // custom_facts then holds its facts and can be compared. If this is the first custom
            // format, there is nothing to compare and the facts are simply stored.
            if (other_custom && !same_facts(custom.facts, o.custom_facts))
                return "--format and --accumulate name two custom formats: one custom format a run";
            format = number_format::custom;
            // Both options share this one set of facts, which is why they may not name different
            // custom formats.
            o.custom_facts = custom.facts;
            return "";
        }
        if (!format_named(value, format))
            return std::string(name) + " takes binary16, bfloat16, binary32, binary64, e4m3, e5m2, tf32 or "
                                       "custom:P,EMIN,EMAX";
        return "";
    }
    if (name == "--rounding") {
        if (o.rounding_given) return "--rounding is given twice";
        if (!rounding_mode_named(value, o.rounding)) return "--rounding takes " + rounding_mode_list();
        o.rounding_given = true;
        return "";
    }
    if (name == "--trials") {
        // 0 means "not given", and compare_options::trial_count() then picks the number by the
        // rounding mode.
        if (o.trials != 0) return "--trials is given twice";
        if (!parse_whole<std::int64_t>(value, 1, trials_max, o.trials))
            return "--trials needs a count of trials K from 1 to " + std::to_string(trials_max);
        return "";
    }
    if (name == "--random-bits") {
        if (o.random_bits != random_bits_all) return "--random-bits is given twice";
        if (!parse_whole<int>(value, 1, random_bits_max, o.random_bits))
            return "--random-bits needs a count of bits R from 1 to " + std::to_string(random_bits_max);
        return "";
    }
    if (name == "--csv") {
        if (!o.csv_file.empty()) return "--csv is given twice";
        if (value.empty()) return "--csv needs a file name";
        o.csv_file = value;
        return "";
    }
    if (name == "--plot") {
        if (!o.plot_file.empty()) return "--plot is given twice";
        // The ending chooses the picture format, in either case of letters. An empty name fails
        // both tests, so an empty plot_file can go on meaning "not given".
        if (ends_with_letters(value, ".svg")) {
            o.plot = plot_format::svg;
        } else if (ends_with_letters(value, ".png")) {
            o.plot = plot_format::png;
        } else {
            return "--plot needs a file name ending in .svg or .png";
        }
        o.plot_file = value;
        return "";
    }
    if (name == "--plot-time-limit") {
        // The limit has a default that is itself a valid value, so a flag has to record that the
        // option was given.
        if (o.plot_time_limit_given) return "--plot-time-limit is given twice";
        o.plot_time_limit_given = true;
        const std::optional<double> seconds = decimal_to_binary64(value);
        if (!seconds || !(*seconds > 0 && *seconds <= plot_time_limit_max))
            return "--plot-time-limit needs a number of seconds above 0, up to " + std::to_string(plot_time_limit_max);
        o.plot_time_limit = *seconds;
        return "";
    }
    // --plot-size
    if (!parse_size(value, o)) {
        // Any name that no branch above claims is read as --plot-size. Giving it twice is not
        // refused, and the later size counts.
        return "--plot-size needs WIDTHxHEIGHT, from " + std::to_string(plot_width_min) + "x" +
               std::to_string(plot_height_min) + " (smaller is not legible) to " + std::to_string(plot_side_max) + "x" +
               std::to_string(plot_side_max) + " pixels";
    }
    return "";
}

// This list decides whether parse_arguments knows an option with a value at all, and names must
// match in full, so "--plot" does not stand for "--plot-size". A new option needs an entry here
// and a branch in apply_option; with the entry alone, its value would be read as a plot size.
bool takes_value(std::string_view name) {
    for (std::string_view option :
         {"--csv", "--plot", "--plot-size", "--plot-time-limit", "--format", "--accumulate", "--generate", "--condition",
          "--seed", "--values", "--column", "--methods", "--condition-sweep", "--decades", "--sumk", "--confidence",
          "--rounding", "--random-bits", "--trials"}) {
        if (name == option) return true;
    }
    return false;
}

}  // namespace

// After a successful call exactly one of three holds besides help and version: data_file names the
// single file, values_file names the input, or the sweep is asked for. For --generate, data_file
// is the name of the new list.
parsed_arguments parse_arguments(const std::vector<std::string>& args) {
    parsed_arguments r;
    compare_options& o = r.options;
    std::vector<std::string> files;
    bool options_ended = false;
    // The walk stops at the first error, so what follows it is not looked at. Options that take
    // their value from the next argument move i on themselves.
    for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" count as file names. After "--" everything does, which
        // is the way to name a file that begins with a dash.
        if (options_ended || a.size() < 2 || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            options_ended = true;
        } else if (a == "--help" || a == "-h") {
            // The walk goes on after --help, and an error found later is dropped below. An error
            // found earlier ends the walk before --help is seen, so "--help --bad" shows the help
            // and "--bad --help" reports the option.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--until-it-stops") {
            o.until_it_stops = true;
        } else if (a == "--term-by-term") {
            o.how = evaluation::term_by_term;
        } else if (a == "--prefixes" || a.starts_with("--prefixes=")) {
            // --prefixes has its own branch because its value is optional. It is left out of
            // takes_value, where a missing value is an error.
            r.error = apply_prefixes(a, args, i, o);
        } else {
            // Only the first equals sign splits the argument: "--values=a=b" names the file "a=b".
            // Without one, eq is npos and the name is the whole argument.
            const std::size_t eq = a.find('=');
            const std::string_view name = std::string_view(a).substr(0, eq);
            if (!takes_value(name)) {
                // Options without a value end here when they are given one: "--help=1" has the
                // name "--help", which takes_value does not list.
                r.error = "unknown option '" + a + "'";
            } else if (eq != std::string::npos) {
                r.error = apply_option(name, a.substr(eq + 1), o);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like. This lets "--csv -" work, and
                // it also means that "--csv --plot" names a file "--plot".
                r.error = apply_option(name, args[++i], o);
            } else {
                r.error = std::string(name) + " needs a value";
            }
        }
    }
    // Returning before the joint rules lets --help and --version work without a data file and
    // beside options that do not fit together.
    if (o.help || o.version) {
        r.error.clear();
        return r;
    }
    // The list is read now that K is known, so "--methods sumk5 --sumk 5" works in this order too.
    // It has to come before check_modes, which asks whether the permuted order was chosen.
    if (r.error.empty() && o.methods_given) r.error = parse_methods(o.methods_text, o);
    // One seed of a run: the permuted order takes the stochastic roundings'.
    static_assert(default_permutation_seed == default_rounding_seed);
    // The seed is copied only after the walk, when a --seed anywhere on the line has been read.
    o.parameters.seed = o.draws().seed;
    if (r.error.empty()) r.error = check_modes(o, files);
    // This comes after check_modes, which needs the flag of --accumulate as the user gave it.
    if (r.error.empty()) r.error = check_accumulate(o);
    // With --values or the sweep, check_modes has already refused any file name, so nothing is
    // left to test. In all other cases, --generate included, there must be exactly one.
    if (r.error.empty() && o.values_file.empty() && !o.condition_sweep) {
        if (files.empty()) {
            r.error = "no data file given";
        } else if (files.size() > 1) {
            r.error = "more than one data file given ('" + files[0] + "', '" + files[1] + "')";
        } else {
            o.data_file = files[0];
        }
    }
    return r;
}

// Ten trials are the default only where the mode draws at random; otherwise one is enough, since
// each further trial would repeat it. check_rounding refuses an explicit count in a mode that
// draws nothing.
std::int64_t compare_options::trial_count() const {
    if (trials != 0) return trials;
    return is_stochastic(rounding) ? trials_default : 1;
}

// The limits and defaults in this text are written out by hand, while most error messages above
// take theirs from the constants. A changed constant, such as sumk_max or trials_max, has to be
// changed here as well.
std::string compare_usage_text() {
    return "Usage: sumerr-compare [OPTION]... DATA_FILE\n"
           "       sumerr-compare [OPTION]... --values FILE\n"
           "       sumerr-compare --generate N --condition C [--seed S] NEW_FILE\n"
           "       sumerr-compare --condition-sweep K [--seed S] [--plot FILE] [--csv FILE]\n"
           "Sums the values of a sumerr data file, or the decades of the series it asks for,\n"
           "by several methods side by side and shows how far each lies from the exact sum.\n"
           "The data file is read as sumerr reads it and is never written. What sumerr would\n"
           "read differently from what was likely meant (a decimal comma, 1/3, values after\n"
           "the trace flag or beyond the count, a title that is almost Arm or Alt, or one\n"
           "like ARMA that sumerr takes for a series) is noted on standard error, before\n"
           "any failure report: run sumerr-compare first to see what sumerr will read.\n"
           "\n"
           "  --values FILE          compare on the numbers of FILE instead: a file, - for\n"
           "                         standard input, a pipe, a FIFO or <(cmd). Text: numbers\n"
           "                         separated by blanks, tabs, commas or line ends; # starts\n"
           "                         a comment; a first line in which no field begins as a\n"
           "                         number would (a sign, a digit, a point) is a header,\n"
           "                         skipped with a note; \"1.5\" is 1.5. A table (every\n"
           "                         line the same number of fields, more than one,\n"
           "                         separated by tabs, semicolons or commas) needs --column.\n"
           "                         A NumPy .npy file of float16, float32 or float64 (1-D,\n"
           "                         or a 2-D column) is read as the numbers it stores\n"
           "  --column K|NAME        the column of --values to read: its number K (from 1) or\n"
           "                         its NAME in the header line; the columns of text are\n"
           "                         separated by the first of tab, semicolon and comma in\n"
           "                         its first line, else by blanks\n"
           "  --methods LIST         show only these methods in the table and the plot,\n"
           "                         keys separated by commas: ordinary, compensated, kahan,\n"
           "                         neumaier, pairwise, sumk3, binary64, rounded_exact (the\n"
           "                         default: every run sums them, the CSV has them all;\n"
           "                         sumkK with --sumk K); and the others, summed (with\n"
           "                         their CSV columns) only when named. The orders real\n"
           "                         software adds in: numpy, lanes:4, lanes:8, lanes:16,\n"
           "                         tree, blocked (numpy's np.sum; K strided accumulators\n"
           "                         of a vectorised loop; a binary tree over powers of two;\n"
           "                         FABsum, blocks of B summed ordinarily and their sums by\n"
           "                         the compensated sum: blocked:B, B from 2 to 1073741824,\n"
           "                         128 without). On a series these take every term, to\n"
           "                         10^9 (9 decades on two cores: about 2 s in binary32, 4 s\n"
           "                         in binary64, 16 s in binary16, 22 s in bfloat16). And\n"
           "                         increasing, decreasing, permuted, priest, ifastsum (the\n"
           "                         ordinary sum in those orders of the terms, Priest's sum\n"
           "                         and iFastSum), which need every term at once: on a\n"
           "                         series the decreasing order is its own, increasing reads\n"
           "                         it backwards and priest follows it (to 10^9 terms), and\n"
           "                         permuted and ifastsum hold the terms in memory: not for\n"
           "                         series beyond 10^7 terms. all for every method\n"
           "  --sumk K               SumK with K levels, K from 2 to 12 (default 3; 2 is\n"
           "                         Sum2, the compensated sum's algorithm)\n"
           "  --format F             sum in the format F: binary16, bfloat16, binary32 (the\n"
           "                         default), binary64, e4m3, e5m2, tf32 or custom:P,EMIN,EMAX\n"
           "                         (P bits, the exponents EMIN to EMAX, IEEE 754's\n"
           "                         conventions; P from 2 to 25, EMIN from P - 1022 to 0,\n"
           "                         EMAX from 0 to 1022); every term, operation and stored\n"
           "                         value is rounded to F (e4m3 has no infinity: an overflow\n"
           "                         is its NaN where the mode goes to an infinity, else 448),\n"
           "                         and the errors are in ulps of F; a list's values are\n"
           "                         rounded to F once from their decimal text (binary32: as\n"
           "                         sumerr rounds them, through binary64)\n"
           "  --accumulate A         the terms (or values) in --format's F, every running sum\n"
           "                         and correction of every method in A, a format that holds\n"
           "                         every value of F (bfloat16 terms into binary32, as matrix\n"
           "                         units sum): the reference, the ulps, the bounds and the\n"
           "                         wider method are A's; every rounding in --rounding's MODE\n"
           "  --rounding MODE        round every operation of every method in MODE, each the\n"
           "                         exact result rounded once: nearest (ties to even, the\n"
           "                         default), toward-zero, up, down, odd (to the neighbour\n"
           "                         with an odd last bit), stochastic (up in magnitude with\n"
           "                         probability the dropped fraction of a spacing) or\n"
           "                         stochastic-equal (either neighbour at 1/2); so are a\n"
           "                         series' terms (i rounded to F, then 1/i), a list's\n"
           "                         values from their decimal text (binary32 too) and the\n"
           "                         reference (the exact sum rounded once). The stochastic\n"
           "                         modes draw from a stream per method keyed by --seed S\n"
           "                         (default 1) and the trial (--trials). Outside\n"
           "                         nearest: no --decades beyond 9, --until-it-stops or\n"
           "                         --condition-sweep\n"
           "  --random-bits R        with --rounding stochastic: up where the dropped part's\n"
           "                         top R bits and R random bits carry (R from 1 to 64;\n"
           "                         default: every bit, the exact probability)\n"
           "  --trials K             with a stochastic --rounding: the comparison K times\n"
           "                         (K from 1 to 10000, and K N at most 100000 with\n"
           "                         --prefixes N; 10 without it), side by side on every\n"
           "                         processor, trial t drawing each method's roundings\n"
           "                         by the seed and t, the terms or values the same in\n"
           "                         all: the table shows each method's mean, standard\n"
           "                         deviation, least and largest error over the trials,\n"
           "                         the CSV a record per trial and four with those\n"
           "                         figures, the plot the mean in a band from the least\n"
           "                         to the largest; --trials 1 is one comparison\n"
           "  --confidence C         beside each a-priori bound, a probabilistic one that\n"
           "                         holds with probability at least C (0 < C < 1: 0.99 or\n"
           "                         99%) where the rounding errors are independent and of\n"
           "                         mean zero (Higham and Mary): for the ordinary sum in\n"
           "                         any order, the summation trees and the wider sum, a\n"
           "                         column of the table and of the CSV\n"
           "  --term-by-term         take every term (every value) through every method one\n"
           "                         step at a time, none of the shortcuts (runs of terms,\n"
           "                         quick decimal reading): the same numbers, slower (9\n"
           "                         decades in binary16 or bfloat16: minutes; binary64:\n"
           "                         about half a minute)\n"
           "  --decades N            a series' rows to 10^N terms, N from 1 to 15, instead of\n"
           "                         the data file's count (which keeps sumerr's limit of 9).\n"
           "                         Up to 10^9 every method; beyond, the formats of at most\n"
           "                         11 bits still every method, binary32 the ordinary sum and\n"
           "                         the exact sum, binary64 (and a custom format of more\n"
           "                         bits) the ordinary sum and the errors\n"
           "                         against the series' true value; for each method not\n"
           "                         computed, what a term loop would take (at most 9 with\n"
           "                         --term-by-term)\n"
           "  --until-it-stops       also the term after which the series' ordinary sum no\n"
           "                         longer changes, and its value (or that it never stops),\n"
           "                         by the argument that every later term is absorbed (not\n"
           "                         with --term-by-term)\n"
           "  --prefixes [N]         a list's rows at its first 10, 100, ... values and at its\n"
           "                         end, or with N (1 to 1000, at most the count n) at N\n"
           "                         evenly spaced counts, floor(n j / N) for j = 1 .. N:\n"
           "                         each row the list cut there, its every figure its own;\n"
           "                         the plot draws lines against the number of values.\n"
           "                         N is the next argument where it is all digits. With\n"
           "                         --term-by-term each prefix is summed on its own\n"
           "  --csv FILE             also write the results to FILE as CSV (every method);\n"
           "                         --csv - writes the CSV on standard output, without the table\n"
           "  --plot FILE            draw the errors against the number of terms with gnuplot\n"
           "                         (a list: bars); FILE ends in .svg or .png\n"
           "  --plot-size WxH        the plot's size in pixels (default 960x600, at least\n"
           "                         640x480)\n"
           "  --plot-time-limit S    end gnuplot when it has not drawn the plot within S\n"
           "                         seconds (default 60, up to 86400): status 38\n"
           "  --generate N           write NEW_FILE, a data list of N binary32 values (N up to\n"
           "                         10000000) with the condition number of --condition C\n"
           "                         (from 1 to 1e38), within a factor of 10 where binary32\n"
           "                         allows it; --seed S (0 to 2^64-1) repeats a list.\n"
           "                         An existing file is never replaced (status 2)\n"
           "  --seed S               the run's one seed: of a stochastic --rounding's draws\n"
           "                         and of the order of --methods permuted (0 to 2^64-1,\n"
           "                         default 1), shown in the heading\n"
           "  --condition-sweep K    run every method over generated lists of 1000 values\n"
           "                         with condition numbers 10^0 to 10^K (K up to 38, four\n"
           "                         lists a decade; --seed S repeats them): a line per list,\n"
           "                         and with --plot the relative errors against condition\n"
           "                         number on log-log axes, each method's bound a line\n"
           "  --help                 show this help and end\n"
           "  --version              show the version and end\n"
           "\n"
           "Methods: the ordinary binary32 sum, sumerr's compensated sum (SUMA_EF), Kahan,\n"
           "Neumaier (Kahan-Babuska), pairwise, SumK with K = 3, binary64 rounded to binary32,\n"
           "and the exact sum rounded to binary32 (the reference); with --methods, numpy's\n"
           "np.sum (chunks of 8192 by the pairwise tree, the chunk sums one after another;\n"
           "binary16 in binary32 within a chunk, as numpy does), K lanes, the tree over powers\n"
           "of two and FABsum; the ordinary sum in increasing and decreasing magnitude and\n"
           "permuted, Priest's doubly compensated sum (decreasing magnitude) and iFastSum,\n"
           "correctly rounded in the format itself.\n"
           "\n"
           "From Python: import sumerr (built with -DSUMERR_PYTHON=ON) gives the same\n"
           "comparisons on numpy arrays, with these options as keyword parameters\n"
           "(README, section Python; man sumerr-compare, section PYTHON).\n"
           "\n"
           "Exit status: 0 on success; 2 for a wrong command line, or a --generate file that\n"
           "exists; 38 when an output (standard output, the CSV, the plot, the new list)\n"
           "cannot be written; otherwise the number of sumerr's failure report for the data\n"
           "file (for example 29: not found, 59 and 64: a value that cannot be read; outside\n"
           "binary32, 64 also for a value beyond the format's range or not finite). For\n"
           "--values: 29 the file is not found; 30 it cannot be read, or is a device that\n"
           "never ends (/dev/zero); 59 a field that is not a number, or a .npy file that is\n"
           "not read (its header, dtype, order or shape); 64 a number beyond the format's\n"
           "range (outside binary32, or not finite); 24 no numbers at all (an empty file, a\n"
           "header alone), or a .npy file cut short; 2 a table or a 2-D array without\n"
           "--column, or a column it does not have.\n";
}

// Starting from a std::string makes each + join text; two string literals cannot be added to each
// other.
std::string compare_version_text() { return std::string("sumerr-compare ") + SUMERR_VERSION + "\n"; }
