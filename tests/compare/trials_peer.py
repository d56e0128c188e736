#!/usr/bin/env python3
"""sumerr-compare's trials (--trials K) against Python's statistics on exact
rationals (fractions.Fraction), none of the program's code: the shape of the
CSV (per row K records, trial 0 .. K-1, then "mean", "sd", "min" and "max"),
the fields every trial has alike, and every method's statistics worked out
from the per-trial records: the mean the exact mean rounded once, the
standard deviation the square root of the exact sample variance rounded
once (either neighbour where it lies within the program's bound, 2^-98, of
halfway between two), the least and the largest (exact_statistics.py).

Run as: trials_peer.py SUMERR_COMPARE FOLDER [SEED]. Prints the seed
(20270103 unless given), each mismatch, and exits 1 if there was one.
"""
import csv
import io
import random
import subprocess
import sys

from exact_statistics import allowed_statistics

compare, folder = sys.argv[1], sys.argv[2]
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20270103
print(f"seed {seed}")
rng = random.Random(seed)
failures = 0

# Fields of one trial's run alone: empty in a summary record.
ONE_RUN = {"correction", "ordinary_last_change", "correction_last_change", "overflowed",
           "ordinary_running_bound_ulps", "ordinary_absorbed"}
SUMMARIES = ["mean", "sd", "min", "max"]


def fail(what):
    global failures
    failures += 1
    print(what)


def run(args):
    r = subprocess.run([compare] + args + ["--csv", "-"], cwd=folder, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"{args}: exit status {r.returncode}: {r.stderr}")
    return list(csv.reader(io.StringIO(r.stdout, newline="")))


def check(name, args, trials):
    header, *records = run(args + ["--trials", str(trials)])
    one_header, *one = run(args + ["--trials", "1"])
    if header != one_header:
        fail(f"{name}: the header differs from one comparison's")
    col = {h: i for i, h in enumerate(header)}
    group = trials + len(SUMMARIES)
    if len(records) != group * len(one):
        fail(f"{name}: {len(records)} records, not {group} for each of {len(one)} rows")
        return
    keys = [h[:-len("_value")] for h in header if h.endswith("_value")]
    figures = [key + suffix for key in keys for suffix in ("_value", "_ulps", "_relative")]
    alike = [h for h in header if h not in figures and h not in ONE_RUN and h != "trial"]
    differ = False
    for k, single in enumerate(one):
        rows = records[k * group:(k + 1) * group]
        where = f"{name}, row {k + 1}"
        if [r[col["trial"]] for r in rows] != [str(t) for t in range(trials)] + SUMMARIES:
            fail(f"{where}: trial column {[r[col['trial']] for r in rows]}")
            continue
        if rows[0] != single:
            fail(f"{where}: trial 0's record is not the one comparison's")
        for h in alike:
            if len({r[col[h]] for r in rows}) != 1:
                fail(f"{where}: {h} differs between the records: {[r[col[h]] for r in rows]}")
        for s in rows[trials:]:
            for h in ONE_RUN:
                if h in col and s[col[h]] != "":
                    fail(f"{where}: {s[col['trial']]} record holds {h} {s[col[h]]!r}")
        for h in figures:
            texts = [r[col[h]] for r in rows[:trials]]
            if texts[0] == "":
                continue  # a method not computed
            x = [float(t) for t in texts]  # each text reads back to its binary64 value
            differ = differ or len(set(x)) > 1
            want = allowed_statistics(x)
            for s, r in zip(SUMMARIES, rows[trials:]):
                got = float(r[col[h]])
                if got not in want[s]:
                    fail(f"{where}: {h} {s} {got!r}, exactly {want[s]!r}, of {texts}")
    if not differ:
        fail(f"{name}: every trial gave every method the same figures")


with open(f"{folder}/v.txt", "w") as f:
    for _ in range(300):
        f.write(f"{rng.uniform(-1, 1) * 10 ** rng.randint(-3, 2):.6g}\n")
with open(f"{folder}/h.dat", "w") as f:
    f.write("Armonic\n4 F\n")
with open(f"{folder}/a.dat", "w") as f:
    f.write("Alternating\n3 F\n")

check("a list in binary16 at 3 prefixes, bounds at 95%",
      ["--values", "v.txt", "--format", "binary16", "--rounding", "stochastic", "--prefixes", "3",
       "--confidence", "0.95"], 7)
check("the harmonic series in bfloat16, 8 random bits", ["h.dat", "--format", "bfloat16", "--rounding", "stochastic",
                                                         "--random-bits", "8"], 10)
check("the alternating series in binary32, either neighbour, every method",
      ["a.dat", "--rounding", "stochastic-equal", "--methods", "all"], 2)
print(f"{failures} mismatches")
sys.exit(1 if failures else 0)
