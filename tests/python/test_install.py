"""The package as installed: `cmake --install` into a temporary prefix puts
it into that prefix's site-packages of /usr/bin/python3, with its version,
and it imports from there alone (a fresh interpreter, PYTHONPATH the site
folder, run outside the source and build trees)."""
import os
import pathlib
import subprocess
import sys

import pytest

import sumerr


def test_installed_into_a_prefix(tmp_path):
    build = os.environ.get("SUMERR_BUILD_DIR")
    if not build:
        pytest.fail("SUMERR_BUILD_DIR names no build folder: run the tests through ctest")
    prefix = tmp_path / "prefix"
    done = subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    version = f"{sys.version_info.major}.{sys.version_info.minor}"
    site = prefix / "lib" / f"python{version}" / "site-packages"
    installed = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file())
    assert installed == [f"sumerr-{sumerr.__version__}.dist-info/INSTALLER",
                         f"sumerr-{sumerr.__version__}.dist-info/METADATA",
                         "sumerr/__init__.py",
                         next(p for p in installed if p.startswith("sumerr/_core."))]
    code = ("import importlib.metadata, sumerr; print(sumerr.__version__, importlib.metadata.version('sumerr'), "
            "sumerr.exact_sum([0.5, 0.25]), sumerr.__file__)")
    env = {"PATH": os.environ.get("PATH", "/usr/bin"), "PYTHONPATH": str(site)}
    ran = subprocess.run(["/usr/bin/python3", "-c", code], capture_output=True, text=True, env=env, cwd=tmp_path)
    assert ran.returncode == 0, ran.stderr
    shown_version, metadata_version, total, where = ran.stdout.split()
    assert (shown_version, metadata_version, total) == (sumerr.__version__, sumerr.__version__, "3/4")
    assert pathlib.Path(where).is_relative_to(site)
