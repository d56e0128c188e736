"""The functions against peers that share no code with the companion:
exact rationals (fractions), math.fsum (correctly rounded in binary64) and
numpy's sequential accumulation; the inputs, the results and the errors."""
import decimal
import fractions
import math
import os
import subprocess
import sys
import types

import numpy as np
import pytest

import sumerr
from conftest import compare_program, run_compare

F = fractions.Fraction


def rounded_to_binary32(q):
    """The Fraction q rounded once to binary32, ties to even (normal range)."""
    if q == 0:
        return np.float32(0)
    sign = -1 if q < 0 else 1
    q = abs(q)
    e = math.floor(math.log2(q))
    while F(2) ** e > q:
        e -= 1
    while F(2) ** (e + 1) <= q:
        e += 1
    scaled = q / F(2) ** (e - 23)  # in [2^23, 2^24)
    whole = math.floor(scaled)
    rest = scaled - whole
    if rest > F(1, 2) or (rest == F(1, 2) and whole % 2 == 1):
        whole += 1
    return np.float32(sign * whole * 2.0 ** (e - 23))


def random_values(dtype, n, seed):
    rng = np.random.default_rng(seed)
    return (rng.standard_normal(n) * np.exp2(rng.integers(-8, 8, n))).astype(dtype)


@pytest.mark.parametrize("dtype", [np.float16, np.float32, np.float64])
def test_exact_sum_is_the_sum_of_fractions(dtype):
    x = random_values(dtype, 2000, seed=1)
    assert sumerr.exact_sum(x) == sum(F(float(v)) for v in x)
    assert sumerr.exact_sum(list(x)) == sumerr.exact_sum(x)


def test_exact_sum_of_any_numbers():
    cases = [
        ([1e30, 1.0, -1e30], F(1)),
        ([2 ** 80 + 1, -(2 ** 80)], F(1)),                     # ints beyond binary64, exactly
        ([decimal.Decimal("0.1"), decimal.Decimal("0.2")], F(3, 10)),
        ([F(1, 3), F(2, 3)], F(1)),
        ([], F(0)),
        (np.float64([]), F(0)),
        ([5e-324, 5e-324], F(2, 2 ** 1074)),
        ([1.7976931348623157e308] * 4, 4 * F(1.7976931348623157e308)),  # beyond binary64's range
    ]
    for values, expected in cases:
        assert sumerr.exact_sum(values) == expected, values


def test_exact_and_rounded_sums_against_fsum():
    """math.fsum is the correctly rounded binary64 sum: the exact sum rounded
    once, and so rounded_sum in binary64."""
    x = random_values(np.float64, 10 ** 5, seed=2)
    x[::7] *= -1e12  # cancellation
    assert float(sumerr.exact_sum(x)) == math.fsum(x)
    r = sumerr.rounded_sum(x)
    assert type(r) is np.float64 and r == math.fsum(x)


def test_rounded_sum_in_binary32_is_the_exact_sum_rounded_once():
    for seed in range(5):
        x = random_values(np.float32, 1000, seed)
        x[::3] *= np.float32(-1e6)
        r = sumerr.rounded_sum(x)
        assert type(r) is np.float32
        assert r == rounded_to_binary32(sum(F(float(v)) for v in x))


def test_the_ordinary_and_wider_sums_are_numpys_sequential_ones():
    x = random_values(np.float32, 10 ** 5, seed=4)
    assert sumerr.sum(x, "ordinary") == np.add.accumulate(x)[-1]
    assert sumerr.sum(x, "binary64") == np.float32(np.add.accumulate(x.astype(np.float64))[-1])
    h = x.astype(np.float16)
    assert sumerr.sum(h, "ordinary") == np.add.accumulate(h)[-1]


def test_values_are_numpy_scalars_of_the_format():
    x = np.float32([0.1, 0.2, 0.3])
    cases = [("binary16", np.float16), ("binary32", np.float32), ("binary64", np.float64), ("bfloat16", float)]
    for format, kind in cases:
        r = sumerr.compare(x.astype(np.float64), format=format)
        assert r.format == format
        assert all(type(m.value) is kind for m in r.methods.values()), format
    assert sumerr.compare(x.astype(np.float16)).format == "binary16"   # the dtype's format
    assert sumerr.compare([0.1, 0.2]).format == "binary32"             # a sequence's: the command line's


