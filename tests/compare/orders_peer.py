#!/usr/bin/env python3
"""The orders sumerr-compare sums when asked for (numpy, lanes:4, lanes:8,
lanes:16, tree, blocked:B), worked out here in exact rationals with each
addition rounded to the format (fractions.Fraction, to nearest, ties to
even, with the format's subnormals), none of the program's code, in every
format, and held against the companion's CSV.

Run as: orders_peer.py SUMERR_COMPARE FOLDER [SEED]. Writes random lists of
both signs, with magnitudes over the format's range (subnormals included,
far from overflow), of lengths around the methods' edges, runs the companion
on each (--values, --format, --methods, --csv -) and compares the values.
Prints the seed (20250131 unless given), each mismatch, and exits 1 if there
was one.
"""
import csv
import io
import random
import subprocess
import sys
from fractions import Fraction

compare, folder = sys.argv[1], sys.argv[2]
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20250131
print(f"seed {seed}")
rng = random.Random(seed)

# precision p, e_min, e_max
FORMATS = {
    "binary16": (11, -14, 15),
    "bfloat16": (8, -126, 127),
    "binary32": (24, -126, 127),
    "binary64": (53, -1022, 1023),
    "e5m2": (3, -14, 15),
    "tf32": (11, -126, 127),
    "custom:9,-20,20": (9, -20, 20),
}


def rounding(fmt):
    p, e_min, _ = FORMATS[fmt]

    def rounded(x):
        if x == 0:
            return Fraction(0)
        a = abs(x)
        e = a.numerator.bit_length() - a.denominator.bit_length()
        while Fraction(2) ** e > a:
            e -= 1
        while Fraction(2) ** (e + 1) <= a:
            e += 1
        unit = Fraction(2) ** (max(e, e_min) - (p - 1))
        q, r = divmod(a, unit)
        if r * 2 > unit or (r * 2 == unit and q % 2 == 1):
            q += 1
        return q * unit if x > 0 else -q * unit

    return rounded


def pairwise(xs, add):
    """numpy's tree: halves at multiples of 8, leaves of up to 128 values in
    8 accumulators, fewer than 8 values one by one."""
    n = len(xs)
    if n < 8:
        s = Fraction(0)
        for x in xs:
            s = add(s, x)
        return s
    if n <= 128:
        r = list(xs[:8])
        i = 8
        while i < n - n % 8:
            r = [add(r[j], xs[i + j]) for j in range(8)]
            i += 8
        s = add(add(add(r[0], r[1]), add(r[2], r[3])), add(add(r[4], r[5]), add(r[6], r[7])))
        for x in xs[i:]:
            s = add(s, x)
        return s
    half = n // 2 - (n // 2) % 8
    return add(pairwise(xs[:half], add), pairwise(xs[half:], add))


def numpy_sum(xs, fmt):
    own = rounding(fmt)
    # binary16's chunks in binary32, each join rounded to binary32 and then
    # to binary16, as numpy does; the other formats' in the format itself.
    wide = rounding("binary32") if fmt == "binary16" else own
    out = Fraction(0)
    for k in range(0, len(xs), 8192):
        chunk = pairwise(xs[k:k + 8192], lambda a, b: wide(a + b))
        out = own(wide(out + chunk))
    return out


def lanes_sum(xs, k, add):
    full = len(xs) - len(xs) % k
    lane = [Fraction(0)] * k
    for i in range(full):
        lane[i % k] = add(lane[i % k], xs[i])
    width = k
    while width > 1:
        width //= 2
        lane = [add(lane[j], lane[j + width]) for j in range(width)]
    s = lane[0]
    for x in xs[full:]:
        s = add(s, x)
    return s


def tree_sum(xs, add):
    if len(xs) == 0:
        return Fraction(0)
    if len(xs) == 1:
        return xs[0]
    left = 1
    while 2 * left < len(xs):
        left *= 2
    return add(tree_sum(xs[:left], add), tree_sum(xs[left:], add))


def blocked_sum(xs, b, add):
    sums = []
    for k in range(0, len(xs), b):
        s = xs[k]
        for x in xs[k + 1:k + b]:
            s = add(s, x)
        sums.append(s)
    # Sum2: the running sum's every rounding error, exactly, summed apart.
    s, c = sums[0], Fraction(0)
    for t in sums[1:]:
        new = add(s, t)
        c = add(c, s + t - new)
        s = new
    return add(s, c)


def value(fmt, low, high):
    p, e_min, _ = FORMATS[fmt]
    if rng.random() < 0.1:
        m = Fraction(rng.randrange(1, 2 ** (p - 1)), 2 ** (p - 1)) * Fraction(2) ** e_min  # a subnormal
    else:
        m = Fraction(2 ** (p - 1) + rng.randrange(2 ** (p - 1)), 2 ** (p - 1)) * Fraction(2) ** rng.randint(low, high)
    return m if rng.random() < 0.5 else -m


def binades(fmt):
    """Where the magnitudes lie: from the least normal up, far enough below
    overflow that no sum of these lists reaches it."""
    _, e_min, e_max = FORMATS[fmt]
    return e_min, e_max - 16 if e_max > 100 else 0


SIZES = [1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100, 127, 128, 129, 1000, 8193]
failures = []
checked = 0
for fmt in FORMATS:
    low, high = binades(fmt)
    for n in SIZES:
        # Some lists within a few binades, where the orders part ways most.
        near = rng.randint(low, high - 6)
        lo, hi = (near, near + 6) if rng.random() < 0.5 else (low, high)
        xs = [value(fmt, lo, hi) for _ in range(n)]
        b = rng.choice([2, 3, 5, 128])
        path = f"{folder}/{fmt}-{n}.txt"
        with open(path, "w") as f:
            f.write("\n".join(repr(float(x)) for x in xs) + "\n")
        keys = ["numpy", "lanes:4", "lanes:8", "lanes:16", "tree", "blocked"]
        run = subprocess.run([compare, "--values", path, "--format", fmt, "--methods",
                              ",".join(keys[:-1] + [f"blocked:{b}"]), "--csv", "-"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{fmt}, {n} values: status {run.returncode}: {run.stderr}")
            continue
        rows = list(csv.reader(io.StringIO(run.stdout)))
        got = dict(zip(rows[0], rows[1]))
        add = (lambda r: lambda a, c: r(a + c))(rounding(fmt))
        expected = {
            "numpy": numpy_sum(xs, fmt),
            "lanes:4": lanes_sum(xs, 4, add),
            "lanes:8": lanes_sum(xs, 8, add),
            "lanes:16": lanes_sum(xs, 16, add),
            "tree": tree_sum(xs, add),
            "blocked": blocked_sum(xs, b, add),
        }
        for key, want in expected.items():
            checked += 1
            if Fraction(float(got[key + "_value"])) != want:
                failures.append(f"{fmt}, {n} values, B = {b}, {key}: {got[key + '_value']}, expected {float(want)!r}")

for f in failures:
    print(f)
print(f"{checked} sums, {len(failures)} unlike the exact steps")
sys.exit(1 if failures else 0)
