"""The module and the command line give the same numbers: both run on the
same lists and series, in every format, and every figure of every method
is held to the command line's CSV (each number there reads back to the
very binary64 value the library formed; the exact sum has every digit)."""
import decimal
import fractions
import math

import numpy as np
import pytest

import sumerr
from conftest import csv_rows, run_compare

FORMATS = ["binary16", "bfloat16", "binary32", "binary64"]
METHODS = ["ordinary", "compensated", "kahan", "neumaier", "pairwise", "sumk3", "binary64", "rounded_exact"]


def number(text):
    """A CSV number as the float it reads back to ("inf" for no bound)."""
    return float(text)


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


def check_row(record, row, keys=METHODS):
    """Every figure of `row` against its CSV record, the methods `keys`."""
    assert int(record["terms"]) == row.terms
    if record["exact"] in ("inf", "-inf", "nan"):
        assert same(number(record["exact"]), row.exact_sum)  # sumerr's sum: no number's exact sum
    elif record["exact"]:
        assert fractions.Fraction(record["exact"]) == row.exact_sum
    for name in ("condition_number", "sum_of_magnitudes", "ordinary_running_bound_ulps", "term_rounding_ulps",
                 "term_rounding_relative"):
        if record[name]:
            assert same(number(record[name]), getattr(row, name)), name
    assert number(record["ordinary_bound_ulps"]) == row.ordinary_bound_ulps
    assert int(record["ordinary_last_change"]) == row.ordinary_last_change
    assert int(record["ordinary_absorbed"]) == row.ordinary_absorbed
    if record["correction"]:
        assert same(number(record["correction"]), row.correction)
        assert int(record["correction_last_change"]) == row.correction_last_change
    if record["pairwise_depth"]:
        assert int(record["pairwise_depth"]) == row.pairwise_depth
    assert int(record["overflowed"]) == int(row.overflowed)
    bound_columns = {"ordinary": "ordinary_bound_any_n_ulps", "compensated": "compensated_bound_ulps",
                     "kahan": "kahan_bound_first_order_ulps", "neumaier": "neumaier_bound_ulps",
                     "pairwise": "pairwise_bound_ulps", "sumk3": "sumk3_bound_ulps", "binary64": "binary64_bound_ulps"}
    for key in keys:
        m = row.methods[key]
        if not record[key + "_value"]:
            assert m.value is None, key
            continue
        assert same(number(record[key + "_value"]), float(m.value)), key
        assert same(number(record[key + "_ulps"]), m.error_ulps), key
        assert same(number(record[key + "_relative"]), m.relative_error), key
        bound = bound_columns.get(key, key + "_bound_ulps")
        if key != "rounded_exact" and record[bound]:
            assert number(record[bound]) == m.bound_ulps, key


def bfloat16_bits(x32):
    """float32 values that are bfloat16 numbers, as their bfloat16 bits."""
    return (x32.view(np.uint32) >> 16).astype(np.uint16)


def random_list(format, n, seed):
    """n values of `format`: the array the module is given, and the float
    array of the same numbers the command line reads from a .npy file."""
    rng = np.random.default_rng(seed)
    x = rng.standard_normal(n) * np.exp2(rng.integers(-8, 8, n))
    if format == "binary16":
        a = x.astype(np.float16)
        return a, a
    if format == "bfloat16":
        f = (x.astype(np.float32).view(np.uint32) & np.uint32(0xFFFF0000)).view(np.float32)
        return bfloat16_bits(f), f
    if format == "binary32":
        a = x.astype(np.float32)
        return a, a
    return x, x


@pytest.mark.parametrize("format", FORMATS)
@pytest.mark.parametrize("n", [1, 7, 129, 100003])
def test_lists_in_every_format(tmp_path, format, n):
    given, stored = random_list(format, n, seed=n)
    path = tmp_path / "values.npy"
    np.save(path, stored)
    records = csv_rows("--values", path, "--format", format)
    result = sumerr.compare(given, format=format) if format == "bfloat16" else sumerr.compare(given)
    assert result.format == format
    assert len(records) == 1 and records[0]["format"] == format
    check_row(records[0], result.rows[0])


@pytest.mark.parametrize("format", FORMATS)
@pytest.mark.parametrize("kind", ["harmonic", "alternating"])
def test_series_in_every_format(tmp_path, format, kind):
    data = tmp_path / "series.dat"
    data.write_text(("Armonic" if kind == "harmonic" else "Alternating") + " series\n6 F\n")
    records = csv_rows(data, "--format", format)
    result = sumerr.series(kind, 6, format=format)
    assert [r["series"] for r in records] == [kind] * 6
    for record, row in zip(records, result.rows, strict=True):
        check_row(record, row)