def test_bfloat16_as_bit_patterns():
    bits = np.uint16([0x3F80, 0x3F00, 0xBE80])  # 1, 0.5, -0.25
    assert sumerr.exact_sum(bits, format="bfloat16") == F(5, 4)
    r = sumerr.compare(bits, format="bfloat16")
    assert r.methods["ordinary"].value == 1.25 and r.format == "bfloat16"


def test_strided_and_other_byte_orders_are_read_too():
    x = random_values(np.float32, 1001, seed=6)
    expected = sumerr.exact_sum(x[::2].copy())
    assert sumerr.exact_sum(x[::2]) == expected
    assert sumerr.exact_sum(x[::2].astype(">f4")) == expected
    assert sumerr.compare(x[::2].astype(">f4")).exact_sum == expected


ERRORS = [
    # (call, exception, message: the command line's words where it has some)
    (lambda: sumerr.compare([1.0], format="binary8"), ValueError, "--format takes binary16, bfloat16, binary32, binary64, e4m3, e5m2, tf32 or custom:P,EMIN,EMAX"),
    (lambda: sumerr.compare([1.0], methods="kahan,nope"), ValueError, "--methods takes method keys separated by commas: "
     "ordinary,compensated,kahan,neumaier,pairwise,sumk3,binary64,numpy,lanes:4,lanes:8,lanes:16,tree,blocked,"
     "increasing,decreasing,permuted,priest,ifastsum,rounded_exact (blocked:B with its block length B), or all"),
    (lambda: sumerr.compare([]), ValueError, "holds no numbers: nothing to compare"),
    (lambda: sumerr.compare([1.0, 1e6], format="binary16"), ValueError, "value 2: 1e+06 is beyond the range of binary16"),
    (lambda: sumerr.compare(np.float64([1, np.nan])), ValueError, "value 2: nan is no finite number of binary64"),
    (lambda: sumerr.compare([1e39]), ValueError, "value 1: 1e+39 is beyond the range of binary32"),
    (lambda: sumerr.series("harmonic", 16), ValueError, "--decades needs a count of decades N from 1 to 15"),
    (lambda: sumerr.series("geometric", 3), ValueError, "kind must be 'harmonic' or 'alternating', not 'geometric'"),
    (lambda: sumerr.series("harmonic", 2.5), TypeError, "decades must be an integer, not float"),
    (lambda: sumerr.ill_conditioned(10, 1e39), ValueError, "--condition needs a number from 1 to 1e38"),
    (lambda: sumerr.ill_conditioned(0, 10), ValueError, "--generate needs a count of values from 1 to 10000000"),
    (lambda: sumerr.compare(np.uint16([1])), TypeError, "a uint16 array is read as bfloat16 bit patterns, with format='bfloat16' only"),
    (lambda: sumerr.compare(np.complex64([1])), TypeError, "an array of complex64 is not read: float16, float32 or float64 "
     "values, or bfloat16 bit patterns as uint16 with format='bfloat16'"),
    (lambda: sumerr.compare(np.zeros((2, 2))), ValueError, "values must be a 1-D array, not one of shape (2, 2)"),
    (lambda: sumerr.compare(["1.5"]), TypeError, "value 1: str is not a number"),
    (lambda: sumerr.compare("1.5"), TypeError, "values must be numbers, not str"),
    (lambda: sumerr.compare(3.0), TypeError, "values must be an array or a sequence of numbers, not float"),
    (lambda: sumerr.exact_sum([1.0, float("inf")]), ValueError, "value 2: inf is no finite number of binary64: it has no exact sum"),
    (lambda: sumerr.exact_sum(np.float32([1, np.inf])), ValueError, "value 2: inf is no finite number of binary64: it has no exact sum"),
    (lambda: sumerr.sum([1.0], "kahan,pairwise"), ValueError, "sum takes one method key, not 'kahan,pairwise'"),
    (lambda: sumerr.sum([1.0], "fast"), ValueError, "--methods takes method keys separated by commas: "
     "ordinary,compensated,kahan,neumaier,pairwise,sumk3,binary64,numpy,lanes:4,lanes:8,lanes:16,tree,blocked,"
     "increasing,decreasing,permuted,priest,ifastsum,rounded_exact (blocked:B with its block length B), or all"),
    (lambda: sumerr.compare([1.0], seed=-1), ValueError, "--seed needs a whole number from 0 to 18446744073709551615"),
]


