#!/usr/bin/env python3
"""Runs two builds' norvessa-aquagram over one matrix of inputs and options and compares their
standard output, standard error, exit status and every file written, byte for byte (XLSX part by
part), to show that a change altered no output:

  /usr/bin/python3 tools/compare_batch_runs.py OLD/build/bin/norvessa-aquagram \\
      build/bin/norvessa-aquagram [WORK]

Inputs: the fixtures, the demonstration workbooks and tables written here (fixed seed) with
names that sort and fold awkwardly, duplicates, gaps, one-scan groups, quotes, tabs and line
feeds, a series folder, recipes and broken files. Each difference is printed; the exit status
is 1 when there is any. Pictures differ wherever the chart's drawing changed: judge them by eye.
"""
import csv, json, os, shutil, subprocess, sys, tempfile, zipfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import openpyxl


def write_inputs(out, repo):
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(20270104)
    with open(os.path.join(repo, "tests/fixtures/analysis/workbook_twin.csv"), newline="") as f:
        header = next(csv.reader(f))
    wl = [float(x) for x in header[1:]]

    TRICKY = [
        "apple", "Apple", "APPLE", "Äpple", "apple2", "apple10", "apple1",
        "Straße", "STRASSE", "strasse", "STRAẞE", "Strasse2",
        "ﬁle", "file", "FILE", "ﬃx", "ffix",
        "İstanbul", "istanbul", "ISTANBUL", "ıstanbul",
        "ΣΊΣΥΦΟΣ", "σίσυφος", "σίσυφοσ", "σίσυφος",
        "école", "Ecole", "ecole", "e\u0301cole", "Édith", "edith",
        "Sample10", "Sample2", "Sample1", "sample02",
        "Ａpple", "ａpple", "Ｚebra", "zebra", "１２３", "123",
        "𐐀lpha", "𐐨lpha", "😀smile", "\ufffdrepl", "\uff5ehigh", "𝐀bold",
        "LongPrefix_Alpha", "LongPrefix_alpha", "LONGPREFIX_Beta", "longprefix",
        "longprefi", "LongPrefixA", "LongPrefix_Alph", "LongPrefix_Alpha ",
        "ßßßßßßßßa", "ssssssssssssssssb", "ssssssssssssssssa", "SSSSSSSSa",
        "𐐀𐐀𐐀𐐀𐐀𐐀𐐀𐐀a", "𐐨𐐨𐐨𐐨𐐨𐐨𐐨𐐨b", "𐐨𐐨𐐨𐐨𐐨𐐨𐐨𐐨A",
        "ﬃﬃﬃb", "ffiffiffia", "ǅemal", "ǆemal", "Ǆemal", "\u212aelvin", "kelvin",
        "Ꭰcherokee", "ꭰcherokee", "ᏸx", "Ᏸx",
        "Soil A", "say \"hi\"", "comma,name", "semi;colon", "tab\tname",
        "Zürich", "zurich", "Zurich", "ZÜRICH",
        "a", "A", "b", "B", "_", "-", "0", "Ω", "ω", "Ω",
    ]

    rows = []
    def add(name, n=1):
        base = rng.uniform(0.2, 1.2)
        for _ in range(n):
            rows.append((name, base + 0.1 * np.sin(np.array(wl) / rng.uniform(40, 90)) + rng.normal(0, 0.01, len(wl))))

    for i, g in enumerate(TRICKY):
        k = 1 + i % 4
        for r in range(1, k + 1):
            add(f"{g}-{r}")
    # duplicates, missing repeat numbers, one-scan groups, blanks, full-width digit suffix
    add("Dup-1"); add("Dup-1"); add("Dup-01"); add("Dup-2")
    add("Gap-1"); add("Gap-2"); add("Gap-5")
    add("Solo")
    add("Water"); add("Water")
    add(""); add("   ")
    add("Sample-1")
    add("Ｘ-１"); add("Ｘ-２")
    add("A_1_2"); add("A_1_3")
    add("Stone 1 _2"); add("Stone 1_3"); add("Stone1"); add("Stone1-2")
    add("Lot_20240315"); add("Lot_1")

    def write_csv(path, rows):
        with open(path, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f)
            w.writerow(["Sample"] + [repr(x) for x in wl])
            for name, vals in rows:
                w.writerow([name] + [repr(float(v)) for v in vals])

    def write_xlsx(path, rows):
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.append(["Sample"] + wl)
        for name, vals in rows:
            ws.append([name] + [float(v) for v in vals])
        wb.save(path)

    write_csv(os.path.join(out, "tricky.csv"), rows)
    write_xlsx(os.path.join(out, "tricky.xlsx"), rows)
    # names with a line feed (quoted in CSV): a group of their own, never a repeat suffix
    nl = [("line\nbreak-1", rows[0][1]), ("line\nbreak-2", rows[1][1]), ("plain-1", rows[2][1]), ("plain-2", rows[3][1]), ("cr\r\nlf-1", rows[4][1])]
    write_csv(os.path.join(out, "newlines.csv"), nl)
    # many groups: 3000 groups, mixed sizes, tricky stems
    many = []
    for i in range(3000):
        stem = TRICKY[i % len(TRICKY)] + f" {i // len(TRICKY)}"
        for r in range(1, 1 + (i % 3) + 1):
            many.append((f"{stem}-{r}", rows[(i + r) % len(rows)][1]))
    write_csv(os.path.join(out, "many.csv"), many)
    # all one-scan groups
    write_csv(os.path.join(out, "onescan.csv"), [(f"g{i}", rows[i][1]) for i in range(40)])
    # a single group
    write_csv(os.path.join(out, "single.csv"), [(f"Only-{i}", rows[i][1]) for i in range(1, 4)])
    # a series folder: copies of the fixture series under names that sort tricky in natural order
    src = os.path.join(repo, "tests/fixtures/analysis/Run 7")
    sams = sorted(x for x in os.listdir(src) if x.endswith(".sam"))
    dst = os.path.join(out, "series")
    os.makedirs(dst, exist_ok=True)
    names = ["s10.sam", "s2.sam", "S1.sam", "s01.sam", "ß-1.sam", "ａ.sam", "x 9.sam", "x 10.sam", "LongPrefix_Alpha.sam", "LongPrefix_alpha.sam", "z.SAM"]
    for n, s in zip(names, sams):
        shutil.copy(os.path.join(src, s), os.path.join(dst, n))
    shutil.copy(os.path.join(src, "white.ref"), os.path.join(dst, "white.ref"))
    # recipes
    recipes = {
        "recipe_snv_only.json": {"approved": True, "version": "t-snv", "transforms": ["snv_full_range"], "per_transform": [{}]},
        "recipe_std_only.json": {"approved": True, "version": "t-std", "transforms": ["standardize_columns"], "per_transform": [{}]},
        "recipe_reversed.json": {"approved": True, "version": "t-rev", "transforms": ["standardize_columns", "snv_full_range"], "per_transform": [{}, {}]},
        "recipe_empty.json": {"approved": True, "version": "t-empty", "transforms": [], "per_transform": []},
        "recipe_unapproved.json": {"approved": False, "version": "t-no", "transforms": ["snv_full_range"], "per_transform": [{}]},
        "recipe_unknown.json": {"approved": True, "version": "t-unk", "transforms": ["smooth"], "per_transform": [{}]},
        "recipe_mismatch.json": {"approved": True, "version": "t-mm", "transforms": ["snv_full_range"], "per_transform": []},
    }
    for n, r in recipes.items():
        with open(os.path.join(out, n), "w") as f:
            json.dump(r, f)
    with open(os.path.join(out, "recipe_broken.json"), "w") as f:
        f.write("{not json")
    with open(os.path.join(out, "garbage.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04 not really a zip")
    with open(os.path.join(out, "empty.csv"), "w") as f:
        pass
    with open(os.path.join(out, "bad_number.csv"), "w") as f:
        f.write("Sample,1300,1400,1500\nA-1,0.5,x,0.7\n")

    # a second table for carried names: half the first's groups, in another order, and new ones
    second = [(n, v) for n, v in reversed(rows[::2])]
    for extra in ["New-1", "new-1", "STRASSE-7", "straße-1", "Apple-9", "ａpple-1"]:
        second.append((extra, rows[0][1]))
    write_csv(os.path.join(out, "tricky2.csv"), second)
    os.makedirs(os.path.join(out, "dir.csv"), exist_ok=True)
    shutil.copy(os.path.join(repo, "tests/fixtures/fuzz/xlsx_bytes_fuzzer/long_shared_name"), os.path.join(out, "long_shared_name.xlsx"))
    shutil.copy(os.path.join(repo, "tests/fixtures/fuzz/xlsx_sheet_fuzzer/row_left_open"), os.path.join(out, "row_left_open.xlsx"))
    with open(os.path.join(out, "header_only.csv"), "w") as f:
        f.write("Sample,1300,1400\n")


if len(sys.argv) < 3:
    sys.exit(__doc__)
OLD, NEW = (os.path.abspath(p) for p in sys.argv[1:3])
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="compare-batch-")
IN = os.path.join(WORK, "inputs")
shutil.rmtree(IN, ignore_errors=True)
write_inputs(IN, REPO)

