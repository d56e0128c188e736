// The free-form list scanner.
//
// Cursor invariants, for the whole file:
//  * record_begin <= next <= record_end always; the record's characters are
//    only read below record_end, and a view of the record stays valid until
//    the next fetch, which only set_record performs.
//  * Every scanning routine starts with `next` on the first character of its
//    value and leaves it on the first character it did not consume.
//  * A value ends at the end of its record except a quoted text or a pair,
//    which fetch the following record themselves (an end of input there is 59).
#include "recio/input/list_reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/failure_number.h"
#include "recio/convert/decimal_to_binary.h"
#include "recio/convert/integer_conversion.h"
#include "recio/convert/number_chars.h"

namespace {

// single: a binary32 element; converted: a binary64 element of a converted
// array, whose numbers its conversion makes.
enum class element_kind { text, integer, logical, single, converted };

struct element {
    element_kind kind;
    void* target;
    std::size_t text_length;                       // for text
    const value_conversion* conversion = nullptr;  // for converted
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_logical_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }
bool is_word_start(char c) { return lower(c) == 'i' || lower(c) == 'n'; }

// Characters that end each form (besides the record end).
bool ends_numeric(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/' || c == ')'; }
bool ends_logical(char c) { return ends_numeric(c) || c == '\n'; }
bool ends_unquoted(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\0' || c == ',' || c == '/';
}

// Skips blanks, four bytes at a time over runs of spaces.
const char* skip_blanks(const char* p, const char* end) {
    constexpr std::uint32_t four_spaces = 0x20202020u;
    for (;;) {
        std::uint32_t word;
        while (end - p >= 4 && (std::memcpy(&word, p, 4), word == four_spaces)) p += 4;
        if (p == end || !is_blank(*p)) return p;
        ++p;
    }
}

bool last_nonblank_is_comma(const char* begin, const char* p) {
    while (p != begin) {
        const char c = *--p;
        if (!is_blank(c)) return c == ',';
    }
    return false;
}

void set_record(list_scan_state& s, std::string_view r) {
    s.record_begin = r.data();
    s.next = r.data();
    s.value_begin = r.data();
    s.record_end = r.data() + r.size();
    s.new_record = true;
}

// What a character may be inside a numeric value, by table.
enum class char_class : std::uint8_t { other, digit, sign, point, exponent, star, terminator };

constexpr auto numeric_classes = [] {
    std::array<char_class, 256> t{};
    for (char c = '0'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] = char_class::digit;
    for (char c : {'+', '-'}) t[static_cast<unsigned char>(c)] = char_class::sign;
    for (char c : {'E', 'e', 'D', 'd', 'Q', 'q'}) t[static_cast<unsigned char>(c)] = char_class::exponent;
    for (char c : {' ', '\t', ',', '/', ')'}) t[static_cast<unsigned char>(c)] = char_class::terminator;
    t['.'] = char_class::point;
    t['*'] = char_class::star;
    return t;
}();

char_class numeric_class(char c) { return numeric_classes[static_cast<unsigned char>(c)]; }

struct numeric_extent {
    const char* end;
    bool repeat;        // ended by an asterisk: the digits are a repeat count
    bool integer_form;  // neither point nor exponent letter
};

class list_scanner {
public:
    list_scanner(list_scan_state& state, record_source& source) : s_(state), source_(source) {}

    // The value for the next item or element, to be stored with take;
    // nullptr once a slash ended the list. With `quick` (a single element
    // only), a plain number is stored into the element on the way and nullptr
    // returned as well.
    const scanned_value* find_value(const element& e, bool quick);
    // Stores a value found (none: nothing) into the element.
    void take(const scanned_value* v, const element& e);

private:
    // The steps find_value shares with the quick path (see plain_number).
    void start_search();
    void skip_to_nonblank();
    void note_transfer() { s_.new_record = false; }

    // The search of find_value from the cursor on, after start_search.
    const scanned_value* search(const element& e);
    bool plain_number(const element& e);
    // Passing the end of the current record while looking for a value.
    void cross_record_end();
    void store(const scanned_value& v, const element& e);
    double store_number(std::string_view chars, const element& e);

