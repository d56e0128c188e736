"""How rounding error builds up in a floating-point sum, for numpy users.

The companion sumerr-compare as functions on arrays: every summation method
side by side against the exact sum, with the same numbers as the command
line (the same library computes them).

    >>> import numpy as np, sumerr
    >>> x = np.random.default_rng(1).standard_normal(10**6).astype(np.float32)
    >>> r = sumerr.compare(x)           # every method against the exact sum
    >>> r.exact_sum                     # a fractions.Fraction
    >>> r.methods["ordinary"].error_ulps
    >>> r                               # prints the command line's table

Inputs: numpy arrays of float16, float32 and float64 (summed in binary16,
binary32 and binary64 unless `format` names another format), bfloat16 as
uint16 bit patterns with format="bfloat16", and any sequence of numbers
(summed in binary32 unless `format` says otherwise, as the command line
reads a list). A contiguous array is used where it lies, never copied.
Long work runs with the interpreter's lock released and stops on Ctrl-C
with KeyboardInterrupt. A value, an option or a parameter the command line
refuses raises ValueError with the command line's words; an input of the
wrong kind, TypeError.
"""
import decimal
import fractions
import numbers
import operator

import numpy as np

from . import _core

__version__ = _core.__version__

__all__ = ["compare", "series", "exact_sum", "rounded_sum", "sum", "ill_conditioned",
           "Comparison", "Row", "Method", "Statistics", "IllConditioned", "__version__"]

# The unit of the exact sums: each is an integer count of 2^-1074, the
# smallest binary64 subnormal (every binary16, bfloat16, binary32 and binary64
# number is a whole count of it).
_EXACT_UNIT = fractions.Fraction(1, 2 ** -_core.exact_unit_exponent)

# The numpy scalar type of each format that numpy has; the others' values
# (bfloat16's) are Python floats, which hold them exactly.
_SCALAR = {"binary16": np.float16, "binary32": np.float32, "binary64": np.float64}

# The largest whole number binary64 holds exactly with all below it.
_EXACT_INTEGERS = 2 ** 53


# THE KEYWORD PARAMETERS ARE THE COMMAND LINE'S OPTIONS
#
# Each keyword parameter is handed to the companion's option of the same
# meaning, in the command line's words, and parsed by the command line's own
# parsing: its limits and its error messages are the command line's (an
# option the companion does not have is its "unknown option"). A parameter
# left at its default (None, False, or rounding="nearest", the mode of a run
# without --rounding) passes no option.

