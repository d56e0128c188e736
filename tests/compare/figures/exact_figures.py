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

reads lines "format depth B K x1 x2 ... | S condition b1 ... gamma running"
(every number as float.hex writes it; depth the pairwise tree's, B the
block length of FABsum, K SumK's; the bounds in the methods' order:
ordinary, compensated, Kahan, Neumaier, pairwise, SumK, wider, then either
none or all of numpy, lanes:4, lanes:8, lanes:16, tree, blocked, the
ordinary sum in increasing, decreasing and permuted order, Priest's,
iFastSum's, and last the reference), prints each line whose figures differ
from the ones worked out here, with both, and exits 1 if any does.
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
    n, d = m.numerator, m.denominator
    e = n.bit_length() - d.bit_length()
    # 2^e <= n / d < 2^(e + 1), e one too high at most
    return e if (n << -e if e < 0 else n) >= (d if e < 0 else d << e) else e - 1


def ulp_exponent(s, p, e_min):
    """The exponent of the spacing of the format's numbers at s."""
    if s == 0:
        return e_min - p + 1
    return max(exponent_of(abs(s)) - (p - 1), e_min - p + 1)


def rounded(x, p, e_min, e_max, infinities=True, mode="nearest"):
    """x rounded to the format in a deterministic mode (as --rounding names
    it), by the mode's definition between the two neighbours of x with
    unbounded exponent (to nearest, ties to the even significand; toward
    zero; up; down; to the odd significand where inexact): a Fraction; or,
    beyond the largest number (from 2^(e_max + 1) on, and one spacing
    earlier in a format without infinities), an overflow: an infinity where
    the mode goes toward one (to nearest always, up for a positive x, down
    for a negative one), else the largest number."""
    n, d = x.numerator, x.denominator
    if n == 0:
        return Fraction(0)
    negative = n < 0
    n = abs(n)
    e = n.bit_length() - d.bit_length()  # floor(log2 |x|), or one more
    if (n << -e if e < 0 else n) < (d if e < 0 else d << e):
        e -= 1
    k = max(e - (p - 1), e_min - p + 1)
    # |x| / 2^k = n / d: q = floor(n / d), and the dropped part r / d of a unit.
    n, d = n << max(-k, 0), d << max(k, 0)
    q, r = divmod(n, d)
    if r == 0:
        up = False
    elif mode == "nearest":
        up = r * 2 > d or (r * 2 == d and q % 2 == 1)
    elif mode in ("toward-zero", "up", "down"):
        up = {"toward-zero": False, "up": not negative, "down": negative}[mode]
    else:
        assert mode == "odd", mode
        up = q % 2 == 0
    q += 1 if up else 0
    # The largest number, L 2^(e_max - p + 1), against q 2^k.
    top, largest = e_max - p + 1, 2**p - (1 if infinities else 2)
    if (q << max(k - top, 0)) > (largest << max(top - k, 0)):
        if mode == "nearest" or mode == ("down" if negative else "up"):
            return -INF if negative else INF
        q, k = largest, top
    m = Fraction(q << k) if k >= 0 else Fraction(q, 1 << -k)
    return -m if negative else m


def gamma(k, p):
    if k <= 0:
        return Fraction(0)
    if k >= 2 ** p:
        return None
    return Fraction(k, 2 ** p - k)


def pairwise_depth(n):
    """The most roundings on a term's way through numpy's pairwise tree."""
    if n < 8:
        return max(n - 1, 0)
    if n <= 128:
        return n // 8 + 2 + n % 8
    half = n // 2 - (n // 2) % 8
    return 1 + max(pairwise_depth(half), pairwise_depth(n - half))


def numpy_depths(n, fmt):
    """(roundings to the format, roundings to binary32) of np.sum's order:
    chunks of 8192 by the pairwise tree, added one by one to +0 (exactly,
    the first); binary16's chunks in binary32, each chunk sum rounded to
    binary16 at every addition it passes, its own included."""
    chunks = (n + 8191) // 8192
    first = pairwise_depth(min(n, 8192))
    last = pairwise_depth(n - (chunks - 1) * 8192)
    deepest = first if chunks == 1 else max(first + chunks - 1, last + 1)
    return (chunks, deepest) if fmt == "binary16" else (deepest, 0)


def lanes_depth(n, k):
    if n < k:
        return max(n - 1, 0)
    return n // k - 1 + int(math.log2(k)) + n % k


def tree_depth(n):
    return 0 if n <= 1 else (n - 1).bit_length()


def mixed_gamma(own, wide, p, wide_p):
    """t / (1 - t), t = own u + wide u', or None once t >= 1."""
    t = Fraction(own, 2 ** p) + Fraction(wide, 2 ** wide_p)
    return None if t >= 1 else t / (1 - t)


def as_binary64(x):
    try:
        return float(x)
    except OverflowError:
        return INF


def figures(fmt, depth, block, k, xs, asked):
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
    if k == 2:
        sum_k = compensated
    else:
        sum_k = None if 4 * n > 2 ** p else (u + 3 * g * g) * a + gamma(2 * n - 2, p) ** k * S
    priest = None if n > 2 ** (p - 3) else 2 * u * a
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
    bounds = [ordinary, compensated, kahan, compensated, pairwise, sum_k, wider]
    if not asked:
        return [as_binary64(S), condition] + [in_ulps(b) for b in bounds] + [0.5, in_ulps(classic), in_ulps(running)]
    blocks = -(-n // block)
    e = (min(block, n) - 1) * u
    g_blocks = gamma(blocks - 1, p)
    blocked = None if blocks >= 2 ** p else u * a + ((1 + u) * e + g_blocks * g_blocks * (1 + e)) * S
    bounds += [times(mixed_gamma(*numpy_depths(n, fmt), p, wide_p), S)]
    bounds += [times(gamma(lanes_depth(n, lanes), p), S) for lanes in (4, 8, 16)]
    bounds += [times(gamma(tree_depth(n), p), S), blocked]
    bounds += [ordinary, ordinary, ordinary, priest]
    # iFastSum's bound, 0.5; none (not computed) allowed where a list longer
    # than its argument's 2^(p-3) - 1 values may have more binades too, and
    # none in a custom format (its bins are laid out for the formats built in).
    if fmt.startswith("custom:"):
        ifastsum = INF
    else:
        ifastsum = 0.5 if n < 2 ** (p - 3) else IFASTSUM_MAYBE
    return [as_binary64(S), condition] + [in_ulps(b) for b in bounds] + [ifastsum, 0.5, in_ulps(classic),
                                                                         in_ulps(running)]


# Either iFastSum's 0.5 or not computed.
IFASTSUM_MAYBE = object()


def same(a, b):
    if b is IFASTSUM_MAYBE:
        return not math.isfinite(a) or a == 0.5
    return (math.isnan(a) and math.isnan(b)) or a == b


def check(path):
    bad = 0
    with open(path) as lines:
        for line in lines:
            given, shown = line.split("|")
            words = given.split()
            fmt, depth, block, k = words[0], int(words[1]), int(words[2]), int(words[3])
            xs = [float.fromhex(w) for w in words[4:]]
            program = [float.fromhex(w) for w in shown.split()]
            expected = figures(fmt, depth, block, k, xs, len(program) > 12)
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
