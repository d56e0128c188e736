// Renders binary32 bit patterns through every general field the program
// shows them in and compares each field, character by character, with an
// independent reference built on std::to_chars (reference_field.h). Run over
// all 2^32 patterns it shows that no binary32 value renders wrongly in any of
// those fields. Run it by hand, and whenever the field rendering changes;
// the test suite runs it only over a sample of the patterns.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "exhaustive/reference_field.h"
#include "recio/convert/fields.h"
#include "recio/output/layouts.h"

namespace {

// One way a binary32 value is printed: the shape handed to the formatter, the name that --fields
// and the worked examples look it up by, and a note for the usage text. Names must differ, because
// find_field returns the first match, and must hold no comma, because parse_fields splits its list
// there.
struct covered_field {
    field_shape shape;
    const char* name;
    const char* shown_in;
};

// Every general field that renders a binary32 value.
constexpr covered_field covered_fields[] = {
    {{15, 7, false}, "15/7", "SUMA_EF and Corectie of the series and data-list rows"},
    {{17, 7, false}, "17/7", "SUMA_obisnuita of the series and data-list rows"},
    {{15, 8, false}, "15/8", "the trace: s(i) and err of each step, s and s_err at its close"},
    {{17, 8, true}, "17/8x",
     "SUMA_exacta when the exact sum is a binary32 value (a one-value list, an\n"
     "                    exact float sum), rendered as binary128, decided on 35 decimals"},
};

// The list above must follow the layouts: every general field they hold is
// covered, and every covered field is in one of them.
constexpr layout all_layouts[] = {prompt_layout, trace_step_layout, trace_close_layout, title_layout,
                                  header_layout, series_row_layout, data_row_layout,    closing_layout};

// Checks both directions at compile time: each general field of the listed layouts needs a covered
// field of equal width and digits, and each covered field must occur in some layout. The exact
// flag takes no part, so 17/8x is matched by a layout element of width 17 with 8 digits.
constexpr bool layouts_match_covered_fields() {
    for (const layout l : all_layouts) {
        for (const layout_element& e : l) {
            if (e.kind != element_kind::general_field) continue;
            bool covered = false;
            for (const covered_field& f : covered_fields) covered |= f.shape.w == e.width && f.shape.d == e.digits;
            if (!covered) return false;
        }
    }
    for (const covered_field& f : covered_fields) {
        bool used = false;
        for (const layout l : all_layouts) {
            for (const layout_element& e : l) {
                used |= e.kind == element_kind::general_field && f.shape.w == e.width && f.shape.d == e.digits;
            }
        }
        if (!used) return false;
    }
    return true;
}
// A mismatch stops the build rather than the run. A new layout takes part only once it is added to
// all_layouts.
static_assert(layouts_match_covered_fields(), "a layout's general field is missing from the exhaustive check");

// Copying the bytes gives the float with exactly this bit pattern, without the aliasing trouble of
// a pointer cast.
float single_from_bits(std::uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The exact shape selects the binary128 overload. Widening a binary32 value to binary128 loses
// nothing, so both branches render the same number.
std::string program_field(float x, field_shape s) {
    if (s.exact) return format_general(static_cast<binary128>(x), s.w, s.d);
    return format_general(x, s.w, s.d);
}

// ---- the reference against the worked examples of the field rules ----------

struct worked_example {
    float x;
    const char* field;  // a name of covered_fields
    const char* text;
};

// Hexadecimal literals pin the exact value where a decimal one could hide it. The rows sit at the
// edges of the rules: 9999999 still fits seven digits while 10000000 turns to an exponent, the
// value just below 0.1 does too, negative zero shows no sign, and the tie 1234.5625 goes to the
// even digit, 1234.562.
const worked_example worked_examples[] = {
    {0x1.76e87p+1f, "15/7", "   2.928968    "},
    {0x1.76e87p+1f, "15/8", "  2.9289684    "},
    {0x1.76e87p+1f, "17/7", "     2.928968    "},
    {0x1p-23f, "15/7", "  1.1920929E-07"},
    {0x1p-23f, "15/8", " 1.19209290E-07"},
    {-0x1p-24f, "15/7", " -5.9604645E-08"},
    {-0x1p-24f, "15/8", "-5.96046448E-08"},
    {0.0f, "15/7", "   0.000000    "},
    {-0.0f, "15/7", "   0.000000    "},
    {0.0f, "15/8", "  0.0000000    "},
    {-0.0f, "17/7", "     0.000000    "},
    {19.0f, "15/7", "   19.00000    "},
    {123456.7f, "15/7", "   123456.7    "},
    {123456.7f, "15/8", "  123456.70    "},
    {9999999.0f, "15/7", "   9999999.    "},
    {10000000.0f, "15/7", "  1.0000000E+07"},
    {12345678.0f, "15/7", "  1.2345678E+07"},
    {12345678.0f, "15/8", "  12345678.    "},
    {0.1f, "15/7", "  0.1000000    "},
    {0.09999999f, "15/7", "  9.9999987E-02"},
    {0x1.999998p-4f, "15/8", " 9.99999940E-02"},  // the value just below 0.1
    {0x1.fffffep-1f, "15/7", "  0.9999999    "},
    {0x1.fffffep-1f, "15/8", " 0.99999994    "},
    {1234.5625f, "15/7", "   1234.562    "},
    {-0.5f, "15/7", " -0.5000000    "},
    {-0.5f, "15/8", "-0.50000000    "},
    {1.0e30f, "15/8", " 1.00000002E+30"},
    {0x1p-149f, "15/7", "  1.4012985E-45"},
    {0x1.fffffep+127f, "15/7", "  3.4028235E+38"},
    {__builtin_inff(), "15/7", " Infinity      "},
    {-__builtin_inff(), "15/7", " -Infinity     "},
    {__builtin_inff(), "15/8", "       Infinity"},
    {-__builtin_inff(), "17/8x", "        -Infinity"},
    {__builtin_nanf(""), "15/8", "            NaN"},
    {__builtin_nanf(""), "17/7", "              NaN"},
    {__builtin_nanf(""), "17/8x", "              NaN"},
    // whole rows and trace records, field by field
    {-0x1.4p-23f, "15/7", " -1.4901161E-07"},
    {1.0f, "17/7", "     1.000000    "},
    {1.0f, "17/8x", "    1.0000000    "},
    {-0x1p-25f, "15/8", "-2.98023224E-08"},
    {0x1.ap-24f, "15/8", " 9.68575478E-08"},
};

// The pointer leads into the constant table, so it stays valid for the whole run, and equal
// pointers mean the same field. An unknown name gives nullptr.
const covered_field* find_field(std::string_view name) {
    for (const covered_field& f : covered_fields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

// The reference first has to reproduce the worked examples.
bool reference_matches_examples() {
    // A mismatch does not end the loop, so one run lists every example the reference gets wrong.
    bool all = true;
    for (const worked_example& e : worked_examples) {
        // The result is dereferenced directly, so each name in worked_examples has to be one in
        // covered_fields.
        const covered_field* f = find_field(e.field);
        char text[reference_value::buffer_size];
        const std::size_t n = reference_value(e.x).field(f->shape, text);
        // The text is delimited by the returned length n, not by a terminating zero, which is also
        // why the message prints it with a precision.
        if (std::string_view(text, n) != e.text) {
            std::printf("reference wrong for %a in %s: \"%.*s\", the rules give \"%s\"\n", static_cast<double>(e.x),
                        e.field, static_cast<int>(n), text, e.text);
            all = false;
        }
    }
    return all;
}

// ---- options ----------------------------------------------------------------

struct options {
    // The pattern bounds are 64 bits wide because the full range holds 2^32 patterns, a count that
    // 32 bits cannot represent.
    std::uint64_t start = 0;
    std::uint64_t end = 0xffffffff;
    std::uint64_t stride = 1;
    // hardware_concurrency may return 0 when the number is not known; the maximum keeps at least
    // one worker.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::uint64_t max_differences = 10;
    // Left empty by the command line, this is filled with all the covered fields at the end of
    // parse_options.
    std::vector<const covered_field*> fields;
};

void print_usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: exhaustive_fields [--start HEX] [--end HEX] [--stride N] [--threads N]\n"
                 "                         [--fields NAME,...] [--max-differences N]\n"
                 "\n"
                 "Renders binary32 bit patterns start, start + stride, ... up to end (both\n"
                 "inclusive; default every pattern from 00000000 to ffffffff) through each\n"
                 "field below and compares every character with an independent reference\n"
                 "built on std::to_chars. Progress goes to stderr; differences and the\n"
                 "summary to stdout. Stops after --max-differences differences (default 10).\n"
                 "A run cut short is taken up again with --start at the pattern of the last\n"
                 "\"all done below\" in its progress lines.\n"
                 "Exit status: 0 no difference, 1 differences, 2 wrong usage.\n"
                 "\n"
                 "Fields (--fields, default all):\n");
    for (const covered_field& f : covered_fields) std::fprintf(to, "  %-6s  general %2d/%d  %s\n", f.name, f.shape.w,
                                                               f.shape.d, f.shown_in);
}

// Succeeds only if the whole text is consumed, so "12abc" fails, and leaves value untouched on
// failure. The null test serves an option that stands last with no value after it. A leading minus
// is turned away because strtoull would negate the number in its unsigned type and return a huge
// one.
bool parse_number(const char* text, int base, std::uint64_t& value) {
    if (text == nullptr || *text == '\0' || *text == '-') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this call's.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, base);
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

// Appends the named fields in the order given, so a repeated --fields adds to the earlier one. An
// empty name, as in "15/7,,15/8", is unknown and fails, while a single trailing comma just ends
// the list.
bool parse_fields(std::string_view list, std::vector<const covered_field*>& fields) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const covered_field* f = find_field(list.substr(0, comma));
        if (f == nullptr) return false;
        // A field named twice is kept once; otherwise each pattern would be rendered and reported
        // twice in it.
        if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return !fields.empty();
}

// Returns false, having said why, when the arguments are wrong.
bool parse_options(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Every option except --help takes one value, the next argument; the extra ++i at the
        // bottom of the loop steps over it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint64_t n = 0;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            std::exit(0);
        } else if (arg == "--start") {
            ok = parse_number(value, 16, o.start) && o.start <= 0xffffffff;
        } else if (arg == "--end") {
            ok = parse_number(value, 16, o.end) && o.end <= 0xffffffff;
        } else if (arg == "--stride") {
            // Base 0 lets the prefix choose the base, so 0x10 means 16 and 010 means 8. Zero is
            // refused because the sweep divides by the stride.
            ok = parse_number(value, 0, o.stride) && o.stride >= 1;
        } else if (arg == "--threads") {
            ok = parse_number(value, 10, n) && n >= 1 && n <= 256;
            o.threads = static_cast<unsigned>(n);
        } else if (arg == "--max-differences") {
            ok = parse_number(value, 10, o.max_differences) && o.max_differences >= 1;
        } else if (arg == "--fields") {
            ok = value != nullptr && parse_fields(value, o.fields);
        } else {
            std::fprintf(stderr, "exhaustive_fields: unknown argument \"%s\" (--help lists them)\n", argv[i]);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "exhaustive_fields: %s needs %s\n", argv[i],
                         arg == "--fields"   ? "a comma-separated list of the field names --help shows"
                         : arg == "--start" || arg == "--end" ? "a bit pattern in hexadecimal, at most ffffffff"
                                                              : "a positive whole number");
            return false;
        }
        ++i;
    }
    // Checked after the loop because --start and --end may come in either order. The sweep relies
    // on it: end - start is unsigned and would wrap to a huge count.
    if (o.start > o.end) {
        std::fprintf(stderr, "exhaustive_fields: --start %llx lies after --end %llx\n",
                     static_cast<unsigned long long>(o.start), static_cast<unsigned long long>(o.end));
        return false;
    }
    if (o.fields.empty()) {
        for (const covered_field& f : covered_fields) o.fields.push_back(&f);
    }
    return true;
}

