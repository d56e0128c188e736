#!/usr/bin/env python3
"""The derived figures of a comparison row worked out with exact rationals
(fractions.Fraction), none of the program's code: S = sum |x|, the condition
number S / |s|, every method's a-priori bound, the classic gamma(n - 1) S and
the running bound u sum |s_i| (the ordinary sum's partial sums formed here by
rounding each exact sum to the format), all in ulps of the exact sum s and
each rounded once to binary64. float(Fraction) rounds once, to nearest, ties
to even (CPython divides integers correctly rounded), subnormals included; a
figure beyond binary64's range is an infinity, and a bound the analysis does
not give is one too.

    exact_figures.py --check FILE

reads lines "format depth x1 x2 ... | S condition b1 ... b8 gamma running"
(every number as float.hex writes it; the bounds in the methods' order:
ordinary, compensated, Kahan, Neumaier, pairwise, SumK, wider, reference),
prints each line whose figures differ from the ones worked out here, with
both, and exits 1 if any does.
"""
import math
import sys
from fractions import Fraction

# precision p, e_min, e_max, the wider format's precision, and whether the
# format has infinities (e4m3 has none: its largest number is 448, one
# spacing short of IEEE's, and beyond it a sum overflows)
FORMATS = {
    "binary16": (11, -14, 15, 24, True),
    "bfloat16": (8, -126, 127, 24, True),
    "binary32": (24, -126, 127, 53, True),
    "binary64": (53, -1022, 1023, 113, True),
    "e4m3": (4, -6, 8, 24, False),
    "e5m2": (3, -14, 15, 24, True),
    "tf32": (11, -126, 127, 24, True),
}


def format_facts(name):
    """A format's facts by its name; custom:P,EMIN,EMAX's from the name, its
    wider format binary32 where that has 2P + 2 bits and holds every value,
    else binary64."""
    if name in FORMATS:
        return FORMATS[name]
    p, e_min, e_max = (int(v) for v in name[len("custom:"):].split(","))
    in_binary32 = 24 >= 2 * p + 2 and e_min - p + 1 >= -149 and e_max <= 127
    return p, e_min, e_max, 24 if in_binary32 else 53, True
INF = math.inf


def exponent_of(m):
    """floor(log2 m) for a Fraction m > 0."""
    e = m.numerator.bit_length() - m.denominator.bit_length()
    while Fraction(2) ** e > m:
        e -= 1
    while Fraction(2) ** (e + 1) <= m:
        e += 1
    return e


def ulp_exponent(s, p, e_min):
    """The exponent of the spacing of the format's numbers at s."""
    if s == 0:
        return e_min - p + 1
    return max(exponent_of(abs(s)) - (p - 1), e_min - p + 1)


def rounded(x, p, e_min, e_max, infinities=True):
    """x rounded to the format, to nearest, ties to even: a Fraction, or an
    infinity (an overflow) from 2^(e_max + 1) on, or beyond the largest
    number of a format without infinities."""
    if x == 0:
        return Fraction(0)
    unit = Fraction(2) ** ulp_exponent(x, p, e_min)
    q, r = divmod(abs(x), unit)
    if r * 2 > unit or (r * 2 == unit and q % 2 == 1):
        q += 1
    m = q * unit
    largest = (2**p - (1 if infinities else 2)) * Fraction(2) ** (e_max - p + 1)
    if m > largest:
        return INF if x > 0 else -INF
    return m if x > 0 else -m


def gamma(k, p):
    if k <= 0:
        return Fraction(0)
    if k >= 2 ** p:
        return None
    return Fraction(k, 2 ** p - k)


def as_binary64(x):
    try:
        return float(x)
    except OverflowError:
        return INF


def figures(fmt, depth, xs):
    p, e_min, e_max, wide_p, infinities = format_facts(fmt)
    n = len(xs)
    terms = [Fraction(x) for x in xs]
    s = sum(terms, Fraction(0))
    S = sum((abs(t) for t in terms), Fraction(0))
    a = abs(s)
    u = Fraction(1, 2 ** p)
    ulp = Fraction(2) ** ulp_exponent(s, p, e_min)

    def times(g, x):
        return None if g is None else g * x

    g = gamma(n - 1, p)
    ordinary = (n - 1) * u * S if n > 1 else Fraction(0)
    compensated = None if n >= 2 ** p else u * a + g * g * S
    kahan = 2 * u * S
    pairwise = times(gamma(depth, p), S)
    sum_k3 = None if 4 * n > 2 ** p else (u + 3 * g * g) * a + gamma(2 * n - 2, p) ** 3 * S
    wider = max(u * a, Fraction(2) ** (e_min - p))
    if n > 1:
        wide_g = gamma(n - 1, wide_p)
        wider = None if wide_g is None else wider + (1 + u) * wide_g * S
    classic = times(g, S) if n > 1 else Fraction(0)
    # The ordinary sum from term 1, each step rounded to the format; once a
    # partial sum overflows, the running bound is none.
    partials, partial = Fraction(0), terms[0]
    for t in terms[1:]:
        partial = rounded(partial + t, p, e_min, e_max, infinities)
        if partial in (INF, -INF):
            partials = None
            break
        partials += abs(partial)
    running = None if partials is None else u * partials

    def in_ulps(b):
        return INF if b is None else as_binary64(b / ulp)

    if S == 0:
        condition = math.nan
    elif a == 0:
        condition = INF
    else:
        condition = as_binary64(S / a)
    bounds = [ordinary, compensated, kahan, compensated, pairwise, sum_k3, wider]
    return [as_binary64(S), condition] + [in_ulps(b) for b in bounds] + [0.5, in_ulps(classic), in_ulps(running)]


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


def check(path):
    bad = 0
    with open(path) as lines:
        for line in lines:
            given, shown = line.split("|")
            words = given.split()
            fmt, depth, xs = words[0], int(words[1]), [float.fromhex(w) for w in words[2:]]
            program = [float.fromhex(w) for w in shown.split()]
            expected = figures(fmt, depth, xs)
            if len(program) != len(expected) or not all(same(a, b) for a, b in zip(program, expected)):
                bad += 1
                print(line.strip())
                print("  program:  " + " ".join(repr(v) for v in program))
                print("  expected: " + " ".join(repr(v) for v in expected))
    return bad


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "--check":
        sys.exit(__doc__)
    sys.exit(1 if check(sys.argv[2]) else 0)