FX = os.path.join(REPO, "tests/fixtures")
RUN7 = os.path.join(FX, "analysis/Run 7")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", TZ="UTC")

def groups_of(inp):
    p = subprocess.run([NEW, "--list-groups"] + inp, capture_output=True, env=env)
    out = []
    for line in p.stdout.decode("utf-8", "replace").split("\n"):
        if "\t" in line and not line.startswith("Repeat"):
            out.append(line.rsplit("\t", 1)[0])
    return out

inputs = {
    "demo1": [os.path.join(REPO, "resources/demo-data/DEMO_1.xlsx")],
    "demo2": [os.path.join(REPO, "resources/demo-data/DEMO_2.xlsx")],
    "demo1_twin": [os.path.join(FX, "demo_1_twin.csv")],
    "wb_twin_xlsx": [os.path.join(FX, "analysis/workbook_twin.xlsx")],
    "wb_twin_csv": [os.path.join(FX, "analysis/workbook_twin.csv")],
    "libreoffice": [os.path.join(FX, "xlsx/libreoffice.xlsx")],
    "openpyxl1": [os.path.join(FX, "xlsx/openpyxl_first_sheet_active.xlsx")],
    "openpyxl2": [os.path.join(FX, "xlsx/openpyxl_second_sheet_active.xlsx")],
    "run7": [RUN7],
    "run7_one": [os.path.join(RUN7, "Basalt-1.sam")],
    "run7_some": [os.path.join(RUN7, n) for n in ["Milk-10.sam", "Basalt-2.sam", "Milk-2.sam", "Basalt-1.sam", "Milk-1.sam"]],
    "tricky_csv": [os.path.join(IN, "tricky.csv")],
    "tricky_xlsx": [os.path.join(IN, "tricky.xlsx")],
    "newlines": [os.path.join(IN, "newlines.csv")],
    "many": [os.path.join(IN, "many.csv")],
    "onescan": [os.path.join(IN, "onescan.csv")],
    "single": [os.path.join(IN, "single.csv")],
    "series": [os.path.join(IN, "series")],
    "long_shared": [os.path.join(IN, "long_shared_name.xlsx")],
    "tricky2": [os.path.join(IN, "tricky2.csv")],
}