// ---- the sweep ----------------------------------------------------------------

// "   2.928968    " -> "3b 2.928968 4b", the pictures of the field tables
std::string picture(std::string_view field) {
    std::string out;
    std::size_t i = 0;
    while (i < field.size()) {
        // In the last run the search finds nothing and returns npos, which the minimum below turns
        // into the field's length. For the example above the runs end at 3, 11 and 15, giving 3b,
        // the number and 4b.
        const std::size_t run_end = field[i] == ' ' ? field.find_first_not_of(' ', i) : field.find(' ', i);
        const std::size_t end = std::min(run_end, field.size());
        if (!out.empty()) out += ' ';
        if (field[i] == ' ') {
            out += std::to_string(end - i) + "b";
        } else {
            out.append(field.substr(i, end - i));
        }
        i = end;
    }
    return out;
}

// Spreads the patterns over worker threads. Each worker draws chunk numbers from one atomic
// counter, checks the patterns of that chunk in all chosen fields, and reports mismatches under
// the mutex, while the calling thread prints progress. An object serves for one run, since the
// counters are not reset, and its totals are final once run() has returned.
class sweep {
public:
    // Both ends count, hence the + 1: start 0, end 10 and stride 4 give 10 / 4 + 1 = 3 patterns,
    // 0, 4 and 8. The slots get their final number here because atomics cannot be moved, so the
    // vector could not grow later. They begin at 0, so a worker that has not started yet holds
    // back done_below.
    explicit sweep(const options& o)
        : o_(o), total_((o.end - o.start) / o.stride + 1), current_chunk_(o.threads) {}