    [[noreturn]] void fail(int number) {
        if (s_.status == 0) s_.status = number;
        source_.fail(number);
        std::abort();  // a source that returns from fail breaks its contract
    }
    // 64 for the value `chars`, which did not convert.
    [[noreturn]] void fail_conversion(std::string_view chars) {
        if (s_.status == 0) s_.status = msg::input_conversion;
        source_.fail_at_value(msg::input_conversion, chars);
        std::abort();
    }
    // The current value's characters, up to the cursor after it.
    std::string_view value_chars() const {
        if (s_.value_begin == nullptr || s_.value_begin > s_.next) return {};
        return {s_.value_begin, static_cast<std::size_t>(s_.next - s_.value_begin)};
    }
    void set_record(std::string_view r) { ::set_record(s_, r); }
    const scanned_value* set_value(const scanned_value& v) {
        s_.value = v;
        return &s_.value;
    }

    const scanned_value* scan_value(const element& e, bool after_count);
    const scanned_value* repeat(const element& e, const char* count_end);
    numeric_extent scan_numeric(bool count_allowed);
    const scanned_value* logical(const char* letter);
    const scanned_value* unquoted_text();
    const scanned_value* quoted_text();
    const scanned_value* pair(const element& e);
    void scan_second_component();
    void skip_within_value();
    void expect(char c);

