"""Runs the module's pytest suite (ctest's python_module test); exits 77, a
skip for ctest, where the distribution's pytest is not installed."""
import sys

try:
    import pytest
except ImportError:
    print("skipped: pytest is not installed for this interpreter (apt-get install python3-pytest)")
    sys.exit(77)

sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", *sys.argv[1:]]))