    // The calling thread stays in show_progress until the last worker has signed off, and then
    // joins them all. Each lambda copies t, since the loop variable changes while the threads
    // start.
    void run() {
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < o_.threads; ++t) workers.emplace_back([this, t] { work(current_chunk_[t]); });
        show_progress();
        for (std::thread& w : workers) w.join();
    }

    std::uint64_t total() const { return total_; }
    std::uint64_t checked() const { return checked_; }
    std::uint64_t differences() const { return differences_; }

private:
    // Patterns per chunk, 65536. The shared counters are touched once per chunk rather than once
    // per pattern, and the full range makes 65536 chunks.
    static constexpr std::uint64_t chunk = 1 << 16;

    // Chunks are handed out in increasing order and each worker finishes its
    // chunk before it takes the next, so every chunk below the lowest one a
    // worker holds is done. `current` keeps the worker's last chunk until it
    // has stored the next, which errs low.
    void work(std::atomic<std::uint64_t>& current) {
        for (;;) {
            // The atomic increment gives each chunk number to exactly one worker.
            const std::uint64_t index = next_chunk_++;
            current = index;
            const std::uint64_t first = index * chunk;
            // The stop flag is looked at only here, between chunks, so a chunk once begun is
            // finished and checked_ counts whole chunks.
            if (first >= total_ || stop_) break;
            const std::uint64_t last = std::min(first + chunk, total_);
            for (std::uint64_t i = first; i < last; ++i) {
                // i is an index, not a pattern. As i stays below total_, the sum is at most end,
                // which fits in 32 bits, so the cast drops nothing.
                check(static_cast<std::uint32_t>(o_.start + i * o_.stride));
            }
            checked_ += last - first;
        }
        // The highest value takes this worker out of the minimum that done_below forms.
        current = std::numeric_limits<std::uint64_t>::max();
        std::lock_guard lock(mutex_);
        // The count changes under the mutex that the waiting thread holds while it tests its
        // condition, so the last worker's signal cannot fall between that test and the wait.
        if (++finished_threads_ == o_.threads) all_finished_.notify_one();
    }

    // The pattern from which a run that is cut short can be taken up again.
    std::uint64_t done_below() const {
        std::uint64_t lowest = next_chunk_;
        for (const std::atomic<std::uint64_t>& c : current_chunk_) lowest = std::min<std::uint64_t>(lowest, c);
        // The chunk number is turned into a pattern index and then a pattern: lowest 3 with start
        // 0 and stride 1 gives 3 * 65536, shown as 00030000. The minimum keeps the result inside
        // the range when the counter has run past the last chunk.
        return o_.start + std::min(lowest * chunk, total_ - 1) * o_.stride;
    }

    void check(std::uint32_t bits) {
        const float x = single_from_bits(bits);
        // Built once per pattern and used for all its fields.
        reference_value reference(x);
        for (const covered_field* f : o_.fields) {
            char expected[reference_value::buffer_size];
            // want points into the buffer expected, so it is good only within this turn of the
            // loop.
            const std::string_view want(expected, reference.field(f->shape, expected));
            const std::string got = program_field(x, f->shape);
            if (got != want) report(bits, *f, want, got);
        }
    }

    // Prints a mismatch twice: as a readable line, and as a row in the form of a source table,
    // with the expected field as a picture. The mutex keeps the two lines together when several
    // workers report at once.
    void report(std::uint32_t bits, const covered_field& f, std::string_view want, std::string_view got) {
        std::lock_guard lock(mutex_);
        // Other workers go on to the end of their chunks after the limit is reached. Their reports
        // are dropped here, so differences_ never exceeds the limit.
        if (differences_ >= o_.max_differences) return;
        ++differences_;
        const float x = single_from_bits(bits);
        char value[64];
        // True for finite values only, since infinity minus infinity and NaN minus NaN are both
        // NaN. A finite value is written as an exact hexadecimal literal such as 0x1p-23f; the
        // others have no literal and are written as a call with their bits.
        if (x - x == 0) {
            std::snprintf(value, sizeof value, "%af", static_cast<double>(x));
        } else {
            std::snprintf(value, sizeof value, "single_from_bits(0x%08x)", bits);
        }
        std::printf("difference: bits %08x (%.9g) in %s: expected \"%.*s\", got \"%s\"\n", bits,
                    static_cast<double>(x), f.name, static_cast<int>(want.size()), want.data(),
                    std::string(got).c_str());
        std::printf("  table row: {%s%s%s, %d, %d, \"%s\"},\n", f.shape.exact ? "static_cast<binary128>(" : "", value,
                    f.shape.exact ? ")" : "", f.shape.w, f.shape.d, picture(want).c_str());
        std::fflush(stdout);
        if (differences_ >= o_.max_differences) stop_ = true;
    }

    // Every few percent a line on stderr, until the workers are done.
    void show_progress() {
        const auto began = std::chrono::steady_clock::now();
        int shown_percent = 0;
        std::unique_lock lock(mutex_);
        // The wait releases the mutex, so workers can report meanwhile, and holds it again on
        // return, which makes reading differences_ below sound. It wakes after a second to look at
        // the progress, or at once when the last worker signs off.
        while (!all_finished_.wait_for(lock, std::chrono::seconds(1),
                                       [this] { return finished_threads_ == o_.threads; })) {
            const std::uint64_t done = checked_;
            const int percent = static_cast<int>(done * 100 / total_);
            // Besides spacing the lines at least two percent apart, this ensures that done is not
            // zero when it divides below.
            if (percent < shown_percent + 2) continue;
            shown_percent = percent;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            // Assumes the average speed so far continues: a quarter done in 60 s leaves 60 * 0.75
            // / 0.25 = 180 s.
            const double left = seconds * static_cast<double>(total_ - done) / static_cast<double>(done);
            std::fprintf(stderr,
                         "exhaustive_fields: %3d%%  %llu of %llu patterns, %llu differences, %.0f s, about %.0f s "
                         "to go; all done below %08llx\n",
                         percent, static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                         static_cast<unsigned long long>(differences_), seconds, left,
                         static_cast<unsigned long long>(done_below()));
        }
    }

    // Held by reference, so the options must outlive the sweep and stay unchanged while it runs.
    const options& o_;
    const std::uint64_t total_;
    std::atomic<std::uint64_t> next_chunk_{0};
    std::vector<std::atomic<std::uint64_t>> current_chunk_;  // one a worker
    std::atomic<std::uint64_t> checked_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;  // guards the lines on stdout, differences_ and finished_threads_
    std::condition_variable all_finished_;
    unsigned finished_threads_ = 0;
    std::uint64_t differences_ = 0;
};

}  // namespace