def _word(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    return value


def _whole(name, value):
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not bool")
    try:
        return str(operator.index(value))
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def _real(name, value):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    return repr(float(value)) if not isinstance(value, numbers.Integral) else str(int(value))


def _method_keys(name, value):
    if isinstance(value, str):
        return value
    try:
        keys = list(value)
    except TypeError:
        raise TypeError(f"{name} must be a str or a sequence of str, not {type(value).__name__}") from None
    for key in keys:
        if not isinstance(key, str):
            raise TypeError(f"{name} must hold str keys, not {type(key).__name__}")
    return ",".join(keys)


def _prefixes(name, value):
    # True: the rows at 10, 100, ... values and at the end; N: N evenly
    # spaced points.
    return None if value is True else _whole(name, value)


# keyword -> (option, how its value is written; None for a flag without one,
# default that passes nothing)
_OPTIONS = {
    "format": ("--format", _word, None),
    "rounding": ("--rounding", _word, "nearest"),
    "methods": ("--methods", _method_keys, None),
    "sumk": ("--sumk", _whole, None),
    "trials": ("--trials", _whole, None),
    "seed": ("--seed", _whole, None),
    "accumulate": ("--accumulate", _word, None),
    "prefixes": ("--prefixes", _prefixes, None),
    "decades": ("--decades", _whole, None),
    "until_it_stops": ("--until-it-stops", None, False),
    "n": ("--generate", _whole, None),
    "condition": ("--condition", _real, None),
    "confidence": ("--confidence", _real, None),
}


def _option_words(**parameters):
    """The command line's words for the keyword parameters given."""
    words = []
    for name, value in parameters.items():
        option, text_of, default = _OPTIONS[name]
        if value is None or (default is not None and value == default and type(value) is type(default)):
            continue
        if text_of is None:
            if value is not True:
                raise TypeError(f"{name} must be True or False, not {value!r}")
            words.append(option)
            continue
        text = text_of(name, value)
        if text is None:
            words.append(option)
        elif name == "prefixes":
            words.append(f"{option}={text}")  # its value is optional: joined to it
        else:
            words += [option, text]
    return words


# THE INPUTS

def _array_kind(a, format):
    """How the 1-D numpy array `a` is handed over: its stored type."""
    kind = a.dtype.kind
    if kind == "f" and a.dtype.itemsize in (2, 4, 8):
        return {2: "binary16", 4: "binary32", 8: "binary64"}[a.dtype.itemsize]
    if a.dtype == np.uint16:
        if format != "bfloat16":
            raise TypeError("a uint16 array is read as bfloat16 bit patterns, with format='bfloat16' only")
        return "bfloat16"
    if kind in "iub":
        return None  # whole numbers: read one by one
    raise TypeError(f"an array of {a.dtype} is not read: float16, float32 or float64 values, "
                    "or bfloat16 bit patterns as uint16 with format='bfloat16'")


def _items(values):
    """A sequence of numbers: (float64 array, None) where each is a binary64
    value or its nearest (a Fraction), else (None, list of floats and
    decimal texts: a whole number beyond binary64's, a Decimal); and whether
    every one is its binary64 value exactly."""
    if isinstance(values, (str, bytes)):
        raise TypeError(f"values must be numbers, not {type(values).__name__}")
    try:
        given = list(values)
    except TypeError:
        raise TypeError(f"values must be an array or a sequence of numbers, not {type(values).__name__}") from None
    items = []
    texts = False
    exact = True
    for i, x in enumerate(given):
        if isinstance(x, (float, np.floating)):
            items.append(float(x))
        elif isinstance(x, (numbers.Integral, np.integer)):
            x = int(x)
            if abs(x) <= _EXACT_INTEGERS:
                items.append(float(x))
            else:
                items.append(str(x))
                texts = True
        elif isinstance(x, decimal.Decimal):
            items.append(str(x))
            texts = True
        elif isinstance(x, numbers.Real):
            # A Fraction, or any other real: summed as its nearest binary64.
            items.append(float(x))
            exact = False
        else:
            raise TypeError(f"value {i + 1}: {type(x).__name__} is not a number")
    if texts:
        return None, items, False
    return np.array(items, dtype=np.float64), None, exact


def _as_array(values):
    """`values` as a 1-D numpy array when it is one (or a buffer of numbers),
    else None."""
    if isinstance(values, np.ndarray):
        a = values
    elif isinstance(values, memoryview):
        a = np.asarray(values)
    else:
        return None
    if a.ndim != 1:
        raise ValueError(f"values must be a 1-D array, not one of shape {a.shape}")
    return a


def _contiguous(a):
    """`a` itself where it is contiguous in the machine's byte order."""
    if not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    return np.ascontiguousarray(a)


def _compare_values(values, words, format, accumulate=None):
    a = _as_array(values)
    if a is not None:
        kind = _array_kind(a, format)
        if kind is not None:
            a = _contiguous(a)
            stored = a.view(np.uint16) if kind in ("binary16", "bfloat16") else a
            # With accumulate, the terms' format is named, the array's own
            # without format, so that the command line's parsing holds the
            # two formats against each other.
            own = ["--format=" + kind] if format is None and accumulate is not None else []
            return _core.compare_array(stored, kind, words + own + ["--values", "-"])
        values = a.tolist()
    # A sequence of numbers is summed in binary32 unless the format says
    # otherwise, as the command line reads a list of numbers.
    format_words = [] if format is not None else ["--format=binary32"]
    array, items, _ = _items(values)
    if array is not None:
        return _core.compare_array(array, "binary64", words + format_words + ["--values", "-"])
    return _core.compare_items(items, words + format_words + ["--values", "-"])


# THE RESULTS

def _scalar(value, format):
    if value is None:
        return None
    kind = _SCALAR.get(format)
    return kind(value) if kind is not None else float(value)


class Statistics(tuple):
    """A figure over the trials of a stochastic comparison: (mean, sd, min,
    max), floats; the mean is the exact mean rounded once, sd the sample
    standard deviation (over K - 1), as the command line's table and CSV
    show them."""

    __slots__ = ()

    def __new__(cls, mean, sd, min, max):
        return tuple.__new__(cls, (mean, sd, min, max))

    mean = property(lambda self: self[0], doc="the mean over the trials")
    sd = property(lambda self: self[1], doc="the sample standard deviation (divided by K - 1)")
    min = property(lambda self: self[2], doc="the least")
    max = property(lambda self: self[3], doc="the largest")

    def _asdict(self):
        return {"mean": self.mean, "sd": self.sd, "min": self.min, "max": self.max}

    def __repr__(self):
        return f"Statistics(mean={self.mean!r}, sd={self.sd!r}, min={self.min!r}, max={self.max!r})"


class Method:
    """One method's result: its value (a numpy scalar of the format where
    numpy has one), its error in ulps of the exact sum, its relative error
    and its a-priori bound in ulps (inf where the analysis bounds nothing).
    None throughout for a method not computed (a series' row past 10^9
    terms). With trials (a stochastic rounding), these are trial 0's, and
    `statistics` maps "value", "error_ulps" and "relative_error" to their
    Statistics over every trial (None without trials)."""

    __slots__ = ("key", "label", "value", "error_ulps", "relative_error", "bound_ulps", "statistics")

    def __init__(self, fields, format):
        self.key = fields["key"]
        self.label = fields["label"]
        self.value = _scalar(fields["value"], format)
        self.error_ulps = fields["ulps"]
        self.relative_error = fields["relative"]
        self.bound_ulps = fields["bound_ulps"]
        given = fields.get("statistics")
        self.statistics = None if given is None else {name: Statistics(*t) for name, t in given.items()}

    @property
    def computed(self):
        return self.value is not None

    def to_dict(self):
        return {"key": self.key, "label": self.label,
                "value": None if self.value is None else float(self.value),
                "error_ulps": self.error_ulps, "relative_error": self.relative_error,
                "bound_ulps": self.bound_ulps,
                "statistics": None if self.statistics is None else
                {name: s._asdict() for name, s in self.statistics.items()}}

    def __repr__(self):
        return (f"Method({self.key!r}, value={self.value!r}, error_ulps={self.error_ulps!r}, "
                f"relative_error={self.relative_error!r}, bound_ulps={self.bound_ulps!r})")


class Row:
    """The sums of a list, or of the first `terms` terms of a series, by
    every method. `exact_sum` is a fractions.Fraction: the exact sum of the
    terms (for a binary32 list with an infinity or a NaN, sumerr's sum, a
    float inf or nan; None where it is not formed, binary64's series past
    10^9 terms, whose errors are then against `series_value`)."""

    _FIGURES = ("terms", "trial", "series_value", "condition_number", "sum_of_magnitudes", "correction",
                "ordinary_last_change", "correction_last_change", "ordinary_absorbed",
                "ordinary_bound_ulps", "ordinary_running_bound_ulps", "pairwise_depth", "overflowed",
                "term_rounding_ulps", "term_rounding_relative", "term_rounding_bound_ulps")

    def __init__(self, fields, format):
        for name in self._FIGURES:
            setattr(self, name, fields[name])
        if fields["exact_known"]:
            self.exact_sum = fields["exact_numerator"] * _EXACT_UNIT
        elif fields["exact_formed"]:
            self.exact_sum = fields["exact_binary128"]
        else:
            self.exact_sum = None
        self.methods = {m["key"]: Method(m, format) for m in fields["methods"]}

    def to_dict(self):
        d = {name: getattr(self, name) for name in self._FIGURES}
        d["exact_sum"] = self.exact_sum
        d["methods"] = {key: m.to_dict() for key, m in self.methods.items()}
        return d

    def __repr__(self):
        return f"Row(terms={self.terms}, exact_sum={self.exact_sum!r})"


class Comparison:
    """Every method against the exact sum: `rows` (one for a list, one per
    decade for a series), and for the list (or a series' last decade) its
    `exact_sum`, `condition_number` and `methods`; `format` the format
    summed in; `notes` what the reading noted (values rounded to the
    format). In a stochastic rounding, `trials` comparisons (10 unless
    trials= says otherwise): `rows` are trial 0's, each method with its
    `statistics` over the trials, and `trial_rows[t]` are trial t's rows
    (empty for one trial). Its repr is the command line's table."""

    def __init__(self, made):
        self._made = made
        info = made.info()
        self.series = info["mode"]  # "list", "harmonic" or "alternating"
        self.format = info["format"]
        self.notes = list(info["notes"])
        self.rows = [Row(r, self.format) for r in made.rows()]
        self.trials = info["trials"]
        self.trial_rows = [[Row(r, self.format) for r in rows] for rows in made.trial_rows()]
        # A series' ordinary sum's stop (until_it_stops=True): the last term
        # that changes it and its value from then on; None where not asked
        # or where it never stops.
        self.stop = None
        if info["stop_asked"] and info["stops"]:
            self.stop = (info["stop_last_change"], _scalar(info["stop_value"], self.format))

    @property
    def exact_sum(self):
        return self.rows[-1].exact_sum

    @property
    def condition_number(self):
        return self.rows[-1].condition_number

    @property
    def methods(self):
        return self.rows[-1].methods

    def to_dict(self):
        return {"series": self.series, "format": self.format, "notes": list(self.notes),
                "rows": [r.to_dict() for r in self.rows], "trials": self.trials,
                "trial_rows": [[r.to_dict() for r in rows] for rows in self.trial_rows],
                "stop": None if self.stop is None else {"last_change": self.stop[0], "value": float(self.stop[1])}}

    def to_frame(self):
        """A pandas DataFrame, one line per row and method (pandas must be
        installed); with trials, trial 0's figures and each one's statistics
        over the trials (error_ulps_mean, ..._sd, ..._min, ..._max, and the
        same for relative_error)."""
        try:
            import pandas
        except ImportError:
            raise ImportError("to_frame needs pandas (python3-pandas); to_dict() needs nothing") from None
        records = []
        for row in self.rows:
            for m in row.methods.values():
                record = {"terms": row.terms, "method": m.key,
                          "value": None if m.value is None else float(m.value),
                          "error_ulps": m.error_ulps, "relative_error": m.relative_error,
                          "bound_ulps": m.bound_ulps, "exact_sum": row.exact_sum,
                          "condition_number": row.condition_number}
                for figure in ("error_ulps", "relative_error") if self.trial_rows else ():
                    for name, v in zip(("mean", "sd", "min", "max"),
                                       m.statistics[figure] if m.statistics else (None,) * 4):
                        record[f"{figure}_{name}"] = v
                records.append(record)
        return pandas.DataFrame.from_records(records)

    def __repr__(self):
        return self._made.table()


# THE FUNCTIONS

def compare(values, format=None, rounding="nearest", methods=None, trials=None, seed=None, accumulate=None,
            prefixes=None, confidence=None, sumk=None):
    """Every method on `values` against their exact sum, as
    `sumerr-compare --values FILE` compares them: a Comparison. `methods`
    (keys, or keys separated by commas, or "all") picks the methods the table
    shows, and sums those summed only when named (the orders of numpy, the
    lanes, the tree and FABsum; the ordinary sum by increasing or decreasing
    magnitude or permuted by `seed`, Priest's sum, iFastSum); `sumk` is
    SumK's K; `confidence` (say 0.99) adds the probabilistic bounds; with a
    stochastic `rounding`, `trials` (1 to 10000, 10 by default) repeats the
    comparison, each method's figures then with their statistics."""
    words = _option_words(format=format, rounding=rounding, methods=methods, trials=trials, seed=seed,
                          accumulate=accumulate, prefixes=prefixes, confidence=confidence, sumk=sumk)
    return Comparison(_compare_values(values, words, format, accumulate))


_SERIES = ("harmonic", "alternating")

# The roundings that draw, whose comparisons run trials (10 unless trials=
# says otherwise).
_STOCHASTIC = ("stochastic", "stochastic-equal")


def series(kind, decades, format=None, rounding="nearest", methods=None, trials=None, seed=None, accumulate=None,
           until_it_stops=False, confidence=None, sumk=None):
    """The harmonic (1/i) or the alternating (-1)^(i+1)/i series to 10^k
    terms for k = 1 .. decades (up to 15), as sumerr-compare shows a series'
    data file with --decades: a Comparison with a row per decade."""
    if kind not in _SERIES:
        raise ValueError(f"kind must be 'harmonic' or 'alternating', not {kind!r}")
    if decades is None:
        raise TypeError("decades must be an integer, not NoneType")
    words = _option_words(format=format, rounding=rounding, methods=methods, trials=trials, seed=seed,
                          accumulate=accumulate, decades=decades, until_it_stops=until_it_stops,
                          confidence=confidence, sumk=sumk)
    # The data file's place, never read: the series is the kind's.
    return Comparison(_core.series(kind == "alternating", words + [kind + ".dat"]))


def exact_sum(values, format=None):
    """The exact sum of `values` as a fractions.Fraction: of the numbers as
    they are (any float dtype; a sequence's ints, Decimals and Fractions
    exactly), or with `format` of their values rounded to it, as compare
    sums them. ValueError for an infinity or a NaN, which have no exact
    sum."""
    if format is not None:
        return compare(values, format=format).exact_sum
    a = _as_array(values)
    if a is not None:
        kind = _array_kind(a, format)
        if kind is not None:
            a = _contiguous(a)
            stored = a.view(np.uint16) if kind == "binary16" else a
            return _core.exact_sum_array(stored, kind) * _EXACT_UNIT
        values = a.tolist()
    array, _, exact = _items(values)
    if array is not None and exact:
        return _core.exact_sum_array(array, "binary64") * _EXACT_UNIT
    total = fractions.Fraction(0)
    for i, x in enumerate(values):
        if isinstance(x, float) and not np.isfinite(x):
            raise ValueError(f"value {i + 1}: {x!r} is no finite number: it has no exact sum")
        try:
            total += fractions.Fraction(x)
        except (ValueError, OverflowError):
            raise ValueError(f"value {i + 1}: {x} is no finite number: it has no exact sum") from None
    return total


def rounded_sum(values, format=None):
    """The exact sum of `values` in `format` rounded once to it (to nearest,
    ties to even): the correctly rounded sum, the companion's reference."""
    return compare(values, format=format).methods["rounded_exact"].value


def sum(values, method, format=None, rounding="nearest"):
    """One method's value on `values` (its key, as --methods takes it:
    ordinary, compensated, kahan, neumaier, pairwise, sumk3, binary64,
    rounded_exact, or one summed only when named: numpy, lanes:4, ...,
    priest, ifastsum); in a stochastic rounding, that of one comparison
    (trial 0 of the seed)."""
    if not isinstance(method, str):
        raise TypeError(f"method must be a str, not {type(method).__name__}")
    if "," in method:
        raise ValueError(f"sum takes one method key, not {method!r}")
    one = 1 if rounding in _STOCHASTIC else None
    return compare(values, format=format, rounding=rounding, methods=method, trials=one).methods[method].value


class IllConditioned(tuple):
    """What ill_conditioned gives: (values, exact_sum, condition, seed)."""

    __slots__ = ()

    def __new__(cls, values, exact, condition, seed):
        return tuple.__new__(cls, (values, exact, condition, seed))

    values = property(lambda self: self[0], doc="the values, a float32 array")
    exact_sum = property(lambda self: self[1], doc="their exact sum, a Fraction")
    condition = property(lambda self: self[2], doc="their condition number sum|x| / |sum x|")
    seed = property(lambda self: self[3], doc="the seed that makes them again")

    def __repr__(self):
        return (f"IllConditioned(values=<{len(self.values)} float32 values>, exact_sum={self.exact_sum!r}, "
                f"condition={self.condition!r}, seed={self.seed!r})")


def ill_conditioned(n, condition, seed=None):
    """n binary32 values whose condition number sum|x| / |sum x| is
    `condition` within a factor of 10 where binary32 allows it, as
    `sumerr-compare --generate N --condition C --seed S` writes them (a
    random seed without one; the result names it)."""
    words = _option_words(n=n, condition=condition, seed=seed)
    values, reached, used = _core.ill_conditioned(words + ["new-list.dat"])
    return IllConditioned(values, exact_sum(values), reached, used)
