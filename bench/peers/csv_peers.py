#!/usr/bin/python3
"""Times pandas read_csv on the scale CSV tables, the peer of bench_csv_input.

Usage: csv_peers.py SCALE_DIR   (the folder written by tools/make_scale_inputs.py)
Prints the best of five runs per file, in milliseconds.
"""
import os
import sys
import time

import pandas as pd


def best_of(path, runs=5):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        frame = pd.read_csv(path)
        best = min(best, time.perf_counter() - start)
        del frame
    return best


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("NORVESSA_SCALE_DIR", ".")
    for name in ("scale_5000x400.csv", "scale_20000x125.csv"):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            print(f"pandas_read_csv/{name}: missing")
            continue
        print(f"pandas_read_csv/{name}: {best_of(path) * 1000:.1f} ms (pandas {pd.__version__})")


if __name__ == "__main__":
    main()
