#!/usr/bin/env python3
"""Writes a data-list file of N random binary32 values (default 10^7, about
145 MB) for timing sumerr end to end: the control record, the count and the
trace flag, then eight values per line in forms a user would type."""
import random
import struct
import sys


def main() -> None:
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000_000
    rng = random.Random(20261214)
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write(f"Data list of {count} random values for timing\n{count} F\n")
        line = []
        for _ in range(count):
            # A binary32 value between 1e-6 and 1e6 in magnitude, printed with
            # 8 significant digits, as a user would type it (not always enough
            # to read back as the same binary32 value: that takes 9).
            v = struct.unpack("f", struct.pack("f", rng.uniform(1.0, 10.0) * 10.0 ** rng.randint(-6, 5)))[0]
            if rng.random() < 0.5:
                v = -v
            line.append(f"{v:.7E}")
            if len(line) == 8:
                out.write(" ".join(line) + "\n")
                line = []
        if line:
            out.write(" ".join(line) + "\n")


if __name__ == "__main__":
    main()
