#!/usr/bin/python3
"""sumerr-compare --values on array files that numpy itself writes.

Run as: npy_peer.py SUMERR_COMPARE FOLDER. Writes each array into FOLDER,
runs the companion on it and checks, with Python's exact fractions, that the
exact sum it reports is the sum of the numbers the array stores, each
rounded once to the format summed in (numpy's own casts round to nearest,
ties to even); and that the arrays it must refuse are refused with the
status and words expected. Prints each mismatch and exits 1 if there was one.
"""
import csv
import io
import subprocess
import sys
from fractions import Fraction

import numpy as np

compare, folder = sys.argv[1], sys.argv[2]
rng = np.random.default_rng(2024)
failures = []


def save(name, array, version=None):
    path = folder + "/" + name
    with open(path, "wb") as f:
        if version is None:
            np.save(f, array)
        else:
            np.lib.format.write_array(f, array, version=version)
    return name


def run(args):
    return subprocess.run([compare] + args, cwd=folder, capture_output=True, text=True)


def spread(dtype, count, low, high):
    """Values of both signs with exponents spread over [low, high]."""
    exponents = rng.uniform(low, high, count)
    signs = rng.choice([-1.0, 1.0], count)
    return (signs * rng.uniform(1, 2, count) * 2.0 ** exponents).astype(dtype)


def check_sum(name, args, stored, expected_format, note):
    """The run of `args` sums `stored` (numbers already in expected_format)."""
    p = run(args + ["--csv", "-"])
    if p.returncode != 0:
        failures.append(f"{name}: status {p.returncode}: {p.stderr}")
        return
    rows = list(csv.reader(io.StringIO(p.stdout)))
    header, row = rows[0], rows[1]
    exact = Fraction(row[header.index("exact")])
    want = sum((Fraction(float(v)) for v in stored.astype(np.float64)), Fraction(0))
    if exact != want:
        failures.append(f"{name}: exact sum {row[header.index('exact')]}, expected {float(want)!r} ({want})")
    if int(row[header.index("terms")]) != stored.size:
        failures.append(f"{name}: {row[header.index('terms')]} terms, expected {stored.size}")
    if (p.stderr != "") if note == "" else (note not in p.stderr):
        failures.append(f"{name}: standard error {p.stderr!r}, expected the note {note!r}")
    if expected_format != "binary32" and (header[-1] != "format" or row[-1] != expected_format):
        failures.append(f"{name}: the CSV does not name {expected_format}")


def check_refused(name, args, status, words):
    p = run(args)
    if p.returncode != status or words not in p.stderr or p.stdout != "":
        failures.append(f"{name}: status {p.returncode}, standard error {p.stderr!r}; expected {status} and {words!r}")


single = spread(np.float32, 2000, -149, 127)  # subnormals to near the largest
single[:3] = [np.float32(-0.0), np.float32(1e-45), np.float32(3e38)]
double = spread(np.float64, 1500, -60, 60)
half = spread(np.float16, 700, -24, 15)
rounded = "each rounded once to"

check_sum("float32", ["--values", save("f4.npy", single)], single, "binary32", "")
for version in [(1, 0), (2, 0), (3, 0)]:
    name = save(f"v{version[0]}.npy", single[:100], version)
    check_sum(f"version {version}", ["--values", name], single[:100], "binary32", "")
check_sum("big-endian float32", ["--values", save("be4.npy", single.astype(">f4"))], single, "binary32", "")
check_sum("float64 in binary32", ["--values", save("f8.npy", double)], double.astype(np.float32), "binary32",
          "f8.npy holds float64 values, " + rounded + " binary32")
check_sum("big-endian float64", ["--values", save("be8.npy", double.astype(">f8"))], double.astype(np.float32),
          "binary32", rounded)
check_sum("float64 in binary64", ["--format", "binary64", "--values", "f8.npy"], double, "binary64", "")
check_sum("float16 in binary16", ["--format", "binary16", "--values", save("f2.npy", half)], half, "binary16", "")
check_sum("float16 in binary32", ["--values", "f2.npy"], half.astype(np.float32), "binary32",
          "f2.npy holds float16 values, " + rounded + " binary32 (to nearest, ties to even): 0 of 700 changed")
small = spread(np.float32, 500, -30, 15)
check_sum("float32 in binary16", ["--format", "binary16", "--values", save("s4.npy", small)], small.astype(np.float16),
          "binary16", rounded + " binary16")
table = spread(np.float32, 150, -20, 20).reshape(50, 3)
check_sum("a column", ["--values", save("t.npy", table), "--column", "2"], table[:, 1], "binary32", "")
check_sum("a column vector", ["--values", save("c.npy", single[:10].reshape(10, 1))], single[:10], "binary32", "")

check_refused("no column", ["--values", "t.npy"], 2, "pick one with --column K (K from 1 to 3)")
check_refused("column-major order", ["--values", save("fo.npy", np.array(table, order="F"))], 59, "column-major order")
check_refused("int32", ["--values", save("i4.npy", np.arange(5, dtype=np.int32))], 59, "dtype '<i4'")
check_refused("complex", ["--values", save("c8.npy", np.zeros(3, dtype=np.complex64))], 59, "dtype '<c8'")
check_refused("3-D", ["--values", save("d3.npy", np.zeros((2, 2, 2)))], 59, "3-dimensional array")
check_refused("empty", ["--values", save("e.npy", np.zeros(0, dtype=np.float32))], 24, "holds no numbers")
with open(folder + "/f8.npy", "rb") as f:
    whole = f.read()
with open(folder + "/cut.npy", "wb") as f:
    f.write(whole[:-5])
check_refused("truncated", ["--values", "cut.npy"], 24, "ends after 1499 of the 1500 values")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