cases = []  # (id, args)
def add(cid, args):
    cases.append((cid, args))

BASE = [
    ("default", []),
    ("list", ["--list-groups"]),
    ("r_full", ["-r", "full"]), ("r_comb", ["-r", "combination"]), ("r_fo", ["--snv-range=first_overtone"]),
    ("o_csv", ["-o", "out.csv"]), ("o_xlsx", ["-o", "out.xlsx"]), ("o_json", ["-o", "out.json"]),
    ("o_all_full", ["-r", "full", "-o", "a.csv", "-o", "a.xlsx", "-o", "a.json"]),
    ("o_all_comb", ["-r", "combination", "-o", "a.csv", "-o", "a.xlsx", "-o", "a.json"]),
    ("pics", ["-o", "p.png", "-o", "p.jpg"]),
    ("pics_size", ["--size", "640x480", "-o", "p.png", "--intervals", "--replicates", "100"]),
    ("iv_default", ["--intervals", "-o", "i.json", "-o", "i.csv", "-o", "i.xlsx"]),
    ("iv_opts", ["--intervals", "--seed", "7", "--replicates", "250", "--level", "90", "-o", "i.json", "-o", "i.xlsx"]),
    ("iv_opts2", ["--intervals", "--seed=18446744073709551615", "--replicates=100", "--level=99.9", "-r", "full", "-o", "i.csv", "-o", "i.json"]),
    ("iv_spectra", ["--intervals", "--replicates", "120", "--spectra", "s.csv", "-o", "i.json"]),
]
for st in ["raw", "snv", "prepared"]:
    BASE.append((f"spectra_{st}", ["--spectra", "s.csv", "--spectra-stage", st]))
    BASE.append((f"scans_{st}", ["--spectra-scans", "c.csv", "--spectra-stage", st, "-r", "combination"]))
BASE.append(("spectra_both", ["--spectra", "s.csv", "--spectra-scans", "c.csv", "-o", "o.csv"]))
for r in ["snv_only", "std_only", "reversed", "empty", "unapproved", "unknown", "mismatch", "broken"]:
    BASE.append((f"recipe_{r}", ["--recipe", os.path.join(IN, f"recipe_{r}.json"), "-o", "r.json", "-o", "r.csv"]))