def asked_keys(record):
    """The methods of a CSV record, as its _value columns name them."""
    return [name[:-len("_value")] for name in record if name.endswith("_value")]


@pytest.mark.parametrize("format", FORMATS)
def test_every_method_named_at_every_prefix(tmp_path, format):
    """methods="all" sums those summed only when named too (the orders, the
    ordinary sum by magnitude and permuted by the seed, Priest's sum,
    iFastSum) and SumK with the K of sumk, at every prefix, as the command
    line does."""
    given, stored = random_list(format, 3001, seed=11)
    path = tmp_path / "values.npy"
    np.save(path, stored)
    records = csv_rows("--values", path, "--format", format, "--methods", "all", "--sumk", 5, "--seed", 9, "--prefixes")
    asked = dict(methods="all", sumk=5, seed=9, prefixes=True)
    result = sumerr.compare(given, format=format, **asked) if format == "bfloat16" else sumerr.compare(given, **asked)
    keys = asked_keys(records[0])
    assert {"priest", "ifastsum", "permuted", "numpy", "sumk5"} <= set(keys) and set(result.rows[0].methods) == set(keys)
    for record, row in zip(records, result.rows, strict=True):
        check_row(record, row, keys)


@pytest.mark.parametrize("format", ["binary16", "binary32"])
def test_series_with_the_methods_named(tmp_path, format):
    data = tmp_path / "series.dat"
    data.write_text("Alternating series\n5 F\n")
    records = csv_rows(data, "--format", format, "--methods", "increasing,priest,permuted,ifastsum,sumk4", "--sumk", 4,
                       "--seed", 3)
    result = sumerr.series("alternating", 5, format=format, methods="increasing,priest,permuted,ifastsum,sumk4", sumk=4,
                           seed=3)
    for record, row in zip(records, result.rows, strict=True):
        check_row(record, row, asked_keys(record))


def test_series_beyond_every_method(tmp_path):
    """Past 10^9 terms only some methods are computed: the others are None
    where the CSV leaves them empty."""
    data = tmp_path / "series.dat"
    data.write_text("Armonic\n9 F\n")
    records = csv_rows(data, "--decades", 11, "--until-it-stops")
    result = sumerr.series("harmonic", 11, until_it_stops=True)
    for record, row in zip(records[:-1], result.rows, strict=True):
        check_row(record, row)
    assert records[-1]["decade"] == "stop"
    assert result.stop == (int(records[-1]["terms"]), np.float32(number(records[-1]["ordinary_value"])))
    assert result.rows[-1].methods["kahan"].value is None


def test_lists_that_cancel_and_overflow(tmp_path):
    """An ill-conditioned list, and binary32 lists with an overflow and an
    infinity (sumerr's exact sum then stands for the exact one)."""
    cases = [sumerr.ill_conditioned(1000, 1e20, seed=5).values,
             np.float32([3e38, 3e38, -1e38]),
             np.float32([1, np.inf, 2])]
    for i, values in enumerate(cases):
        path = tmp_path / f"list{i}.npy"
        np.save(path, values)
        check_row(csv_rows("--values", path)[0], sumerr.compare(values).rows[0])


def test_a_sequence_is_the_command_lines_list_of_numbers(tmp_path):
    """A sequence of Python numbers is read as the command line reads the
    same numbers written out: floats by their shortest text, whole numbers
    beyond binary64's by their digits (binary32: through binary64), and
    Decimals by their digits, rounded once (binary16: 1.00048828125000001
    is 1.0009765625, where its binary64 value, a tie, would give 1)."""
    rng = np.random.default_rng(7)
    floats = [float(v) for v in rng.standard_normal(500)]
    cases = [("binary32", floats + [2 ** 60 + 1, 3, -(2 ** 60)]),
             ("binary16", floats + [decimal.Decimal("1.00048828125000001"), 7])]
    for format, values in cases:
        path = tmp_path / f"{format}.txt"
        path.write_text("\n".join(repr(v) if isinstance(v, float) else str(v) for v in values) + "\n")
        check_row(csv_rows("--values", path, "--format", format)[0], sumerr.compare(values, format=format).rows[0])
    assert sumerr.exact_sum([decimal.Decimal("1.00048828125000001")], format="binary16") == 1 + fractions.Fraction(1, 1024)


def heading_for_memory(table, source):
    """The command line's table with its heading naming the values' source
    as the module's does."""
    first, rest = table.split("\n", 1)
    return first.replace(source, "values in memory") + "\n" + rest


