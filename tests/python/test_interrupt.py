"""Ctrl-C stops long work: a real SIGINT sent to a Python process in the
middle of a long call raises KeyboardInterrupt there, the work stops (the
process ends long before the work would have: its bound is a guard
against a hang, not a timing), and the module works again after it."""
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# Each case: the long call (a list of 10^8 binary16 values takes some
# twenty seconds on every method; the alternating series to 10^15 terms in
# binary32, a few), the call after it, what that one prints.
CASES = [
    ("np.full(10**8, 0.1, dtype=np.float16)", "sumerr.compare(values)",
     "sumerr.exact_sum(np.float16([0.5, 0.25]))", "3/4"),
    ("None", "sumerr.series('alternating', 15)",
     "sumerr.series('harmonic', 2).exact_sum", "1392476065/268435456"),
]

CHILD = """
import signal, sys
import numpy as np
import sumerr
# A process started in the background may inherit SIGINT ignored: take it
# as an interactive interpreter does.
signal.signal(signal.SIGINT, signal.default_int_handler)
values = {values}
print("start", flush=True)
try:
    {call}
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
print({after}, flush=True)
"""

# Far below what the long calls take without a stop (see above), far above
# what starting an interpreter and stopping takes.
GUARD_SECONDS = 12


@pytest.mark.parametrize("values,call,after,expected", CASES)
def test_control_c_stops_the_work(values, call, after, expected):
    code = CHILD.format(values=values, call=call, after=after)
    child = subprocess.Popen([sys.executable, "-c", textwrap.dedent(code)], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=os.environ)
    try:
        assert child.stdout.readline() == "start\n"
        # Into the work; a signal that came before it would stop it all the same.
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=GUARD_SECONDS)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 0, err
    assert out == f"interrupted\n{expected}\n"