    list_scan_state& s_;
    record_source& source_;
};

const scanned_value* list_scanner::find_value(const element& e, bool quick) {
    if (s_.slash_seen) return nullptr;
    if (s_.repeat_pending > 0) {
        --s_.repeat_pending;
        return &s_.repeated_value;
    }
    start_search();
    if (quick && plain_number(e)) return nullptr;
    return search(e);
}

void list_scanner::take(const scanned_value* v, const element& e) {
    if (v == nullptr) return;
    store(*v, e);
    note_transfer();
}

// What the previous value left in the search's flags is forgotten.
void list_scanner::start_search() {
    s_.record_end_crossed = false;
    s_.separator_taken = false;
    s_.value = {};
}

// Moves the cursor onto the next non-blank character, passing record ends
// as the search passes them, and notes that one was met.
void list_scanner::skip_to_nonblank() {
    for (;;) {
        s_.next = skip_blanks(s_.next, s_.record_end);
        if (s_.next != s_.record_end) break;
        cross_record_end();
    }
    s_.nonblank_seen = true;
}

void list_scanner::cross_record_end() {
    if (s_.nonblank_seen) {
        s_.record_end_crossed = true;
        if (last_nonblank_is_comma(s_.record_begin, s_.record_end)) s_.separator_taken = true;
    }
    set_record(source_.next_record(true));
}

const scanned_value* list_scanner::search(const element& e) {
    for (;;) {
        skip_to_nonblank();
        if (*s_.next != ',') {
            s_.value_begin = s_.next;
            return scan_value(e, false);
        }
        if (s_.new_record) {
            // First comma of a record: when the record end already ended the
            // previous value, the comma belongs to that separator.
            s_.new_record = false;
            ++s_.next;
            if (s_.record_end_crossed && !s_.separator_taken) continue;
            return set_value({});
        }
        // Two commas with only blanks between enclose a null value.
        if (last_nonblank_is_comma(s_.record_begin, s_.next)) {
            ++s_.next;
            return set_value({});
        }
        ++s_.next;
        s_.separator_taken = true;
    }
}

// The quick path: a plain number for a single element, converted and stored
// in one step. It runs inside find_value, after the checks for a slash and a
// pending repeat and after start_search, and its first step is the search's
// own first step, skip_to_nonblank; when no plain number stands there it
// returns false having done nothing more than that step, and the search goes
// on from the same character (skipping blanks again passes none).
//
// A plain number stands whole: the character after it ends a numeric form
// (or the record ends). Every character of such a number is one a numeric
// form allows, its first is none that search or scan_value treat apart, and
// it is converted by the same rules as in store, so the general way would
// store the same value and fail the same way (64). (A word, a repeat count,
// a point before a logical letter: no number stands there, the general way
// decides.) The state it leaves must be the state the general way leaves
// after storing that number:
//  * record_end_crossed, separator_taken, nonblank_seen, the record and the
//    records passed: from start_search and skip_to_nonblank, shared;
//  * next: after the number, where scan_numeric ends it (the same
//    characters end both);
//  * new_record: false, from note_transfer, shared with take;
//  * repeat_pending, repeated_value, slash_seen: untouched by both;
//  * value: the general way leaves the number there, this path leaves it
//    cleared; find_value never reads it before start_search clears it again.
// Term by term (list_scan_state::how) the general way takes every element;
// the tests and the fuzz target compare the two.
bool list_scanner::plain_number(const element& e) {
    skip_to_nonblank();
    const char* const begin = s_.next;
    if (!is_digit(*begin) && !is_sign(*begin) && *begin != '.') return false;
    decimal_number d;
    const char* const stop = scan_decimal(begin, s_.record_end, d);
    if (stop == nullptr || (stop != s_.record_end && !ends_numeric(*stop))) return false;
    s_.next = stop;
    if (!decimal_to_binary32(d, *static_cast<binary32*>(e.target)))
        fail_conversion({begin, static_cast<std::size_t>(stop - begin)});
    note_transfer();
    return true;
}

// Decides the form by the first non-blank character, which is not a comma.
// After a repeat count, a text item takes any character but a quote or a
// slash as the start of unquoted text, and no second count may follow.
const scanned_value* list_scanner::scan_value(const element& e, bool after_count) {
    const char c = *s_.next;
    switch (c) {
    // "/": ends the list; this item and every later one stay unchanged.
    case '/':
        s_.slash_seen = true;
        ++s_.next;
        return nullptr;
    // 'text' or "text": a doubled delimiter stands for one, may span records.
    case '\'':
    case '"':
        return quoted_text();
    default:
        break;
    }
    if (e.kind == element_kind::text) {
        // digits "*" value: a repeat form; anything else is unquoted text.
        if (!after_count && is_digit(c)) {
            const char* p = s_.next;
            while (p != s_.record_end && is_digit(*p)) ++p;
            if (p != s_.record_end && *p == '*') return repeat(e, p);
        }
        return unquoted_text();
    }
    switch (c) {
    // T, t, F, f, or a point before one of them: a logical; its first letter counts.
    case 'T': case 't': case 'F': case 'f':
        return logical(s_.next);
    case '.':
        if (s_.next + 1 != s_.record_end && is_logical_letter(s_.next[1])) return logical(s_.next + 1);
        break;
    // "(" number "," number ")": a pair, for a single value only.
    case '(':
        return pair(e);
    // ")" outside a pair.
    case ')':
        fail(msg::list_syntax);
    default:
        break;
    }
    // Anything else: a numeric form, or a repeat count when an asterisk ends it.
    const char* const begin = s_.next;
    const numeric_extent n = scan_numeric(!after_count);
    if (n.repeat) return repeat(e, n.end);
    s_.next = n.end;
    return set_value({n.integer_form ? value_form::integer : value_form::real, begin,
                      static_cast<std::size_t>(n.end - begin)});
}

// r*value or r* alone: `next` is on the count, `count_end` on the asterisk.
const scanned_value* list_scanner::repeat(const element& e, const char* count_end) {
    const std::optional<std::int32_t> r = decimal_to_int32({s_.next, count_end});
    if (!r) fail_conversion({s_.next, static_cast<std::size_t>(count_end + 1 - s_.next)});  // "2147483648*"
    s_.next = count_end + 1;
    if (s_.next == s_.record_end) {
        set_value({});
    } else if (*s_.next == ' ' || *s_.next == '\t' || *s_.next == ',') {
        ++s_.next;
        set_value({});
    } else if (scan_value(e, true) == nullptr) {
        return nullptr;  // r*/ : the slash ends the list
    }
    // A count of zero or less is not refused: the value is used once.
    s_.repeat_pending = *r > 0 ? *r - 1 : 0;
    s_.repeated_value = s_.value;
    return &s_.value;
}

// Delimits a numeric value and checks the characters it may hold; the
// conversion later judges how they are arranged.
numeric_extent list_scanner::scan_numeric(bool count_allowed) {
    const char* p = s_.next;
    const char* const end = s_.record_end;
    bool sign_open = false;  // a sign with no digit after it yet
    if (p != end && is_sign(*p)) {
        sign_open = true;
        ++p;
    }
    if (p != end && is_word_start(*p)) {
        // INF, INFINITY, NAN or any other word: judged by the conversion.
        while (p != end && !ends_numeric(*p)) ++p;
        return {p, false, false};
    }
    bool digit = false;
    bool point = false;
    bool exponent = false;
    for (; p != end; ++p) {
        switch (numeric_class(*p)) {
        case char_class::digit:
            digit = true;
            sign_open = false;
            while (p + 1 != end && is_digit(p[1])) ++p;
            continue;
        case char_class::sign:
            if (sign_open) fail(msg::list_syntax);
            sign_open = true;
            continue;
        case char_class::point:
            if (point) fail(msg::list_syntax);
            point = true;
            continue;
        case char_class::exponent:
            if (exponent || !digit) fail(msg::list_syntax);
            exponent = true;
            continue;
        case char_class::star:
            if (!count_allowed || !digit) fail(msg::list_syntax);
            return {p, true, false};
        case char_class::terminator:
            break;
        case char_class::other:
            fail(msg::list_syntax);
        }
        break;
    }
    if (!digit) fail(msg::list_syntax);
    return {p, false, !point && !exponent};
}

const scanned_value* list_scanner::logical(const char* letter) {
    scanned_value v;
    v.form = value_form::logical;
    v.truth = *letter == 'T' || *letter == 't';
    const char* p = letter;
    while (p != s_.record_end && !ends_logical(*p)) ++p;
    s_.next = p;
    return set_value(v);
}

const scanned_value* list_scanner::unquoted_text() {
    const char* p = s_.next;
    while (p != s_.record_end && !ends_unquoted(*p)) ++p;
    const auto length = static_cast<std::size_t>(p - s_.next);
    if (length > token_capacity) fail(msg::list_syntax);
    char* const token = s_.token_buffer.get();
    std::memcpy(token, s_.next, length);
    s_.next = p;
    return set_value({value_form::text, token, length});
}

const scanned_value* list_scanner::quoted_text() {
    const char delimiter = *s_.next++;
    char* const token = s_.token_buffer.get();
    std::size_t length = 0;
    for (;;) {
        if (s_.next == s_.record_end) {
            // The text goes on with the next record, nothing added between.
            set_record(source_.next_record_or_fail(true, msg::list_syntax));
            continue;
        }
        const char c = *s_.next++;
        if (c == delimiter) {
            // A delimiter that ends the record closes the text.
            if (s_.next == s_.record_end || *s_.next != delimiter) break;
            ++s_.next;
        }
        if (length == token_capacity) fail(msg::list_syntax);
        token[length++] = c;
    }
    return set_value({value_form::text, token, length});
}

// The first component is stored before the rest is checked, so a malformed
// end leaves it stored like any value before a failure.
const scanned_value* list_scanner::pair(const element& e) {
    if (e.kind != element_kind::single && e.kind != element_kind::converted) {
        // Named up to its closing parenthesis, or to the record's end.
        const char* end = std::find(s_.next, s_.record_end, ')');
        if (end != s_.record_end) ++end;
        fail_conversion({s_.next, static_cast<std::size_t>(end - s_.next)});
    }
    ++s_.next;
    skip_within_value();
    const char* const begin = s_.next;
    const numeric_extent n = scan_numeric(false);
    const double first = store_number(std::string_view(begin, n.end), e);
    s_.next = n.end;
    skip_within_value();
    expect(',');
    skip_within_value();
    scan_second_component();
    skip_within_value();
    expect(')');
    scanned_value v;
    v.form = value_form::pair;
    v.pair_value = first;
    return set_value(v);
}

// [sign] (a word beginning like INFINITY or NAN | digits [. digits] [E|D|Q digits]).
// Only its form is checked; its value is not kept.
void list_scanner::scan_second_component() {
    const char* p = s_.next;
    const char* const end = s_.record_end;
    if (p != end && is_sign(*p)) ++p;
    if (p != end && is_word_start(*p)) {
        const std::string_view word = lower(*p) == 'i' ? "infinity" : "nan";
        std::size_t i = 0;
        while (p != end && i < word.size() && lower(*p) == word[i]) ++p, ++i;
    } else {
        const auto digits = [&] {
            const char* start = p;
            while (p != end && is_digit(*p)) ++p;
            return p != start;
        };
        if (!digits()) fail(msg::list_syntax);
        if (p != end && *p == '.') {
            ++p;
            digits();
        }
        const char letter = p != end ? lower(*p) : '\0';
        if (letter == 'e' || letter == 'd' || letter == 'q') {
            ++p;
            if (!digits()) fail(msg::list_syntax);
        }
    }
    s_.next = p;
}

// Blanks and record ends inside a pair.
void list_scanner::skip_within_value() {
    for (;;) {
        s_.next = skip_blanks(s_.next, s_.record_end);
        if (s_.next != s_.record_end) return;
        set_record(source_.next_record_or_fail(true, msg::list_syntax));
    }
}

void list_scanner::expect(char c) {
    if (s_.next == s_.record_end || *s_.next != c) fail(msg::list_syntax);
    ++s_.next;
}

// A null leaves the target unchanged; every other form is stored by the kind.
void list_scanner::store(const scanned_value& v, const element& e) {
    switch (v.form) {
    case value_form::null:
        return;
    case value_form::logical:
        if (e.kind != element_kind::logical) fail_conversion(value_chars());
        *static_cast<std::int32_t*>(e.target) = v.truth ? -1 : 0;
        return;
    case value_form::integer:
    case value_form::real: {
        const std::string_view chars(v.chars, v.length);
        if (e.kind == element_kind::single || e.kind == element_kind::converted) {
            store_number(chars, e);
            return;
        }
        if (e.kind != element_kind::integer) fail_conversion(chars);
        const std::optional<std::int32_t> n =
            v.form == value_form::integer ? decimal_to_int32(chars) : real_to_int32(chars);
        if (!n) fail_conversion(chars);
        *static_cast<std::int32_t*>(e.target) = *n;
        return;
    }
    case value_form::text: {
        if (e.kind != element_kind::text) fail_conversion(value_chars());
        char* const out = static_cast<char*>(e.target);
        const std::size_t n = v.length < e.text_length ? v.length : e.text_length;
        std::memcpy(out, v.chars, n);
        std::memset(out + n, ' ', e.text_length - n);
        return;
    }
    case value_form::pair:
        if (e.kind == element_kind::converted) {
            *static_cast<double*>(e.target) = v.pair_value;
            return;
        }
        if (e.kind != element_kind::single) fail_conversion(value_chars());
        // A binary32 number widened and narrowed again: the same bits.
        *static_cast<binary32*>(e.target) = static_cast<binary32>(v.pair_value);
        return;
    }
}

// The characters of a number converted for a single or a converted element
// (64 when there is no value) and stored; the value stored, held in binary64.
double list_scanner::store_number(std::string_view chars, const element& e) {
    if (e.kind == element_kind::single) {
        const std::optional<binary32> x = decimal_to_binary32(chars, s_.how);
        if (!x) fail_conversion(chars);
        *static_cast<binary32*>(e.target) = *x;
        return static_cast<double>(*x);
    }
    double x = 0;
    if (!e.conversion->convert(chars, x)) fail_conversion(chars);
    *static_cast<double*>(e.target) = x;
    return x;
}

void transfer(list_scanner& scanner, const element& e, bool quick = false) {
    scanner.take(scanner.find_value(e, quick), e);
}

}  // namespace