@pytest.mark.parametrize("methods,prefixes", [(None, None), ("kahan,pairwise", None), (None, True), (None, 7)])
def test_repr_is_the_command_lines_table(tmp_path, methods, prefixes):
    given, stored = random_list("binary32", 1000, seed=3)
    path = tmp_path / "values.npy"
    np.save(path, stored)
    args = ["--values", path] + (["--methods", methods] if methods else [])
    if prefixes is not None:
        args += ["--prefixes"] if prefixes is True else [f"--prefixes={prefixes}"]
    expected = heading_for_memory(run_compare(*args), f"data file {path}")
    assert repr(sumerr.compare(given, methods=methods, prefixes=prefixes)) == expected


@pytest.mark.parametrize("format", FORMATS)
def test_prefixes_in_every_format(tmp_path, format):
    given, stored = random_list(format, 1234, seed=5)
    path = tmp_path / "values.npy"
    np.save(path, stored)
    records = csv_rows("--values", path, "--format", format, "--prefixes")
    result = sumerr.compare(given, format=format, prefixes=True)
    assert [int(r["terms"]) for r in records] == [10, 100, 1000, 1234] == [len(given[:k]) for k in (10, 100, 1000, 1234)]
    assert len(result.rows) == len(records)
    for record, row in zip(records, result.rows):
        check_row(record, row)


def test_a_series_repr_is_the_command_lines_table(tmp_path):
    data = tmp_path / "a.dat"
    data.write_text("Alternating\n5 F\n")
    expected = run_compare(data, "--format", "binary16").replace(f"(data file {data})", "(no data file)", 1)
    assert repr(sumerr.series("alternating", 5, format="binary16")) == expected


@pytest.mark.parametrize("kind", ["list", "harmonic"])
def test_trials_are_the_command_lines(tmp_path, kind):
    """With trials, every trial's row is the command line's record of that
    trial, each method's statistics its summary records, and the repr its
    table."""
    if kind == "list":
        given, stored = random_list("binary16", 2000, seed=9)
        path = tmp_path / "values.npy"
        np.save(path, stored)
        args = ["--values", path, "--format", "binary16"]
        result = sumerr.compare(given, rounding="stochastic", trials=6)
        source = f"data file {path}"
    else:
        path = tmp_path / "h.dat"
        path.write_text("Armonic\n4 F\n")
        args = [path, "--format", "bfloat16"]
        result = sumerr.series("harmonic", 4, format="bfloat16", rounding="stochastic", trials=6)
        source = f"data file {path}"
    args += ["--rounding", "stochastic", "--trials", 6]
    records = csv_rows(*args)
    assert result.trials == 6 and len(result.trial_rows) == 6
    group = 6 + 4
    assert len(records) == group * len(result.rows)
    for k, row in enumerate(result.rows):
        block = records[k * group:(k + 1) * group]
        for t in range(6):
            assert block[t]["trial"] == str(t) and result.trial_rows[t][k].trial == t
            check_row(block[t], result.trial_rows[t][k])
        for i, name in enumerate(("mean", "sd", "min", "max")):
            assert block[6 + i]["trial"] == name
            for key in METHODS:
                s = row.methods[key].statistics
                for suffix, figure in (("_value", "value"), ("_ulps", "error_ulps"), ("_relative", "relative_error")):
                    assert same(number(block[6 + i][key + suffix]), s[figure][i]), (key, figure, name)
    table = run_compare(*args)
    if kind == "harmonic":
        table = table.replace(f"({source})", "(no data file)", 1)
    else:
        table = heading_for_memory(table, source)
    assert repr(result) == table
# The formats beyond numpy's: their values are Python floats, read into the
# format from an array of binary64 values once (a custom format's facts are
# the call's own); and the terms of one format summed in another.
NEW_FORMATS = ["e4m3", "e5m2", "tf32", "custom:11,-14,15", "custom:5,-6,7"]


@pytest.mark.parametrize("format", NEW_FORMATS)
@pytest.mark.parametrize("rounding", ["nearest", "up", "stochastic"])
def test_new_formats_in_modes(tmp_path, format, rounding):
    x = np.random.default_rng(11).standard_normal(300)
    path = tmp_path / "values.npy"
    np.save(path, x)
    # (one trial of a stochastic mode: a record per row; the trials' own
    # records are test_trials_are_the_command_lines')
    one = ["--trials", 1] if rounding == "stochastic" else []
    trials = 1 if rounding == "stochastic" else None
    records = csv_rows("--values", path, "--format", format, "--rounding", rounding, *one)
    result = sumerr.compare(x, format=format, rounding=rounding, trials=trials)
    assert result.format == format == records[0]["format"]
    check_row(records[0], result.rows[0])
    data = tmp_path / "series.dat"
    data.write_text("Alternating series\n4 F\n")
    records = csv_rows(data, "--format", format, "--rounding", rounding, *one)
    for record, row in zip(records, sumerr.series("alternating", 4, format=format, rounding=rounding, trials=trials).rows,
                           strict=True):
        check_row(record, row)


