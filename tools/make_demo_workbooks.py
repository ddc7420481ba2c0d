#!/usr/bin/python3
"""Writes the two demonstration workbooks of Norvessa Preview and a CSV twin of the first.

  resources/demo-data/DEMO_1.xlsx          rock and mineral scans ("Demo 1 — Natural Systems")
  resources/demo-data/DEMO_2.xlsx          water source scans ("Demo 2 — Water")
  tests/fixtures/demo_1_twin.csv           the same table as DEMO_1.xlsx, values as repr() floats

The spectra are synthetic absorbance scans on a MicroNIR-like grid (908-1676 nm, 125 points):
a continuum per material plus Gaussian bands where water and hydroxyl absorb (second overtone
near 970 nm, combination near 1190 nm, first overtone 1400-1550 nm), with the band shapes
differing by group. Every scan adds its own baseline offset, multiplicative scatter and noise,
which SNV and standardisation remove. Fixed seed and fixed workbook and archive timestamps, so
running it again writes the same bytes.

Run from the repository root:  python3 tools/make_demo_workbooks.py
"""
import csv
import datetime
import io
import os
import zipfile

import numpy as np
from openpyxl import Workbook

SEED = 20261220
STAMP = datetime.datetime(2026, 1, 15, 9, 0, 0)
WAVELENGTHS = np.linspace(908, 1676, 125)


def stored(value):
    """The float as the workbook keeps it: openpyxl writes numbers with 16 significant digits,
    so values are moved to a double that those digits read back exactly, and the CSV twin
    (repr) and the workbook hold the same doubles."""
    value = float(value)
    while float("%.16g" % value) != value:
        value = float("%.16g" % value)
    return value


def band(center, width, height):
    return height * np.exp(-0.5 * ((WAVELENGTHS - center) / width) ** 2)


def continuum(level, slope):
    # Absorbance falling or rising gently across the grid.
    return level + slope * (WAVELENGTHS - 908.0) / 768.0


# Rocks and minerals: (group, separator, repeats, site, base spectrum). Band widths stay at
# 10 nm or more, about what a MicroNIR resolves.
def minerals():
    water = lambda s: (band(970, 22, 0.05 * s) + band(1190, 30, 0.08 * s)
                       + band(1455, 38, 0.30 * s))
    return [
        ("Basalt", "-", 4, "Reykjanes",
         continuum(0.95, -0.10) + band(1020, 110, 0.12) + water(0.15)),
        ("Granite", "-", 4, "Dartmoor",
         continuum(0.42, -0.04) + band(1412, 12, 0.02) + water(0.12)),
        ("Quartz", "_", 3, "Arkansas",
         continuum(0.18, -0.02) + water(0.02)),
        ("Calcite", "_", 4, "Chihuahua",
         continuum(0.22, 0.03) + water(0.03)),
        ("Gypsum", "_", 5, "Naica",
         continuum(0.30, 0.02) + band(1445, 14, 0.42) + band(1490, 15, 0.50)
         + band(1535, 16, 0.38) + band(1205, 18, 0.16) + band(1000, 20, 0.09)),
        ("Kaolinite", "-", 4, "Cornwall",
         continuum(0.28, 0.01) + band(1395, 10, 0.20) + band(1414, 11, 0.28) + water(0.20)),
        ("Montmorillonite", "-", 4, "Wyoming",
         continuum(0.35, 0.02) + band(1412, 12, 0.20) + band(1460, 30, 0.40)
         + band(1160, 30, 0.07) + band(975, 25, 0.05)),
        ("Opal", "-", 3, "Coober Pedy",
         continuum(0.32, 0.04) + band(1415, 20, 0.25) + band(1465, 35, 0.35)
         + band(1190, 30, 0.12) + band(965, 25, 0.07)),
        ("Serpentine", "_", 4, "Troodos",
         continuum(0.50, -0.05) + band(1390, 11, 0.26) + water(0.18)),
        ("Talc", "_", 3, "Luzenac",
         continuum(0.25, 0.00) + band(1392, 10, 0.24) + water(0.05)),
        ("Limestone", "-", 5, "Portland",
         continuum(0.34, 0.05) + water(0.25)),
        ("Sandstone", "-", 4, "Navajo",
         continuum(0.38, -0.03) + band(1414, 12, 0.06) + water(0.22)),
        ("Obsidian", "-", 3, "Lipari",
         continuum(1.05, -0.02) + band(1410, 25, 0.05) + water(0.06)),
    ]


# Water sources: the first overtone as water species bands (free, one to four hydrogen
# bonds) whose balance shifts with solutes and temperature.
SPECIES = [(1412, 16), (1440, 16), (1452, 16), (1462, 16), (1476, 16), (1488, 16), (1512, 18)]


def water_spectrum(weights, temperature):
    shift = -0.3 * (temperature - 22.0)  # warmer water shifts the band to shorter wavelengths
    first = sum(w * np.exp(-0.5 * ((WAVELENGTHS - (c + shift)) / s) ** 2)
                for w, (c, s) in zip(weights, SPECIES))
    return (0.12 + 0.02 * (WAVELENGTHS - 908.0) / 768.0 + band(970, 24, 0.11)
            + band(1190, 32, 0.22) + first)


