#!/usr/bin/python3
"""sumerr-compare's numpy method against numpy's own np.sum, bit for bit.

Run as: numpy_peer.py SUMERR_COMPARE FOLDER [SEED]. For float16, float32 and
float64 arrays of every size around 7, 8, 128, 129, 8192, 8193 and 16385 and
on to 10^6, of values of both signs and of magnitudes spread over many
binades, writes each array into FOLDER as a .npy file, runs the companion on
it in the array's format with --methods numpy and checks that the sum it
reports is the sum np.sum gives, to the bit. Each array has its own seed,
SEED (printed; 31 unless given) plus its place in the run. Prints each
mismatch with the seed that makes its array and exits 1 if there was one.
"""
import csv
import io
import subprocess
import sys

import numpy as np

compare, folder = sys.argv[1], sys.argv[2]
base_seed = int(sys.argv[3]) if len(sys.argv) > 3 else 31
print(f"seed {base_seed}")

# dtype, format, the binades the magnitudes spread over (a 10^6-value
# float16 sum of such values stays below its overflow)
FORMATS = [
    (np.float16, "binary16", -14, 4),
    (np.float32, "binary32", -40, 40),
    (np.float64, "binary64", -200, 200),
]
SIZES = sorted(
    {n + d for n in (7, 8, 128, 129, 8192, 8193, 16385) for d in (-1, 0, 1)}
    | {24576, 24577, 65536, 65537, 100000, 262145, 999999, 1000000}
)


def values(rng, dtype, count, low, high):
    exponents = rng.uniform(low, high, count)
    signs = rng.choice([-1.0, 1.0], count)
    return (signs * rng.uniform(1, 2, count) * 2.0 ** exponents).astype(dtype)


def companion_sum(name, fmt):
    p = subprocess.run(
        [compare, "--values", name, "--format", fmt, "--methods", "numpy", "--csv", "-"],
        cwd=folder, capture_output=True, text=True)
    if p.returncode != 0:
        return None, f"status {p.returncode}: {p.stderr}"
    rows = list(csv.reader(io.StringIO(p.stdout)))
    return float(rows[1][rows[0].index("numpy_value")]), ""


failures = []
checked = 0
for dtype, fmt, low, high in FORMATS:
    for place, n in enumerate(SIZES):
        seed = base_seed + 1000 * FORMATS.index((dtype, fmt, low, high)) + place
        array = values(np.random.default_rng(seed), dtype, n, low, high)
        name = f"{fmt}-{n}.npy"
        np.save(folder + "/" + name, array)
        got, problem = companion_sum(name, fmt)
        with np.errstate(over="ignore"):
            want = float(np.sum(array))
        if problem or got.hex() != want.hex():
            failures.append(f"{fmt}, {n} values, seed {seed}: {problem or got.hex()}, np.sum {want.hex()}")
        checked += 1

for f in failures:
    print(f)
print(f"{checked} arrays, {len(failures)} sums unlike numpy's")
sys.exit(1 if failures else 0)
