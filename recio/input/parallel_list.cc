// WHY THE TWO THREADS STORE WHAT THE LIST READER STORES
//
// The list reader takes a plain number for a binary32 element in one step
// (list_scanner::plain_number): it skips blanks (space, tab, CR, LF as a
// record end), requires a digit, a sign or a point, delimits the number with
// scan_decimal, requires a blank or the record's end after it (a comma, a
// slash or a parenthesis there, or anything else, leaves the value to the
// general scan) and converts it with decimal_to_binary32 (overflow is 64).
// Here the same steps run over the block of records, with these differences,
// none of which changes a value stored or the place where a number ends:
//  * A record end is a LF in the block. scan_decimal never takes a LF or a CR
//    as part of a number, so a number stops at its record's end in the block
//    exactly where it stops at record_end, with the same digits seen.
//  * The list reader's records lose their trailing CRs; within a record a CR
//    is a blank between values but ends no number. So a number may be
//    followed by a space, a tab, a LF, the block's end, or CRs up to a LF or
//    the block's end (its record's end once they are removed); a CR followed
//    by anything else is a CR within the record: left to the list reader.
//  * Whatever stops this path (a character no plain number starts with, a
//    number not ended as above, an overflow, the end of the block before the
//    n-th value) stops it for the whole list: the list reader then reads
//    everything again, and meets the same thing at the same value, or
//    something earlier that this path never reached. So every failure
//    number and every value stored before a failure are the list reader's.
//  * After the n-th value the list reader reads nothing more of its record
//    and no later record: what follows there is never looked at here either.
// Each number is converted on its own, so cutting the records in two at a
// record end and converting the parts at once changes no value: the second
// part only has to land at the right index, which is known once the first
// part is done (see read_plain_list).
#include "recio/input/parallel_list.h"

#include <algorithm>
#include <cstring>

#include "base/side_by_side.h"
#include "recio/convert/decimal_to_binary.h"
#include "recio/convert/number_chars.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* skip_blanks(const char* p, const char* end) {
    while (p != end && is_blank(*p)) ++p;
    return p;
}

// Whether the character at `stop` (before `end`) may follow a plain number.
bool ends_plain_number(const char* stop, const char* end) {
    const char c = *stop;
    if (c == ' ' || c == '\t' || c == '\n') return true;
    if (c != '\r') return false;
    while (stop != end && *stop == '\r') ++stop;
    return stop == end || *stop == '\n';
}

enum class stop_reason {
    count,  // `limit` values stored
    end,    // the end of the part reached, blanks skipped
    other,  // something other than a plain number stands at `next`
};

struct part_result {
    std::size_t count = 0;
    const char* last_end = nullptr;  // just after the last value stored, or the start
    stop_reason why = stop_reason::end;
};

// Plain numbers from p on, at most `limit`, into out.
part_result parse_plain(const char* p, const char* end, binary32* out, std::size_t limit) {
    part_result r;
    r.last_end = p;
    while (r.count < limit) {
        p = skip_blanks(p, end);
        if (p == end) return r;
        const char c = *p;
        r.why = stop_reason::other;
        if (!is_digit(c) && !is_sign(c) && c != '.') return r;
        decimal_number d;
        const char* const stop = scan_decimal(p, end, d);
        if (stop == nullptr || (stop != end && !ends_plain_number(stop, end))) return r;
        if (!decimal_to_binary32(d, out[r.count])) return r;
        r.why = stop_reason::end;
        ++r.count;
        p = r.last_end = stop;
    }
    r.why = stop_reason::count;
    return r;
}

// Values converted on this thread first: how many bytes a value takes here
// decides where to cut the rest.
constexpr std::size_t first_stretch = 4096;

}  // namespace

bool read_plain_list(record_source& source, binary32* terms, std::size_t n, bool use_thread, plain_list_place* place) {
    const std::string_view block = source.rest_as_block();
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    // terms[0..written) holds every value stored so far; the elements past
    // it were never touched and hold zeros still. Only those before it are
    // cleared on the way out: a count far above the values given would
    // otherwise have the whole array's pages written with zeros.
    std::size_t written = 0;
    const auto give_up = [&] {
        if (written > 0) std::memset(terms, 0, written * sizeof(binary32));
        source.take_block(0);
        return false;
    };
    if (n == 0 || block.empty()) return give_up();

    // Where the n-th value ends, once known.
    const char* last_end = nullptr;
    const part_result first = parse_plain(begin, end, terms, std::min(n, first_stretch));
    written = first.count;
    if (first.count == n) {
        last_end = first.last_end;
    } else {
        if (first.why != stop_reason::count) return give_up();
        const std::size_t done = first.count;
        const std::size_t remaining = n - done;
        const char* const from = first.last_end;
        // Cut halfway through what the remaining values should take, at the
        // end of that record.
        const auto bytes_per_value = static_cast<std::size_t>(from - begin) / done + 1;
        const std::size_t half = remaining / 2 * bytes_per_value;
        const char* cut = end;
        if (half < static_cast<std::size_t>(end - from)) {
            const void* lf = std::memchr(from + half, '\n', static_cast<std::size_t>(end - (from + half)));
            if (lf != nullptr) cut = static_cast<const char*>(lf) + 1;
        }
        // The first part should hold about `guess` values; it gets room for
        // a few more, and the second part's values go after that room.
        const std::size_t guess = static_cast<std::size_t>(cut - from) / bytes_per_value;
        const std::size_t room = std::min(remaining, guess + guess / 16 + 64);
        part_result a;
        part_result b;
        b.last_end = cut;
        b.why = stop_reason::count;
        run_side_by_side([&] { a = parse_plain(from, cut, terms + done, room); },
                         [&] {
                             if (room < remaining) b = parse_plain(cut, end, terms + done + room, remaining - room);
                         },
                         use_thread && cut != end && room < remaining);
        written = b.count > 0 ? done + room + b.count : done + a.count;
        if (a.why == stop_reason::other) return give_up();
        const std::size_t at = done + a.count;  // where the second part belongs
        const auto rest_from = [&](const char* p, std::size_t index) {
            const part_result c = parse_plain(p, end, terms + index, n - index);
            written = std::max(written, index + c.count);
            last_end = c.count == n - index ? c.last_end : nullptr;
        };
        if (at == n) {
            last_end = a.last_end;
        } else if (a.why == stop_reason::count) {
            // The first part held more values than its room before the cut
            // (far shorter values than the first stretch's): the second
            // part's values are overwritten, the rest read on this thread.
            rest_from(a.last_end, at);
        } else {
            // The first part ended at the cut: the second part moves down to
            // follow it. It never holds more than the values left, n - at.
            std::memmove(terms + at, terms + done + room, b.count * sizeof(binary32));
            if (at + b.count == n) {
                last_end = b.last_end;
            } else if (b.why == stop_reason::count) {
                // The first part held fewer values than guessed: the rest
                // follows the second part's.
                rest_from(b.last_end, at + b.count);
            }
        }
        if (last_end == nullptr) return give_up();
    }
    if (place != nullptr) *place = {block.size(), static_cast<std::size_t>(last_end - begin)};
    // The rest of the n-th value's record is dropped with it.
    const void* lf = std::memchr(last_end, '\n', static_cast<std::size_t>(end - last_end));
    source.take_block(lf == nullptr ? block.size() : static_cast<std::size_t>(static_cast<const char*>(lf) + 1 - begin));
    return true;
}