def waters():
    base = np.array([0.30, 0.42, 0.50, 0.52, 0.48, 0.40, 0.28])
    tweak = lambda *d: base + 0.01 * np.array(d)
    return [
        ("Tap", "-", 4, "Municipal main", tweak(0, 0, 0, 0, 0, 0, 0), 21.5),
        ("Distilled", "-", 4, "Laboratory still", tweak(3, 2, 1, 0, -1, -2, -2), 22.0),
        ("Deionised", "-", 3, "Laboratory cartridge", tweak(3, 1, 1, 0, -1, -1, -2), 22.0),
        ("Sea", "_", 5, "North Sea", tweak(-3, -2, 0, 2, 3, 3, 4), 14.0),
        ("Mineral", "_", 4, "Bottled, still", tweak(-1, -1, 0, 1, 1, 2, 2), 20.0),
        ("Sparkling", "_", 3, "Bottled, carbonated", tweak(-1, 0, 0, 1, 2, 1, 1), 8.0),
        ("River", "-", 4, "Rhine at Basel", tweak(1, 0, 0, 0, 0, -1, 0), 12.5),
        ("Rain", "-", 4, "Roof collector", tweak(2, 2, 1, 0, -1, -1, -1), 16.0),
        ("Spring", "-", 3, "Mountain spring", tweak(0, -1, 0, 1, 1, 1, 1), 9.0),
        ("Well", "_", 4, "Farm well", tweak(-1, -1, 0, 1, 1, 1, 2), 11.0),
        ("Lake", "_", 4, "Lake Geneva", tweak(1, 0, 0, 0, 0, 0, -1), 18.0),
        ("Snowmelt", "-", 3, "Alpine snowfield", tweak(2, 1, 1, 0, 0, -1, -2), 2.0),
    ]


def scans(rng, base, repeats, temperature=None):
    out = []
    for _ in range(repeats):
        offset = rng.normal(0.0, 0.04)
        scatter = rng.normal(1.0, 0.07)
        tilt = rng.normal(0.0, 0.01) * (WAVELENGTHS - 1292.0) / 384.0
        noise = rng.normal(0.0, 0.0015, WAVELENGTHS.size)
        out.append(offset + tilt + scatter * base + noise)
    return out


def demo_1_table(rng):
    rows = []
    for group, sep, repeats, site, base in minerals():
        for i, spectrum in enumerate(scans(rng, base, repeats), start=1):
            temperature = round(float(rng.normal(21.0, 0.6)), 1)
            rows.append([f"{group}{sep}{i}"] + [stored(v) for v in spectrum] + [site, temperature])
    return rows


def demo_2_table(rng):
    rows = []
    for group, sep, repeats, site, weights, temperature in waters():
        for i in range(1, repeats + 1):
            t = round(temperature + float(rng.normal(0.0, 0.3)), 1)
            spectrum = scans(rng, water_spectrum(weights, t), 1)[0]
            rows.append([f"{group}{sep}{i}"] + [stored(v) for v in spectrum] + [site, t])
    return rows


HEADER = ["Sample"] + [stored(x) for x in WAVELENGTHS] + ["Site", "Temperature"]


def fixed_zip(data):
    """The same archive with every entry stamped at one fixed time, in a fixed order."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for name in source.namelist():
            info = zipfile.ZipInfo(name, date_time=STAMP.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o600 << 16
            target.writestr(info, source.read(name))
    return out.getvalue()


def write_workbook(path, title, about, rows):
    wb = Workbook()
    ws = wb.active
    ws.title = "Spectra"
    ws.append(HEADER)
    for row in rows:
        ws.append(row)
    ws.column_dimensions["A"].width = 20
    notes = wb.create_sheet("About")
    for line in about:
        notes.append([line])
    wb.active = 0
    wb.properties.creator = "Norvessa"
    wb.properties.title = title
    wb.properties.created = STAMP
    wb.properties.modified = STAMP
    buffer = io.BytesIO()
    wb.save(buffer)
    with open(path, "wb") as f:
        f.write(fixed_zip(buffer.getvalue()))


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow([repr(v) if isinstance(v, float) else v for v in HEADER])
        for row in rows:
            w.writerow([repr(v) if isinstance(v, float) else v for v in row])


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    demo_dir = os.path.join(root, "resources", "demo-data")
    os.makedirs(demo_dir, exist_ok=True)
    rng = np.random.default_rng(SEED)
    demo_1 = demo_1_table(rng)
    demo_2 = demo_2_table(rng)
    synthetic = "Synthetic absorbance spectra written by tools/make_demo_workbooks.py."
    write_workbook(os.path.join(demo_dir, "DEMO_1.xlsx"), "Demo 1 — Natural Systems",
                   ["Demo 1 — Natural Systems: rock and mineral scans.", synthetic,
                    "Grid: 908 to 1676 nm, 125 points. Temperature in degrees Celsius."], demo_1)
    write_workbook(os.path.join(demo_dir, "DEMO_2.xlsx"), "Demo 2 — Water",
                   ["Demo 2 — Water: water source scans.", synthetic,
                    "Grid: 908 to 1676 nm, 125 points. Temperature in degrees Celsius."], demo_2)
    write_csv(os.path.join(root, "tests", "fixtures", "demo_1_twin.csv"), demo_1)


if __name__ == "__main__":
    main()