heavy = {"many", "long_shared"}
for name, inp in inputs.items():
    gs = groups_of(inp)
    base = BASE if name not in heavy else [b for b in BASE if b[0] in
        ("default", "list", "o_all_full", "iv_default", "spectra_snv", "scans_raw", "recipe_reversed", "pics")]
    for cid, opts in base:
        add(f"{name}/{cid}", opts + inp)
    if gs:
        odd = [gs[-1], gs[0]] + ([gs[len(gs) // 2]] if len(gs) > 2 else [])
        gargs = sum((["-g", g] for g in odd), [])
        add(f"{name}/g_odd", gargs + ["-o", "g.json", "-o", "g.csv"] + inp)
        add(f"{name}/g_odd_xlsx", gargs + ["-r", "full", "-o", "g.xlsx"] + inp)
        add(f"{name}/g_dup", ["-g", gs[0], "-g", gs[0]] + inp)
        add(f"{name}/g_unknown", ["-g", "no such group here"] + inp)
        add(f"{name}/b_first", ["-b", gs[0], "-o", "b.json", "-o", "b.csv", "-o", "b.xlsx"] + inp)
        add(f"{name}/b_last_g", ["-b", gs[-1]] + gargs + ["-o", "b.json"] + inp)
        add(f"{name}/b_in_g", ["-b", gs[0], "-g", gs[0]] + (["-g", gs[1]] if len(gs) > 1 else []) + ["-o", "b.json"] + inp)
        add(f"{name}/b_unknown", ["-b", "nobody"] + inp)
        add(f"{name}/b_iv", ["-b", gs[-1], "--intervals", "--replicates", "100", "-o", "b.json", "--spectra", "s.csv"] + inp)
        for st in ["raw", "snv", "prepared"]:
            add(f"{name}/b_spectra_{st}", ["-b", gs[0], "--spectra", "s.csv", "--spectra-stage", st] + inp)
            add(f"{name}/g_scans_{st}", gargs + ["--spectra-scans", "c.csv", "--spectra", "s.csv", "--spectra-stage", st, "-o", "g.csv"] + inp)
        add(f"{name}/b_scans", ["-b", gs[0], "--spectra-scans", "c.csv", "--spectra-stage", "snv"] + inp)
        if len(gs) > 6:
            rev = sum((["-g", g] for g in reversed(gs[:: max(1, len(gs) // 7)])), [])
            add(f"{name}/g_rev_many", rev + ["-o", "g.json", "-b", gs[1]] + inp)

# names that the listing cannot carry (tabs, line feeds) and tricky names by hand
T = [os.path.join(IN, "tricky.csv")]
for i, g in enumerate(["Straße", "STRASSE", "ﬁle", "e\u0301cole", "école", "tab\tname", "say \"hi\"", "comma,name",
                       "Ｘ", "Stone 1", "Stone1", "A_1", "Sample", "Dup", "Gap", "Water", "𐐀lpha", "LongPrefix_Alpha", "LongPrefix_Alpha "]):
    add(f"tricky_by_hand/{i}", ["-g", g, "-o", "h.json", "-o", "h.xlsx", "--spectra-scans", "c.csv"] + T)
add("tricky_by_hand/b_quote", ["-b", "say \"hi\"", "-g", "comma,name", "-g", "tab\tname", "-o", "h.json", "-o", "h.csv", "-o", "h.xlsx"] + T)
N = [os.path.join(IN, "newlines.csv")]
add("newlines/g_lf", ["-g", "line\nbreak-1", "-g", "plain", "-o", "n.json", "-o", "n.xlsx"] + N)
add("newlines/b_lf", ["-b", "line\nbreak-2", "-o", "n.json", "-o", "n.csv"] + N)

# errors and usage
E = os.path.join(IN, "tricky.csv")
errors = [
    ["-r", "bogus", E], ["-r", "", E], ["--level", "50", "--intervals", E], ["--level", "abc", "--intervals", E],
    ["--seed", "-1", "--intervals", E], ["--seed", "+3", "--intervals", E], ["--replicates", "99", "--intervals", E],
    ["--replicates", "7", E], ["-o", "out.txt", E], ["-o", "out", E], ["--unknown", E], [], ["-g"], ["-g", "A"],
    [E, os.path.join(FX, "demo_1_twin.csv")], ["--spectra-stage", "raw", E], ["--spectra-stage", "bad", "--spectra", "s.csv", E],
    ["--intervals", "--spectra", "s.csv", "--spectra-stage", "raw", E], ["--spectra", "s.json", E],
    ["--spectra", "x.csv", "-o", "x.csv", E], ["--size", "10x10", "-o", "p.png", E], ["--size", "abc", E],
    ["--list-groups=1", E], ["--intervals=yes", E], ["-h"], ["--help"], ["--version"], ["-gA", "-ofile.json", E],
    ["--group=Apple", "--output=o.json", E], ["--", "-weird.csv"],
    [os.path.join(IN, "missing.csv")], [os.path.join(IN, "dir.csv")], [os.path.join(IN, "garbage.xlsx")],
    [os.path.join(IN, "empty.csv")], [os.path.join(IN, "bad_number.csv")], [os.path.join(IN, "header_only.csv")],
    [os.path.join(IN, "row_left_open.xlsx")], [os.path.join(RUN7, "white.ref")], [os.path.join(RUN7, "notes.txt")],
    [os.path.join(RUN7, "Basalt-1.sam"), os.path.join(IN, "missing.sam")],
    ["-o", "/nonexistent-dir/out.csv", E], ["-o", "ok.csv", "-o", "/nonexistent-dir/out.json", E],
    ["--recipe", os.path.join(IN, "missing.json"), E],
    ["-g", "Apple", "-b", "Apple", E], ["-b", "", E], ["-g", "", E],
    ["--list-groups", os.path.join(IN, "empty.csv")],
]
for i, a in enumerate(errors):
    add(f"errors/{i}", a)

def run(binary, cid, args, root):
    d = os.path.join(root, cid)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    try:
        p = subprocess.run([binary] + args, cwd=d, capture_output=True, env=env, timeout=600)
        rc = p.returncode
        out, err = p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        rc, out, err = "timeout", b"", b""
    return d, rc, out, err

def files_of(d):
    res = {}
    for base, _, fs in os.walk(d):
        for f in fs:
            p = os.path.join(base, f)
            res[os.path.relpath(p, d)] = p
    return res

def cmp_file(a, b):
    A, B = open(a, "rb").read(), open(b, "rb").read()
    if A == B:
        return None
    if a.endswith(".xlsx"):
        try:
            za, zb = zipfile.ZipFile(a), zipfile.ZipFile(b)
            na, nb = sorted(za.namelist()), sorted(zb.namelist())
            if na != nb:
                return f"xlsx parts differ: {set(na) ^ set(nb)}"
            diff = [n for n in na if za.read(n) != zb.read(n)]
            if not diff:
                # the entries carry the time they were written: that alone is no difference
                meta = lambda z: [(i.filename, i.compress_type, i.external_attr, i.extra) for i in z.infolist()]
                return None if meta(za) == meta(zb) else "xlsx parts equal, zip entries differ"
            return f"xlsx parts differ in content: {diff}"
        except Exception as e:
            return f"xlsx unreadable: {e}"
    return f"bytes differ ({len(A)} vs {len(B)})"

def one(case):
    cid, args = case
    do, rco, oo, eo = run(OLD, cid, args, os.path.join(WORK, "old"))
    dn, rcn, on, en = run(NEW, cid, args, os.path.join(WORK, "new"))
    diffs = []
    if rco != rcn:
        diffs.append(f"exit {rco} vs {rcn}")
    if oo != on:
        diffs.append(f"stdout differs ({len(oo)} vs {len(on)} bytes)")
    if eo != en:
        diffs.append(f"stderr differs: {eo[:300]!r} vs {en[:300]!r}")
    fo, fn = files_of(do), files_of(dn)
    if set(fo) != set(fn):
        diffs.append(f"file sets differ: {sorted(fo)} vs {sorted(fn)}")
    for f in sorted(set(fo) & set(fn)):
        r = cmp_file(fo[f], fn[f])
        if r:
            diffs.append(f"{f}: {r}")
    return cid, args, rco, diffs, len(fo), oo, eo

with ThreadPoolExecutor(6) as ex:
    results = list(ex.map(one, cases))

ndiff = 0
rcs = {}
for cid, args, rc, diffs, nfiles, oo, eo in results:
    rcs[rc] = rcs.get(rc, 0) + 1
    if diffs:
        ndiff += 1
        print(f"DIFF {cid}: {args!r}")
        for d in diffs:
            print("    " + d)
print(f"{len(results)} command lines, {ndiff} with differences; exit statuses of the old build: {rcs}")
print(f"outputs kept in {WORK}")
with open(os.path.join(WORK, "summary.json"), "w") as f:
    json.dump([{"id": c, "args": a, "rc": rc, "files": n, "diffs": d, "stderr": e.decode("utf-8", "replace")[:200]} for c, a, rc, d, n, o, e in results], f, indent=1, ensure_ascii=False)

sys.exit(1 if ndiff else 0)
