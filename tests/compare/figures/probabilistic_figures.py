#!/usr/bin/env python3
"""The probabilistic bounds worked out independently of the program: lambda
with 1 - 2n exp(-lambda^2 (1 - v)^2 / 2) = C, gamma~(k) = exp(lambda sqrt(k) v
+ k v^2 / (1 - v)) - 1 with Python's decimal (ln, sqrt and exp correctly
rounded to 120 digits), the bounds of a list with exact rationals (fractions)
around it. The program must never understate a bound: each of its figures
lies at or above the true value, and close to it.

    probabilistic_figures.py --gamma FILE
        lines "k n e C | G", v = 2^e, C as float.hex writes it, G the
        program's gamma~(k) as "NUM DEN EXP" (NUM / DEN * 2^EXP, the integers
        in hex) or "none", then "| L" with its lambda (float.hex, or nan):
        G within [gamma~, gamma~ (1 + 2^-78)], none only where v >= 1 or
        gamma~ is beyond e^11355; L within 2^-51 of lambda relatively.
    probabilistic_figures.py --lists FILE
        lines "format depth C x1 x2 ... | b1 b2 b3": the ordinary sum's,
        the pairwise tree's and the wider sum's bounds in ulps of the exact
        sum (float.hex, or inf), or eleven with numpy's, the lanes' (4, 8,
        16), the tree's over powers of two and the ordinary sum's in
        increasing, decreasing and permuted order after them: each within
        [bound, bound (1 + 2^-50)], inf only where the bound is beyond
        binary64's range.

Prints each line that fails, with what was expected, and exits 1 if any
does.
"""
import decimal
import math
import sys
from fractions import Fraction

from exact_figures import format_facts, lanes_depth, numpy_depths, tree_depth, ulp_exponent

D = decimal.Decimal
CONTEXT = decimal.Context(prec=120)
# Far below the slack the checks allow: 120 digits are good to 1e-119, and
# the few steps lose no more than a few of those.
SLACK = Fraction(1, 10 ** 100)
EXP_LIMIT = 11355  # e^11355 < 2^16383 < e^11356


def lam(n, c, e):
    """lambda of Q(lambda, n) = C for v = 2^e, as a Decimal."""
    v = CONTEXT.power(D(2), e)
    log_term = CONTEXT.ln(CONTEXT.divide(D(2 * n), CONTEXT.subtract(D(1), D(c))))
    return CONTEXT.divide(CONTEXT.sqrt(CONTEXT.multiply(D(2), log_term)), CONTEXT.subtract(D(1), v))


def exponent(k, n, c, e):
    """lambda sqrt(k) v + k v^2 / (1 - v), as a Decimal."""
    v = CONTEXT.power(D(2), e)
    first = CONTEXT.multiply(CONTEXT.multiply(lam(n, c, e), CONTEXT.sqrt(D(k))), v)
    second = CONTEXT.divide(CONTEXT.multiply(D(k), CONTEXT.multiply(v, v)), CONTEXT.subtract(D(1), v))
    return CONTEXT.add(first, second)


def gamma(k, n, c, e):
    """gamma~(k) as a Fraction, to 100 digits or so; None beyond e^11355."""
    if k <= 0:
        return Fraction(0)
    x = exponent(k, n, c, e)
    if x > EXP_LIMIT:
        return None
    return Fraction(CONTEXT.subtract(CONTEXT.exp(x), D(1)))


def digits(x):
    """A Fraction in a few digits, whatever its size."""
    return "none" if x is None else format(CONTEXT.divide(D(x.numerator), D(x.denominator)), ".9e")


def within(program, true, relative):
    """program lies in [true, true (1 + relative)], as far as 120 digits tell
    (0 exactly for 0)."""
    return true * (1 - SLACK) <= program <= true * (1 + relative) * (1 + SLACK)


def check_gamma(path):
    bad = 0
    for line in open(path):
        given, shown, lambda_text = line.split("|")
        k, n, e, c = given.split()
        k, n, e, c = int(k), int(n), int(e), float.fromhex(c)
        words = shown.split()
        ok = True
        if e >= 0:
            ok = words == ["none"]
            expected = "none"
        else:
            true = gamma(k, n, c, e)
            expected = "none (beyond e^11355)" if true is None else digits(true)
            if words == ["none"]:
                ok = true is None or exponent(k, n, c, e) > EXP_LIMIT - 1
            elif true is None:
                ok = False
            else:
                program = Fraction(int(words[0], 16), int(words[1], 16)) * Fraction(2) ** int(words[2])
                ok = within(program, true, Fraction(1, 2 ** 78))
                if k <= 0:
                    ok = program == 0
        shown_lambda = float.fromhex(lambda_text.strip())
        if e >= 0 or n < 1:
            ok = ok and math.isnan(shown_lambda)
        else:
            true_lambda = Fraction(lam(n, c, e))
            ok = ok and abs(Fraction(shown_lambda) - true_lambda) <= true_lambda / 2 ** 51
        if not ok:
            bad += 1
            print(line.strip())
            print("  expected: " + expected)
    return bad


def list_bounds(fmt, depth, c, xs, every):
    """The three bounds (eleven with `every` method) in ulps of the exact
    sum, as Fractions (None: beyond e^11355), to nearest: v = u. A tree
    with roundings to the wider format (numpy's binary16 chunks) takes all
    its roundings with v = u, as each errs by at most u' <= u."""
    p, e_min, _, wide_p, _ = format_facts(fmt)
    n = len(xs)
    terms = [Fraction(x) for x in xs]
    s = sum(terms, Fraction(0))
    big_s = sum((abs(t) for t in terms), Fraction(0))
    u = Fraction(1, 2 ** p)
    ulp = Fraction(2) ** ulp_exponent(s, p, e_min)

    def times(g, x):
        return None if g is None else g * x / ulp

    ordinary = times(gamma(n - 1, n, c, -p), big_s)
    pairwise = times(gamma(depth, n, c, -p), big_s)
    wide_g = gamma(n - 1, n, c, -wide_p)
    rounding = max(u * abs(s), Fraction(2) ** (e_min - p))
    wider = None if wide_g is None else (rounding + (1 + u) * wide_g * big_s) / ulp
    if not every:
        return [ordinary, pairwise, wider]
    trees = [sum(numpy_depths(n, fmt))] + [lanes_depth(n, k) for k in (4, 8, 16)] + [tree_depth(n)]
    return [ordinary, pairwise, wider] + [times(gamma(d, n, c, -p), big_s) for d in trees] + [ordinary] * 3


def check_lists(path):
    bad = 0
    top = Fraction(2) ** 1024
    for line in open(path):
        given, shown = line.split("|")
        words = given.split()
        fmt, depth, c = words[0], int(words[1]), float.fromhex(words[2])
        xs = [float.fromhex(w) for w in words[3:]]
        program = [float.fromhex(w) for w in shown.split()]
        expected = list_bounds(fmt, depth, c, xs, len(program) > 3)
        ok = len(program) == len(expected)
        for got, true in zip(program, expected):
            if math.isinf(got):
                ok = ok and (true is None or true >= top)
            else:
                ok = ok and true is not None and within(Fraction(got), true, Fraction(1, 2 ** 50))
        if not ok:
            bad += 1
            print(line.strip())
            print("  expected: " + " ".join(digits(t) for t in expected))
    return bad


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("--gamma", "--lists"):
        sys.exit(__doc__)
    failed = check_gamma(sys.argv[2]) if sys.argv[1] == "--gamma" else check_lists(sys.argv[2])
    sys.exit(1 if failed else 0)
