"""Executes the example notebook (ctest's python_notebook test) with
jupyter nbconvert into OUTPUT_DIR; exits 77, a skip for ctest, where
jupyter's nbconvert or matplotlib is not installed."""
import shutil
import subprocess
import sys

missing = [name for name in ("nbconvert", "matplotlib", "ipykernel") if __import__("importlib").util.find_spec(name) is None]
if shutil.which("jupyter") is None or missing:
    print("skipped: jupyter nbconvert, matplotlib or ipykernel is not installed "
          "(apt-get install jupyter-nbconvert python3-nbconvert python3-matplotlib python3-ipykernel)")
    sys.exit(77)
notebook, output_dir = sys.argv[1], sys.argv[2]
sys.exit(subprocess.run(["jupyter", "nbconvert", "--to", "notebook", "--execute", notebook,
                         "--output-dir", output_dir]).returncode)