// Exit status 2 means wrong arguments, 1 a difference or a reference that fails its examples, and
// 0 agreement on all patterns checked.
int main(int argc, char** argv) {
    options o;
    if (!parse_options(argc, argv, o)) return 2;
    // Done before the sweep because a wrong reference would make its differences meaningless.
    if (!reference_matches_examples()) {
        std::printf("the reference does not reproduce the worked examples: nothing compared\n");
        return 1;
    }

    std::string names;
    for (const covered_field* f : o.fields) {
        if (!names.empty()) names += ' ';
        names += f->name;
    }
    std::printf("patterns %08llx to %08llx, stride %llu, %u threads\n", static_cast<unsigned long long>(o.start),
                static_cast<unsigned long long>(o.end), static_cast<unsigned long long>(o.stride), o.threads);
    // Flushed now so that the heading is visible during a long run even when stdout goes to a file
    // or pipe.
    std::fflush(stdout);

    const auto began = std::chrono::steady_clock::now();
    // Wall time comes from the steady clock, which clock adjustments do not disturb. Under POSIX,
    // clock() adds up the processor time of all threads, so with several workers it can exceed the
    // wall time.
    const std::clock_t processor_began = std::clock();
    sweep s(o);
    s.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // Fewer patterns than planned means the limit on differences ended the run early. If the limit
    // is reached while the last chunks are being finished, all patterns are checked and this line
    // does not appear.
    if (s.checked() < s.total()) {
        std::printf("stopped after %llu differences; %llu of %llu patterns checked\n",
                    static_cast<unsigned long long>(s.differences()), static_cast<unsigned long long>(s.checked()),
                    static_cast<unsigned long long>(s.total()));
    }
    std::printf("fields: %zu (%s); patterns checked per field: %llu; differences: %llu\n", o.fields.size(),
                names.c_str(), static_cast<unsigned long long>(s.checked()),
                static_cast<unsigned long long>(s.differences()));
    std::printf("time: %.0f s, processor time %.0f s\n", seconds,
                static_cast<double>(std::clock() - processor_began) / CLOCKS_PER_SEC);
    return s.differences() == 0 ? 0 : 1;
}
