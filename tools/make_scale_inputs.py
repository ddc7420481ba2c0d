#!/usr/bin/env python3
"""Writes the scale inputs of the benchmarks into a folder (fixed seed, so runs compare):

  scale_5000x400.csv / scale_5000x400.xlsx   5,000 scans x 400 wavelengths, same table
  scale_20000x125.csv                        20,000 scans x 125 wavelengths
  scale_50000x400.csv / scale_50000x400.xlsx  with --large: 50,000 scans x 400 wavelengths
                                             (about 400 MB and 250 MB; a few minutes)

Sample names carry repeat suffixes (groups of five), the grid covers 900-1700 nm.
"""
import csv
import os
import sys

import numpy as np


def table(rows, columns, seed):
    rng = np.random.default_rng(seed)
    wl = np.linspace(900.0, 1700.0, columns)
    base = np.exp(-((wl - 1450.0) / 60.0) ** 2) + 0.4 * np.exp(-((wl - 1190.0) / 50.0) ** 2)
    offset = rng.normal(0.0, 0.05, (rows, 1))
    scale = rng.normal(1.0, 0.08, (rows, 1))
    values = offset + scale * base[None, :] + rng.normal(0.0, 0.002, (rows, columns))
    names = [f"Group{i // 5 + 1}-{i % 5 + 1}" for i in range(rows)]
    return wl, names, values


def write_csv(path, wl, names, values):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["Sample"] + [repr(float(x)) for x in wl])
        for name, row in zip(names, values):
            w.writerow([name] + [repr(float(v)) for v in row])


def write_xlsx(path, wl, names, values):
    from openpyxl import Workbook

    wb = Workbook(write_only=True)
    ws = wb.create_sheet("Spectra")
    ws.append(["Sample"] + [float(x) for x in wl])
    for name, row in zip(names, values):
        ws.append([name] + [float(v) for v in row])
    wb.save(path)


def main():
    paths = [a for a in sys.argv[1:] if not a.startswith("--")]
    out = paths[0] if paths else "."
    os.makedirs(out, exist_ok=True)
    wl, names, values = table(5000, 400, 20261220)
    write_csv(os.path.join(out, "scale_5000x400.csv"), wl, names, values)
    if "--no-xlsx" not in sys.argv:
        write_xlsx(os.path.join(out, "scale_5000x400.xlsx"), wl, names, values)
    wl, names, values = table(20000, 125, 125)
    write_csv(os.path.join(out, "scale_20000x125.csv"), wl, names, values)
    if "--large" in sys.argv:
        wl, names, values = table(50000, 400, 50000)
        write_csv(os.path.join(out, "scale_50000x400.csv"), wl, names, values)
        if "--no-xlsx" not in sys.argv:
            write_xlsx(os.path.join(out, "scale_50000x400.xlsx"), wl, names, values)


if __name__ == "__main__":
    main()
