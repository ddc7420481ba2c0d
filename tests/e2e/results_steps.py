#!/usr/bin/python3
"""The results page of the real window, as a screen reader meets it.

walk_results(session, tree, window, runs, provenance) expects the results page on show for
the first bundled demonstration workbook (first overtone). `runs` says how the batch command
makes the same lines: a list of (batch arguments, the window's names of the lines that run
plots), in line order; a derived row renamed in the window keeps its numbers, so only its name
differs. `provenance` is the expected provenance line. It reads the heading, the
provenance line and the zoom label, zooms in and out, hides and shows a line from the legend,
opens the overall-mean table, reads a cell and copies the table (read back from the X
clipboard), and exports CSV, XLSX and PNG by pressing the buttons and answering the real save
dialog. The files are checked against what the batch command norvessa-aquagram writes for the
same input and lines (every CSV field; every XLSX cell through openpyxl, floats by repr, so to
the last bit), the table's numbers against means taken by numpy from the batch command's JSON,
and the picture's size against the chart on screen.

Run alone it reaches the results page itself (the workbook named on the command line, Select
all, Continue, Select all, Generate) and then walks it:

usage: results_steps.py PATH_TO_NORVESSA_PREVIEW
"""

import json
import os
import struct
import subprocess
import sys

from preview_session import (WalkthroughFailure, check, close_and_expect_clean_end, log, run,
                             wait_for)

PYTHON = "/usr/bin/python3"  # Debian's, with numpy and openpyxl
READ_BACK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "analysis",
                         "read_back.py")
CHART_TOOLTIP = "Use the mouse wheel to zoom. Drag to pan when zoomed in."
TABLE_TITLE = "Overall mean result table"
HEADER = "WAMACS\tTarget (nm)\tMeasured (nm)\tOverall mean"


def demo_1_path(program):
    return os.path.join(os.path.dirname(program), "resources", "demo-data", "DEMO_1.xlsx")


def showing(tree, root, name):
    nodes = [node for node in tree.named(root, name) if tree.has(node, "SHOWING")]
    if len(nodes) != 1:
        raise WalkthroughFailure(f"expected one showing object named {name!r}, found {len(nodes)}")
    return nodes[0]


PALETTE = ["#0070c0", "#b06f00", "#b4236b", "#16824f", "#7357a8", "#be3c36", "#2577a8",
           "#7e7115", "#007e86"]


