#!/usr/bin/env python3
"""The formats' arithmetic worked out with exact rationals (fractions.Fraction),
none of the program's code: each result is the exact one rounded once to the
format from its facts alone (precision p, e_min, e_max, whether it has
infinities), in a deterministic rounding mode, with subnormals: the two
neighbours of the exact value with unbounded exponent, the one the mode's
definition picks (to nearest, ties to the even significand; toward zero;
up; down; to the odd significand where inexact); beyond the largest finite
number an overflow, which is an infinity where the mode goes toward one
(to nearest always, up for a positive value, down for a negative one) and
the largest finite number otherwise; a format without infinities, whose
largest finite number is one spacing short of IEEE 754's, has its NaN for
the infinity. An exact zero sum is -0 rounding down, +0 otherwise, but for
two zeros of one sign, which keep it.

    format_rationals.py --sums FILE

reads lines "p e_min e_max infinities mode a b sum difference" (every number
as float.hex writes it; infinities 1 or 0; mode as --rounding names it) and
prints each line whose sum or difference is not a + b or a - b rounded here,
with the right ones; exits 1 if any is not.

    format_rationals.py --series p e_min e_max infinities n

prints the harmonic series' ordinary sum in the format after n terms, term i
being 1 / F(i), F(i) = i rounded to the format, the quotient rounded to it,
each partial sum rounded to it: "last value" with `last` the last term that
changed the sum (a NaN sum stays NaN: NaN is no change) and `value` as
float.hex writes it.
"""
import math
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "figures"))
from exact_figures import rounded as rounded_fraction  # noqa: E402 (the one rounding of the tests' rationals)

MODES = ("nearest", "toward-zero", "up", "down", "odd")


def rounded(x, p, e_min, e_max, infinities, mode="nearest", zero_negative=False):
    """The Fraction x rounded to the format in the mode, as a float (every
    value of these formats is a binary64 number): an overflow to infinity
    is NaN in a format without infinities."""
    if x == 0:
        return -0.0 if zero_negative else 0.0
    r = rounded_fraction(x, p, e_min, e_max, infinities, mode)
    if math.isinf(r):
        return r if infinities else math.nan
    return math.copysign(float(r), x)  # a nonzero x cut to 0 keeps its sign


def operation(a, b, subtract, facts, mode):
    """a + b or a - b rounded in the mode, with IEEE 754's special cases."""
    if not (math.isfinite(a) and math.isfinite(b)):
        return a - b if subtract else a + b
    second = -b if subtract else b
    # a + second exactly: binary64 numbers, each n / 2^k.
    (na, da), (nb, db) = a.as_integer_ratio(), second.as_integer_ratio()
    x = Fraction(na * db + nb * da, da * db)
    zeros_of_one_sign = a == 0 and second == 0 and math.copysign(1, a) == math.copysign(1, second)
    zero_negative = math.copysign(1, a) < 0 if zeros_of_one_sign else mode == "down"
    return rounded(x, *facts, mode=mode, zero_negative=zero_negative)


def same(x, y):
    return (math.isnan(x) and math.isnan(y)) or (x == y and math.copysign(1, x) == math.copysign(1, y))


def check_sums(path):
    wrong = 0
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            facts = (int(fields[0]), int(fields[1]), int(fields[2]), fields[3] == "1")
            mode = fields[4]
            if mode not in MODES:
                print("no mode", mode)
                return 1
            a, b, s, d = (float.fromhex(v) for v in fields[5:9])
            want_s = operation(a, b, False, facts, mode)
            want_d = operation(a, b, True, facts, mode)
            if not (same(s, want_s) and same(d, want_d)):
                wrong += 1
                if wrong <= 20:
                    print(line.strip(), "want", want_s.hex(), want_d.hex())
    return 1 if wrong else 0


def series(p, e_min, e_max, infinities, n):
    facts = (p, e_min, e_max, infinities)
    s = None
    last = 0
    for i in range(1, n + 1):
        d = rounded(Fraction(i), *facts)
        term = 0.0 if math.isinf(d) else math.nan if math.isnan(d) else rounded(1 / Fraction(d), *facts)
        if s is None:
            s, last = term, 1
            continue
        t = s + term if not (math.isfinite(s) and math.isfinite(term)) else rounded(Fraction(s) + Fraction(term), *facts)
        if not (t == s or (math.isnan(t) and math.isnan(s))):
            last = i
        s = t
    print(last, s.hex())
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--sums":
        sys.exit(check_sums(sys.argv[2]))
    if len(sys.argv) == 7 and sys.argv[1] == "--series":
        args = [int(v) for v in sys.argv[2:7]]
        sys.exit(series(args[0], args[1], args[2], args[3] == 1, args[4]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