@pytest.mark.parametrize("terms,sums,rounding", [("bfloat16", "binary32", "nearest"),
                                                 ("binary16", "binary32", "toward-zero"),
                                                 ("e4m3", "custom:5,-9,8", "stochastic")])
def test_accumulate_in_modes(tmp_path, terms, sums, rounding):
    x = np.random.default_rng(12).standard_normal(500)
    path = tmp_path / "values.npy"
    np.save(path, x)
    trials = 1 if rounding == "stochastic" else None
    options = ["--format", terms, "--accumulate", sums, "--rounding", rounding] + (["--trials", 1] if trials else [])
    record = csv_rows("--values", path, *options)[0]
    result = sumerr.compare(x, format=terms, accumulate=sums, rounding=rounding, trials=trials)
    assert result.format == sums == record["format"] and record["terms_format"] == terms
    check_row(record, result.rows[0])
    data = tmp_path / "series.dat"
    data.write_text("Armonic series\n5 F\n")
    records = csv_rows(data, *options)
    for record, row in zip(records, sumerr.series("harmonic", 5, format=terms, accumulate=sums, rounding=rounding,
                                                  trials=trials).rows, strict=True):
        check_row(record, row)


def test_an_array_accumulated_is_held_to_its_own_format(tmp_path):
    """Without format, an array's own format is the terms' that accumulate
    is held against, as --format names it on the command line."""
    h = np.float16(np.random.default_rng(13).standard_normal(200))
    path = tmp_path / "values.npy"
    np.save(path, h)
    record = csv_rows("--values", path, "--format", "binary16", "--accumulate", "binary32")[0]
    check_row(record, sumerr.compare(h, accumulate="binary32").rows[0])
    with pytest.raises(ValueError) as raised:
        sumerr.compare(np.float64([1.5]), accumulate="binary32")
    assert str(raised.value).startswith("--accumulate binary32 does not hold every value of the terms' format binary64")


def test_custom_formats_keep_their_own_facts_side_by_side(tmp_path):
    """Each call's rows, figures and table are its own custom format's,
    whatever another call (on another thread, at once) chose since."""
    import concurrent.futures
    x = np.random.default_rng(14).standard_normal(2000)
    path = tmp_path / "values.npy"
    np.save(path, x)
    formats = ["custom:5,-6,7", "custom:11,-14,15", "custom:20,-60,60"]
    expected = {f: heading_for_memory(run_compare("--values", path, "--format", f), f"data file {path}") for f in formats}
    made = [(f, sumerr.compare(x, format=f)) for f in formats]
    for f, result in made:
        assert repr(result) == expected[f]
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        calls = [(f, pool.submit(sumerr.compare, x, format=f)) for f in formats * 4]
        for f, call in calls:
            assert repr(call.result()) == expected[f]

    # The trials' rows too, each trial's figures read within its call's scope.
    def trial_errors(result):
        return [[m.error_ulps for m in row.methods.values()] for rows in result.trial_rows for row in rows]

    def stochastic(f):
        return sumerr.compare(x, format=f, rounding="stochastic", trials=3)

    alone = {f: trial_errors(stochastic(f)) for f in formats}
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        calls = [(f, pool.submit(stochastic, f)) for f in formats * 3]
        for f, call in calls:
            assert trial_errors(call.result()) == alone[f]


def test_accumulated_trials_are_the_command_lines(tmp_path):
    """The trials of values of one format summed in another: every trial's
    record and the table."""
    x = np.random.default_rng(15).standard_normal(400)
    path = tmp_path / "values.npy"
    np.save(path, x)
    args = ["--values", path, "--format", "e4m3", "--accumulate", "custom:6,-9,8", "--rounding", "stochastic",
            "--trials", 3]
    records = csv_rows(*args)
    result = sumerr.compare(x, format="e4m3", accumulate="custom:6,-9,8", rounding="stochastic", trials=3)
    assert result.trials == 3 and len(records) == 3 + 4
    for t in range(3):
        assert records[t]["trial"] == str(t) and records[t]["terms_format"] == "e4m3"
        check_row(records[t], result.trial_rows[t][0])
    assert repr(result) == heading_for_memory(run_compare(*args), f"data file {path}")
