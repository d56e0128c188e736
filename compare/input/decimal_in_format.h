// A decimal text rounded once to one of the companion's formats other than
// binary32, the same way wherever the companion reads numbers: the fields of
// --values and the values of a data file's own list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/evaluation.h"
#include "compare/formats/number_format.h"
#include "compare/formats/random_draws.h"
#include "compare/formats/rounding_mode.h"

// A format to round the values to instead of binary32 by sumerr's rule: its
// precision and exponent range (binary16's, bfloat16's, binary32's and
// binary64's own outside round to nearest), or binary64 itself.
struct values_format {
    bool binary32 = true;  // sumerr's rule (binary32 to nearest); the rest is unused
    bool binary64 = false;  // the decimal rounded once to binary64
    int precision = 0;
    int min_exponent = 0;
    int max_exponent = 0;
    bool infinities = true;  // false: e4m3's NaN beyond its largest number (number_format.h)
    const char* name = "binary32";
    rounding_mode rounding = rounding_mode::nearest_even;  // for every format but binary32 by sumerr's rule
    // In a stochastic mode, value k (from 0, in the order read) draws word
    // k + 1 of the stream "values" of this setup.
    draw_setup draws{};
    // The decimal conversion's path (recio/convert/decimal_to_binary.h): its
    // shortcut for values exact in binary64, or term by term the exact
    // comparisons for every value. The same values either way.
    evaluation how = evaluation::shortcuts;
};

// A binary64 value rounded once to `format` (not binary32 by sumerr's rule)
// in its mode: binary64's value itself, or the narrower format's number;
// `index` is the value's place in the list (its draw in a stochastic mode).
double rounded_in_format(double v, const values_format& format, std::uint64_t index = 0);

// The decimal number `chars` rounded once to the format of `precision` bits
// and the exponent range given, in the mode (to nearest, ties to even:
// subnormals, infinity beyond the range), held in binary64; no value when
// the text is no number. `how` is the binary64 conversion's path.
template <rounding_mode Mode>
std::optional<double> decimal_to_narrow(std::string_view chars, int precision, int min_exponent, int max_exponent,
                                        evaluation how = evaluation::shortcuts);

extern template std::optional<double> decimal_to_narrow<rounding_mode::nearest_even>(std::string_view, int, int, int,
                                                                                     evaluation);

// The decimal number `chars` rounded once to the format of `precision` bits
// and the exponent range given in any mode, from its exact value: the
// neighbour the mode takes (a stochastic mode drawing from `draws`), an
// infinity or the largest finite number beyond the range as the mode makes
// an overflow; no value when the text is no number.
std::optional<double> decimal_in_mode(std::string_view chars, int precision, int min_exponent, int max_exponent,
                                      rounding_mode mode, random_draws& draws, evaluation how = evaluation::shortcuts);
// The same in the format of the facts `t` (e4m3's overflow its NaN where the
// mode goes to an infinity: exact_rounding.h).
std::optional<double> decimal_in_mode(std::string_view chars, const format_facts& t, rounding_mode mode,
                                      random_draws& draws, evaluation how = evaluation::shortcuts);

// `chars` in `format` (not binary32 by sumerr's rule): rounded once to the
// format in its mode (to nearest, binary64 correctly rounded, or the narrower
// format's number through it). The number syntax is the list reader's (1.5+3,
// 1.5d0, INF, NAN too). No value when the text is no number, or when its
// value in the format is no finite number (a value beyond the range overflows
// in every mode, also where the mode makes the overflow the largest finite
// number): the sums in these formats are checked against the exact sum,
// which takes finite values only. `index`: the value's place in the list.
std::optional<double> finite_in_format(std::string_view chars, const values_format& format, std::uint64_t index = 0);

// Why finite_in_format gives no value for `chars`: "is not a number", "is
// beyond the range of binary16", or "is no finite number of binary16" (a
// word, or beyond binary64's range).
std::string refusal_in_format(std::string_view chars, const values_format& format);
