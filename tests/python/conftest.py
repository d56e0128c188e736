"""What the module's tests share: the built programs and package, and a
runner of the command line.

The package is imported from the build tree (PYTHONPATH, set by ctest); the
command line's program is SUMERR_COMPARE, the one built beside it.
"""
import csv
import io
import os
import subprocess

import pytest


def compare_program():
    program = os.environ.get("SUMERR_COMPARE")
    if not program:
        pytest.fail("SUMERR_COMPARE names no program: run the tests through ctest")
    return program


def run_compare(*args, stdin=None):
    """Runs sumerr-compare with `args`; its standard output as text."""
    done = subprocess.run([compare_program(), *map(str, args)], input=stdin, capture_output=True, timeout=300)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    return done.stdout.decode()


def csv_rows(*args, stdin=None):
    """The records of `sumerr-compare ARGS --csv -`, each a dict by column."""
    text = run_compare(*args, "--csv", "-", stdin=stdin)
    return list(csv.DictReader(io.StringIO(text, newline="")))