def test_errors_carry_the_command_lines_words():
    for call, kind, message in ERRORS:
        with pytest.raises(kind) as raised:
            call()
        assert str(raised.value) == message


# Every keyword parameter is the command line's option of the same meaning,
# taken or refused as the command line takes or refuses it (an option the
# companion does not have is its unknown option); at its default it passes
# none.
PARAMETERS = [("rounding", "up", ["--rounding", "up"]), ("trials", 3, ["--trials", "3"]),
              ("accumulate", "binary32", ["--accumulate", "binary32"]), ("prefixes", True, ["--prefixes"]),
              ("prefixes", 5, ["--prefixes=5"]), ("seed", 2, ["--seed", "2"]), ("methods", ["kahan"], ["--methods", "kahan"]),
              ("sumk", 5, ["--sumk", "5"]), ("sumk", 13, ["--sumk", "13"]),
              ("format", "binary16", ["--format", "binary16"])]


@pytest.mark.parametrize("name,value,words", PARAMETERS)
def test_parameters_are_the_command_lines_options(name, value, words):
    cli = subprocess.run([compare_program(), "--values", "-", *words], input=b"1 2\n", capture_output=True)
    if cli.returncode == 0:
        assert sumerr.compare([1.0, 2.0], **{name: value}).exact_sum == 3
        return
    assert cli.returncode == 2
    with pytest.raises(ValueError) as raised:
        sumerr.compare([1.0, 2.0], **{name: value})
    # The command line names its list by where it read it; the module, which
    # has the values in memory, by "the values".
    cli_line = cli.stderr.decode().replace("standard input", "the values")
    assert cli_line == f"sumerr-compare: {raised.value} (sumerr-compare --help shows the usage)\n"


def test_parameters_at_their_defaults_pass_nothing():
    assert sumerr.compare([1.0, 2.0], rounding="nearest", prefixes=None, trials=None).exact_sum == 3


def test_ill_conditioned_lists():
    g = sumerr.ill_conditioned(1000, 1e12, seed=11)
    values, exact, condition, seed = g
    assert values.dtype == np.float32 and len(values) == 1000 and seed == 11
    assert exact == sum(F(float(v)) for v in values)
    assert condition == pytest.approx(float(sum(abs(F(float(v))) for v in values) / abs(exact)))
    assert 1e11 <= condition <= 1e13
    assert np.array_equal(sumerr.ill_conditioned(1000, 1e12, seed=11).values, values)


def test_ill_conditioned_is_the_command_lines_list(tmp_path):
    path = tmp_path / "ill.dat"
    run_compare("--generate", 500, "--condition", "1e9", "--seed", 4, path)
    written = [np.float32(float(w)) for w in path.read_text().split("\n", 2)[2].split()]
    assert np.array_equal(np.float32(written), sumerr.ill_conditioned(500, 1e9, seed=4).values)