void begin_list_read(list_scan_state& state, record_source& source) {
    const auto obtain = state.obtain_buffer;
    const evaluation how = state.how;
    state = list_scan_state{};
    state.obtain_buffer = obtain;
    state.how = how;
    char* const buffer = static_cast<char*>(obtain(token_buffer_size));
    if (buffer == nullptr) {
        state.status = msg::no_memory;
        source.fail(msg::no_memory);
    }
    state.token_buffer.reset(buffer);
    set_record(state, source.next_record(true));
}

void read_list_item(list_scan_state& state, record_source& source, const list_item& item) {
    list_scanner scanner(state, source);
    switch (item.kind) {
    case item_kind::text:
        transfer(scanner, {element_kind::text, item.storage, item.count});
        return;
    case item_kind::integer32:
        transfer(scanner, {element_kind::integer, item.storage, 0});
        return;
    case item_kind::logical32:
        transfer(scanner, {element_kind::logical, item.storage, 0});
        return;
    case item_kind::binary32_array: {
        auto* const elements = static_cast<binary32*>(item.storage);
        const bool quick = state.how == evaluation::shortcuts;
        for (std::size_t i = 0; i < item.count && !state.slash_seen; ++i)
            transfer(scanner, {element_kind::single, elements + i, 0}, quick);
        return;
    }
    case item_kind::converted_array: {
        // The general scan for every element: the quick path is binary32's.
        auto* const elements = static_cast<double*>(item.storage);
        for (std::size_t i = 0; i < item.count && !state.slash_seen; ++i)
            transfer(scanner, {element_kind::converted, elements + i, 0, item.conversion});
        return;
    }
    }
}

void end_list_read(list_scan_state& state) {
    state.token_buffer.reset();
    state.record_begin = state.next = state.record_end = nullptr;
    state.repeat_pending = 0;
    state.slash_seen = false;
}