def batch_run(session, program, arguments, index):
    """The batch command's CSV, XLSX and JSON for the demo workbook with these arguments."""
    folder = session.path("batch")
    os.makedirs(folder, exist_ok=True)
    outputs = {kind: os.path.join(folder, f"run{index}.{kind}") for kind in ("csv", "xlsx", "json")}
    command = [os.path.join(os.path.dirname(program), "norvessa-aquagram"), *arguments]
    for path in outputs.values():
        command += ["-o", path]
    result = subprocess.run(command + [demo_1_path(program)], capture_output=True, text=True,
                            timeout=60, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    check(result.returncode == 0,
          f"the batch command ran with {arguments} ({result.stderr.strip()})")
    return outputs


def expected_tables(session, program, runs):
    """The window's line names, and the CSV records, XLSX cells and per-line values the window
    must export, assembled column by column from the batch runs."""
    names, csv_columns, xlsx_columns, values = [], [], [], []
    first = None
    for index, (arguments, run_names) in enumerate(runs):
        outputs = batch_run(session, program, arguments, index)
        with open(outputs["json"], encoding="utf-8") as text:
            result = json.load(text)
        records = read_back("csv", outputs["csv"])["records"]
        cells = read_back("xlsx", outputs["xlsx"])["cells"]
        first = first or (result, records, cells)
        run_names = run_names or [row["name"] for row in result["rows"]]
        check(len(run_names) == len(result["rows"]),
              f"the batch run {arguments} plots {len(run_names)} line(s)")
        for line, name in enumerate(run_names):
            names.append(name)
            csv_columns.append([record[line + 1] for record in records[1:]])
            xlsx_columns.append([row[line + 1] for row in cells[1:]])
            values.append(result["rows"][line]["values"])
    result, records, cells = first
    labels = [f"{name} ({PALETTE[i % 9]})" for i, name in enumerate(names)]
    csv_records = [["WAMACS", *labels]] + [
        [records[r + 1][0], *[column[r] for column in csv_columns]] for r in range(12)]
    xlsx_cells = [[["str", "WAMACS"], *[["str", label] for label in labels]]] + [
        [cells[r + 1][0], *[column[r] for column in xlsx_columns]] for r in range(12)]
    measured = [c["measured_nm"] for c in result["coordinates"]]
    return names, csv_records, xlsx_cells, expected_means(measured, values)


def expected_means(measured, values):
    """Measured wavelength (two decimals) and the mean over every line (six significant
    digits), per coordinate, by numpy."""
    script = ("import json, sys\nimport numpy as np\n"
              "measured, values = json.load(sys.stdin)\n"
              "for nm, m in zip(measured, np.array(values).mean(axis=0)):\n"
              "    print('%.2f\\t%.6g' % (nm, m))\n")
    out = subprocess.run([PYTHON, "-c", script], input=json.dumps([measured, values]),
                         capture_output=True, text=True, timeout=60, check=True).stdout
    return [line.split("\t") for line in out.strip().split("\n")]


def read_back(kind, path):
    out = subprocess.run([PYTHON, READ_BACK, kind, path], capture_output=True, text=True,
                         timeout=60, check=True).stdout
    return json.loads(out)


def clipboard(session):
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                            timeout=20, env={**os.environ, "DISPLAY": session.env["DISPLAY"]})
    return result.stdout.decode("utf-8") if result.returncode == 0 else None


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise WalkthroughFailure(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def answer_save_dialog(tree, title, path, program_alive):
    """Types `path` into the save dialog's file name field and presses Save."""
    dialog = wait_for(f"the save dialog {title!r}", lambda: program_alive() and tree.window(title))
    fields = [node for node in tree.walk(dialog)
              if tree.role(node) == "text" and tree.has(node, "SHOWING")
              and tree.has(node, "EDITABLE")]
    named = [node for node in fields if node.get_name().rstrip(":") == "File name"]
    field = (named or fields or [None])[0]
    if field is None:
        raise WalkthroughFailure(f"the dialog {title!r} has no file name field")
    field.queryEditableText().setTextContents(path)
    wait_for("the typed file name", lambda: field.queryText().getText(0, -1) == path)
    tree.press(showing(tree, dialog, "Save"))
    wait_for(f"the dialog {title!r} to close", lambda: program_alive() and not tree.window(title))


def walk_results(session, tree, window, runs, provenance, program_alive=lambda: True,
                 shot=lambda name: None):
    program = session.program
    names, csv_records, xlsx_cells, means = expected_tables(session, program, runs)
    expected_provenance = "DEMO_1.xlsx  ·  SNV applied  ·  " + provenance
    wait_for("the results page", lambda: program_alive() and [
        node for node in tree.named(window, "Classic-12 Aquagram®") if tree.has(node, "SHOWING")])
    log("results page on show")
    provenance = wait_for("the provenance line",
                          lambda: [n for n in tree.named(window, expected_provenance)
                                   if tree.has(n, "SHOWING")])
    check(tree.role(provenance[0]) == "label", f"the provenance reads {expected_provenance!r}")

    # Zoom: the pill's label follows the buttons.
    showing(tree, window, "100%")
    tree.press(showing(tree, window, "Zoom in Aquagram"))
    wait_for("110%", lambda: [n for n in tree.named(window, "110%") if tree.has(n, "SHOWING")])
    tree.press(showing(tree, window, "Zoom out Aquagram"))
    wait_for("100% again", lambda: [n for n in tree.named(window, "100%") if tree.has(n, "SHOWING")])
    check(not [n for n in tree.named(window, "110%") if tree.has(n, "SHOWING")],
          "the zoom label reads 100%, 110% after Zoom in and 100% after Zoom out")

    # The legend hides and shows one line.
    legend = [node for node in tree.walk(window) if tree.has(node, "SHOWING")
              and node.get_name().startswith("Show or hide Aquagram line: ")]
    check([node.get_name()[len("Show or hide Aquagram line: "):] for node in legend] == names,
          f"the legend names the lines {names}")
    line = legend[-1]
    check(tree.has(line, "CHECKED") and line.get_description() == "Hide this Aquagram line",
          f"{names[-1]!r}'s legend button is checked and offers to hide the line")
    tree.press(line)
    wait_for("the line hidden", lambda: not tree.has(line, "CHECKED"))
    check(line.get_description() == "Show this Aquagram line",
          "after a press it is unchecked and offers to show the line")
    tree.press(line)
    wait_for("the line shown", lambda: tree.has(line, "CHECKED"))
    check(line.get_description() == "Hide this Aquagram line",
          "a second press shows the line again and offers to hide it")
    tree.press(line)  # hidden lines are exported like shown ones
    wait_for("the line hidden for the exports", lambda: not tree.has(line, "CHECKED"))

    # The overall-mean table: open, read a cell, copy.
    tree.press(showing(tree, window, "View overall mean result table"))
    dialog = wait_for("the table dialog", lambda: program_alive() and tree.window(TABLE_TITLE))
    tables = [node for node in tree.walk(dialog) if tree.role(node) == "table"]
    check(len(tables) == 1, "the dialog holds one table")
    table = tables[0].queryTable()
    check((table.nRows, table.nColumns) == (12, 4), "the table has 12 rows and 4 columns")
    cells = [[table.getAccessibleAt(row, column).get_name() for column in range(4)]
             for row in range(12)]
    check(cells[0][:2] == ["ν1+ν3 free water", "1342"], f"row 1 begins {cells[0][:2]}")
    check([row[2:] for row in cells] == means,
          "measured wavelengths and overall means equal numpy's over the batch result")
    tree.press(showing(tree, dialog, "Copy the overall mean table to the clipboard"))
    # The clipboard may still hold an earlier copy until the program's reaches it.
    expected = "\n".join([HEADER] + ["\t".join(row) for row in cells])
    check(wait_for("the copied table", lambda: clipboard(session) == expected) is True,
          "the clipboard holds the header and the twelve rows of the table, tab-separated, "
          "with no line feed at the end")
    shot("results_table_dialog")
    tree.press(showing(tree, dialog, "Close"))
    wait_for("the table dialog to close", lambda: not tree.window(TABLE_TITLE))
    log("table dialog closed")

    # Exports through the real save dialog, into a folder of their own for each walk.
    folder = session.path("exports")
    while os.path.exists(folder):
        folder += "_again"
    os.makedirs(folder)
    # Each finished export is announced: a listener hears its status come up as an alert.
    tree.listen("object:state-changed:showing")
    for kind in ("csv", "xlsx", "png"):
        tree.heard(forget=True)
        tree.press(showing(tree, window, "Export " + kind.upper()))
        answer_save_dialog(tree, "Export " + kind.upper(), os.path.join(folder, "walk." + kind),
                           program_alive)
        alert = ("object:state-changed:showing", "alert", "Saved walk." + kind, 1)
        check(wait_for("the export's alert", lambda: program_alive() and alert in tree.heard()),
              f"a listener hears the alert {alert[2]!r}")
    exported = {kind: os.path.join(folder, "walk." + kind) for kind in ("csv", "xlsx", "png")}
    wait_for("the exported files", lambda: all(os.path.exists(p) for p in exported.values()))
    # The last export says so beside the export row, as text a screen reader reaches by name.
    check(wait_for("the export status", lambda: program_alive()
                   and showing(tree, window, "Saved walk.png")),
          "the status beside the export row reads 'Saved walk.png'")
    with open(exported["csv"], "rb") as text:
        raw = text.read()
    check(not raw.startswith(b"\xef\xbb\xbf") and raw.endswith(b"\r\n")
          and raw.count(b"\r\n") == 13, "the CSV has thirteen CRLF records and no byte-order mark")
    check(read_back("csv", exported["csv"])["records"] == csv_records,
          "every field of the exported CSV is the batch command's for the same lines")
    book = read_back("xlsx", exported["xlsx"])
    check(book["sheets"] == ["Classic-12 Aquagram®"] and book["cells"] == xlsx_cells,
          "every cell of the exported XLSX (floats by repr) is the batch command's")
    chart = [node for node in tree.walk(window) if node.get_description() == CHART_TOOLTIP
             and tree.has(node, "SHOWING")]
    check(len(chart) == 1, "the chart is on screen")
    box = chart[0].queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    width, height = png_size(exported["png"])
    check(width == box.width and box.height + 20 < height < box.height + 200,
          f"the picture ({width} x {height}) is the chart ({box.width} x {box.height}) with its "
          "legend below")


def every_group_to_results(session, tree):
    """From the selection page of an opened input: every group continued, every row ticked and
    the aquagram generated, as a person takes that route. Returns the window."""
    alive = session.alive
    wait_for("the program in the accessibility tree", lambda: alive() and tree.find_app())
    window = wait_for("the window", lambda: alive() and tree.window("Norvessa Preview"))
    continue_button = wait_for("the selection page", lambda: alive() and [
        n for n in tree.named(window, "Continue to row processing") if tree.has(n, "SHOWING")])[0]
    tree.press(showing(tree, window, "Select all"))
    wait_for("Continue enabled", lambda: tree.has(continue_button, "ENABLED"))
    tree.press(continue_button)
    generate = wait_for("the processing page", lambda: alive() and [
        n for n in tree.named(window, "Generate Classic-12 Aquagram®") if tree.has(n, "SHOWING")])[0]
    tree.press(showing(tree, window, "Select all"))
    wait_for("Generate enabled", lambda: tree.has(generate, "ENABLED"))
    tree.press(generate)
    return window


def walk(session, tree):
    program_alive = session.alive
    window = every_group_to_results(session, tree)
    walk_results(session, tree, window, [([], None)], "13 inputs — 13 original, 0 processed",
                 program_alive)

    close_and_expect_clean_end(session, "Norvessa Preview", program_alive)


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) == 2 else ""
    sys.exit(run(sys.argv, walk, __doc__, program_args=[demo_1_path(program)]))
