"""Prints the folder of the installing interpreter's packages under PREFIX.

The folder on this interpreter's own path in PREFIX's lib (its site
or dist-packages, the user's site among them), so that the package installed
there is found without PYTHONPATH; else the platlib folder the interpreter's
scheme for a prefix gives.
"""
import os
import site
import sys
import sysconfig


def main():
    prefix = os.path.abspath(sys.argv[1])
    candidates = list(site.getsitepackages())
    if site.ENABLE_USER_SITE is not False:
        candidates.append(site.getusersitepackages())
    for folder in candidates:
        # Directly in the prefix's own lib/ (so /usr/local/lib is not /usr's).
        relative = os.path.relpath(os.path.abspath(folder), prefix).split(os.sep)
        if os.path.basename(folder) in ("site-packages", "dist-packages") and relative[0] in ("lib", "lib64"):
            print(folder)
            return
    scheme = "posix_prefix" if "posix_prefix" in sysconfig.get_scheme_names() else None
    print(sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix}))


main()
