"""What the companion's statistics over trials may be, worked out here in
exact rationals (fractions.Fraction) with Python's statistics, none of the
program's code: for binary64 samples, the set of binary64 values each of
the mean, the sample standard deviation, the least and the largest may be.

The mean is the exact mean rounded once to binary64. The standard deviation
is the square root of the exact sample variance (over K - 1) rounded once,
or, where that root lies within the program's bound, 2^-98 relatively, of
halfway between two binary64 numbers, either of them.
"""
import decimal
import math
import statistics
from fractions import Fraction


def allowed_sd(variance):
    with decimal.localcontext() as ctx:
        ctx.prec = 80
        root = (decimal.Decimal(variance.numerator) / decimal.Decimal(variance.denominator)).sqrt()
        nearest = float(root)
        allowed = {nearest}
        for other in (math.nextafter(nearest, 0), math.nextafter(nearest, math.inf)):
            halfway = (decimal.Decimal(nearest) + decimal.Decimal(other)) / 2
            if abs(root - halfway) <= root * decimal.Decimal(2) ** -98:
                allowed.add(other)
        return allowed


def allowed_statistics(samples):
    """{"mean": {...}, "sd": {...}, "min": {...}, "max": {...}} for a list of
    finite floats (at least two)."""
    x = [Fraction(v) for v in samples]
    return {"mean": {float(statistics.mean(x))}, "sd": allowed_sd(statistics.variance(x)),
            "min": {float(min(x))}, "max": {float(max(x))}}