def test_to_dict_and_to_frame(monkeypatch):
    r = sumerr.compare(np.float32([1e8, 1, -1e8]))
    d = r.to_dict()
    assert d["format"] == "binary32" and d["series"] == "list"
    assert d["rows"][0]["exact_sum"] == 1
    assert d["rows"][0]["methods"]["ordinary"] == {"key": "ordinary", "label": "ordinary (SUMA_obisnuita)",
                                                    "value": 0.0, "error_ulps": -8388608.0, "relative_error": -1.0,
                                                    "bound_ulps": r.methods["ordinary"].bound_ulps,
                                                    "statistics": None}
    # to_frame hands pandas a record per row and method.
    made = {}
    fake = types.ModuleType("pandas")
    fake.DataFrame = types.SimpleNamespace(from_records=lambda records: made.setdefault("records", records))
    monkeypatch.setitem(sys.modules, "pandas", fake)
    records = r.to_frame()
    assert [x["method"] for x in records] == list(r.methods)
    assert records[0] == {"terms": 3, "method": "ordinary", "value": 0.0, "error_ulps": -8388608.0,
                          "relative_error": -1.0, "bound_ulps": r.methods["ordinary"].bound_ulps,
                          "exact_sum": 1, "condition_number": r.condition_number}
    # With trials, each method's statistics beside trial 0's figures.
    t = sumerr.compare(np.float16([1, 0.001, 0.002, 3]), rounding="stochastic", trials=3)
    ordinary = t.methods["ordinary"].statistics
    assert t.to_dict()["rows"][0]["methods"]["ordinary"]["statistics"]["error_ulps"] == ordinary["error_ulps"]._asdict()
    made.clear()
    first = t.to_frame()[0]
    assert [first[f"error_ulps_{n}"] for n in ("mean", "sd", "min", "max")] == list(ordinary["error_ulps"])
    assert [first[f"relative_error_{n}"] for n in ("mean", "sd", "min", "max")] == list(ordinary["relative_error"])
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError):
        r.to_frame()


NO_COPY = """
import resource, numpy as np, sumerr
values = np.full({n}, 0.5, dtype=np.{dtype})
values[::2] = 0.25
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
r = sumerr.compare(values)
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print((after - before) * 1024 / values.nbytes)
"""


@pytest.mark.parametrize("dtype", ["float32", "float64"])
def test_contiguous_arrays_are_not_copied(dtype):
    """The peak memory of a call grows by far less than the array's size."""
    code = NO_COPY.format(n=4 * 10 ** 7, dtype=dtype)
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert float(done.stdout) < 0.25


def test_trials_and_their_statistics():
    """A stochastic comparison runs 10 trials unless trials= says otherwise;
    each method's statistics are those of its figures over the trials,
    worked out in exact rationals (tests/compare/exact_statistics.py); trial
    0 is the one comparison of trials=1; the data, and so the exact sum, is
    the same in every trial."""
    sys.path.insert(0, os.path.join(os.environ["SUMERR_SOURCE_DIR"], "tests", "compare"))
    from exact_statistics import allowed_statistics
    x = random_values(np.float16, 3000, seed=4)
    assert sumerr.compare(x, rounding="stochastic").trials == 10
    one = sumerr.compare(x, rounding="stochastic", trials=1)
    assert one.trials == 1 and one.trial_rows == [] and one.methods["ordinary"].statistics is None
    assert sumerr.sum(x, "ordinary", rounding="stochastic") == one.methods["ordinary"].value
    r = sumerr.compare(x, rounding="stochastic-equal", trials=7)
    assert r.trials == 7 and len(r.trial_rows) == 7 and r.to_dict()["trials"] == 7
    assert all(rows[0].exact_sum == r.exact_sum for rows in r.trial_rows)
    for key, m in r.methods.items():
        for figure in ("value", "error_ulps", "relative_error"):
            samples = [float(getattr(rows[0].methods[key], figure)) for rows in r.trial_rows]
            allowed = allowed_statistics(samples)
            for name in ("mean", "sd", "min", "max"):
                assert getattr(m.statistics[figure], name) in allowed[name], (key, figure, name)
    assert len({rows[0].methods["ordinary"].value for rows in r.trial_rows}) > 1
    first = sumerr.compare(x, rounding="stochastic", trials=3)
    for key in first.methods:
        assert first.trial_rows[0][0].methods[key].value == one.methods[key].value
    with pytest.raises(ValueError) as raised:
        sumerr.compare(x, rounding="up", trials=3)
    assert str(raised.value) == "--trials belongs to a stochastic --rounding: in any other mode every trial is the same"
