#!/usr/bin/python3
"""The results page of the real window, as a screen reader meets it.

walk_results(session, tree, window, groups) expects the results page on show for the first
bundled demonstration workbook, with exactly the carried groups `groups` plotted as their
prepared rows, in file order (first overtone; None for every group). It reads the heading, the
provenance line and the zoom label, zooms in and out, hides and shows a line from the legend,
opens the overall-mean table, reads a cell and copies the table (read back from the X
clipboard), and exports CSV, XLSX and PNG by pressing the buttons and answering the real save
dialog. The files are checked against what the batch command norvessa-aquagram writes for the
same input and choices (CSV byte for byte, XLSX cell for cell through openpyxl), the table's
numbers against means taken by numpy from the batch command's JSON, and the picture's size
against the chart on screen.

Run alone it reaches the results page itself (the workbook named on the command line, Select
all, Continue, Select all, Generate) and then walks it:

usage: results_steps.py PATH_TO_NORVESSA_PREVIEW
"""

import json
import os
import struct
import subprocess
import sys

from preview_session import (WalkthroughFailure, check, log, run, send_close_request, wait_for)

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


def batch_outputs(session, program, groups):
    """The batch command's CSV, XLSX and JSON for the demo workbook with the window's choices:
    the carried groups (every group when None), first overtone."""
    folder = session.path("batch")
    os.makedirs(folder, exist_ok=True)
    outputs = {kind: os.path.join(folder, "result." + kind) for kind in ("csv", "xlsx", "json")}
    command = [os.path.join(os.path.dirname(program), "norvessa-aquagram")]
    for group in groups or []:
        command += ["-g", group]
    for path in outputs.values():
        command += ["-o", path]
    result = subprocess.run(command + [demo_1_path(program)], capture_output=True, text=True,
                            timeout=60, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    check(result.returncode == 0, f"the batch command wrote its outputs ({result.stderr.strip()})")
    return outputs


def expected_means(json_path):
    """Measured wavelength (two decimals) and the mean over every line (six significant
    digits), per coordinate, by numpy from the batch command's whole result."""
    script = ("import json, sys\nimport numpy as np\n"
              "r = json.load(open(sys.argv[1]))\n"
              "means = np.array([row['values'] for row in r['rows']]).mean(axis=0)\n"
              "for c, m in zip(r['coordinates'], means):\n"
              "    print('%.2f\\t%.6g' % (c['measured_nm'], m))\n")
    out = subprocess.run([PYTHON, "-c", script, json_path], capture_output=True, text=True,
                         timeout=60, check=True).stdout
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


def walk_results(session, tree, window, groups=None, program_alive=lambda: True,
                 shot=lambda name: None):
    program = session.program
    count = len(groups) if groups else 13
    expected_provenance = (f"DEMO_1.xlsx  ·  SNV applied  ·  {count} inputs — {count} original, "
                           "0 processed")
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
    check(True, "the zoom label reads 100%, 110% after Zoom in and 100% after Zoom out")

    # The legend hides and shows one line.
    granite = showing(tree, window, "Show or hide Aquagram line: Granite")
    check(tree.has(granite, "CHECKED") and granite.get_description() == "Hide this Aquagram line",
          "Granite's legend button is checked and offers to hide the line")
    tree.press(granite)
    wait_for("Granite hidden", lambda: not tree.has(granite, "CHECKED"))
    check(granite.get_description() == "Show this Aquagram line",
          "after a press Granite is unchecked and offers to show the line")
    tree.press(granite)
    wait_for("Granite shown", lambda: tree.has(granite, "CHECKED"))
    check(True, "a second press shows Granite again")

    outputs = batch_outputs(session, program, groups)
    means = expected_means(outputs["json"])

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
    copied = wait_for("the copied table", lambda: clipboard(session))
    lines = copied.split("\n")
    check(lines[0] == HEADER and len(lines) == 13 and not copied.endswith("\n"),
          "the clipboard holds the header and twelve rows, no line feed at the end")
    check([line.split("\t") for line in lines[1:]] == cells, "the copied rows are the table's")
    shot("results_table_dialog")
    tree.press(showing(tree, dialog, "Close"))
    wait_for("the table dialog to close", lambda: not tree.window(TABLE_TITLE))
    log("table dialog closed")

    # Exports through the real save dialog.
    folder = session.path("exports")
    os.makedirs(folder, exist_ok=True)
    for kind in ("csv", "xlsx", "png"):
        tree.press(showing(tree, window, "Export " + kind.upper()))
        answer_save_dialog(tree, "Export " + kind.upper(), os.path.join(folder, "walk." + kind),
                           program_alive)
    exported = {kind: os.path.join(folder, "walk." + kind) for kind in ("csv", "xlsx", "png")}
    wait_for("the exported files", lambda: all(os.path.exists(p) for p in exported.values()))
    with open(exported["csv"], "rb") as mine, open(outputs["csv"], "rb") as batch:
        check(mine.read() == batch.read(), "the exported CSV equals the batch command's, byte for byte")
    check(read_back("xlsx", exported["xlsx"]) == read_back("xlsx", outputs["xlsx"]),
          "the exported XLSX reads back in openpyxl equal to the batch command's")
    chart = [node for node in tree.walk(window) if node.get_description() == CHART_TOOLTIP
             and tree.has(node, "SHOWING")]
    check(len(chart) == 1, "the chart is on screen")
    box = chart[0].queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    width, height = png_size(exported["png"])
    check(width == box.width and box.height + 20 < height < box.height + 200,
          f"the picture ({width} x {height}) is the chart ({box.width} x {box.height}) with its "
          "legend below")


def walk(session, tree):
    preview = session.preview

    def program_alive():
        if preview.poll() is not None:
            raise WalkthroughFailure(f"the program ended early with status {preview.returncode}:\n"
                                     + session.program_output())
        return True

    wait_for("the program in the accessibility tree", lambda: program_alive() and tree.find_app())
    window = wait_for("the window", lambda: program_alive() and tree.window("Norvessa Preview"))
    continue_button = wait_for("the selection page", lambda: program_alive() and [
        n for n in tree.named(window, "Continue to row processing") if tree.has(n, "SHOWING")])[0]
    tree.press(showing(tree, window, "Select all"))
    wait_for("Continue enabled", lambda: tree.has(continue_button, "ENABLED"))
    tree.press(continue_button)
    generate = wait_for("the processing page", lambda: program_alive() and [
        n for n in tree.named(window, "Generate Classic-12 Aquagram®") if tree.has(n, "SHOWING")])[0]
    tree.press(showing(tree, window, "Select all"))
    wait_for("Generate enabled", lambda: tree.has(generate, "ENABLED"))
    tree.press(generate)
    walk_results(session, tree, window, None, program_alive)

    wait_for("the window on the display", lambda: program_alive() and send_close_request(
        session.env["DISPLAY"], preview.pid, "Norvessa Preview"))
    status = preview.wait(timeout=45)
    check(status == 0, f"the program exited with status {status}")


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) == 2 else ""
    sys.exit(run(sys.argv, walk, __doc__, program_args=[demo_1_path(program)]))
