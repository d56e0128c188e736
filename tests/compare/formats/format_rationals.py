#!/usr/bin/env python3
"""The formats' arithmetic worked out with exact rationals (fractions.Fraction),
none of the program's code: each result is the exact one rounded once to the
format from its facts alone (precision p, e_min, e_max, whether it has
infinities), to nearest, ties to even, with subnormals; beyond the largest
finite number an overflow is an infinity, or NaN in a format without
infinities, whose largest finite number is one spacing short of IEEE 754's.

    format_rationals.py --sums FILE

reads lines "p e_min e_max infinities a b sum difference" (every number as
float.hex writes it; infinities 1 or 0) and prints each line whose sum or
difference is not a + b or a - b rounded here, with the right ones; exits 1
if any is not.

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


def rounded(x, p, e_min, e_max, infinities, negative_zero=False):
    """The Fraction x rounded to the format, as a float (every value of these
    formats is a binary64 number): an overflow an infinity, or NaN in a
    format without infinities."""
    if x == 0:
        return -0.0 if negative_zero else 0.0
    r = rounded_fraction(x, p, e_min, e_max, infinities)
    if math.isinf(r):
        return r if infinities else math.nan
    return float(r)


def operation(a, b, subtract, facts):
    """a + b or a - b rounded, with IEEE 754's special cases."""
    if not (math.isfinite(a) and math.isfinite(b)):
        return a - b if subtract else a + b
    x = Fraction(a) - Fraction(b) if subtract else Fraction(a) + Fraction(b)
    # An exact zero sum is -0 only when both addends are -0 (to nearest).
    second = -b if subtract else b
    both_negative_zero = a == 0 and second == 0 and math.copysign(1, a) < 0 and math.copysign(1, second) < 0
    return rounded(x, *facts, negative_zero=both_negative_zero)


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
            a, b, s, d = (float.fromhex(v) for v in fields[4:8])
            want_s = operation(a, b, False, facts)
            want_d = operation(a, b, True, facts)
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
