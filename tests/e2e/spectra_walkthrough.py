#!/usr/bin/python3
"""The prepared-spectra dialog of the real window, as a screen reader meets it.

Starts norvessa-preview with the first bundled demonstration workbook, selects every group,
continues, plots every prepared row, and on the results page presses "View prepared spectra".
In the "Prepared spectra" dialog it finds the chart, the spread switch (off) and the export
buttons, exports CSV through the real save dialog and compares the file byte for byte with
what `norvessa-aquagram --spectra` writes for the same input and lines; then switches the stage
to Raw, exports again and compares with `--spectra-stage raw`. Then it switches the
theme through the settings dialog (Dark, Aqua, Light) and the language to Japanese on the rail,
with the dialog open, and checks that the dialog follows. With NORVESSA_WALK_SHOTS set to a
folder, screenshots of the screen are written there at each step.

usage: spectra_walkthrough.py PATH_TO_NORVESSA_PREVIEW
"""

import os
import subprocess
import sys

from appearance_walkthrough import click_node
from preview_session import (WAIT_S, WalkthroughFailure, check, close_and_expect_clean_end, log, run, wait_for)
from results_steps import answer_save_dialog, demo_1_path, every_group_to_results, showing

DIALOG_TITLE = "Prepared spectra"
DIALOG_TITLE_JA = "前処理済みスペクトル"
CHART_NAME = "Spectra chart"
WHEEL_HINT = "Use the mouse wheel to zoom the wavelength axis. Drag to pan."


def walk(session, tree):
    program = session.program

    alive = session.alive

    def grab(path):
        subprocess.run(["import", "-display", session.env["DISPLAY"], "-window", "root", path],
                       check=True, timeout=WAIT_S)

    def hover_card(before, box):
        """The width and height of what changed in the chart since `before`, or None."""
        after = session.path("hover_after.png")
        grab(after)
        out = subprocess.run(["/usr/bin/convert", before, after, "-compose", "difference",
                              "-composite", "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}",
                              "+repage", "-threshold", "0", "-format", "%@", "info:"],
                             check=True, capture_output=True, text=True, timeout=WAIT_S).stdout
        size = out.split("+")[0].split("x")
        width, height = int(size[0]), int(size[1])
        # An image without any change trims to a single pixel.
        return (width, height) if width > 1 and height > 1 else None

    shot = session.shot

    window = every_group_to_results(session, tree)
    view = wait_for("the View spectra button", lambda: alive() and [
        n for n in tree.named(window, "View prepared spectra") if tree.has(n, "SHOWING")])[0]
    check(tree.role(view) == "push button" and tree.has(view, "ENABLED"),
          "the results page offers an enabled button named 'View prepared spectra'")

    tree.press(view)
    dialog = wait_for("the spectra dialog", lambda: alive() and tree.window(DIALOG_TITLE))
    spread = showing(tree, dialog, "Show spread of scans")
    check(tree.role(spread) == "check box" and not tree.has(spread, "CHECKED"),
          "the spread switch is a check box, off")
    chart = [n for n in tree.named(dialog, CHART_NAME) if tree.has(n, "SHOWING")]
    check(len(chart) == 1 and not chart[0].get_description(),
          "the chart is on show by its name, without a tooltip over the plot")
    check(any(WHEEL_HINT in n.get_name() for n in tree.walk(dialog) if tree.role(n) == "label"),
          "the dialog's note gives the mouse-wheel hint")
    shot("spectra_dialog")
    # The pointer over the plot: the nearest line's card is painted beside it, and nothing else
    # of the chart changes.
    box = chart[0].queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    before = session.path("hover_before.png")
    grab(before)
    click_node(session, tree, chart[0])
    card = wait_for("the hover card", lambda: alive() and hover_card(before, box))
    check(60 <= card[0] <= box.width // 2 and 30 <= card[1] <= box.height // 2,
          f"the hover card ({card[0]} x {card[1]} px) is painted in the chart")
    shot("spectra_dialog_hover")
    tree.press(spread)
    wait_for("the spread shown", lambda: tree.has(spread, "CHECKED"))
    shot("spectra_dialog_spread")
    tree.press(spread)
    wait_for("the spread hidden", lambda: not tree.has(spread, "CHECKED"))

    folder = session.path("spectra_exports")
    os.makedirs(folder, exist_ok=True)

    def export_and_compare(name, stage_args):
        """The dialog's CSV through the real save dialog, and the batch command's table of the
        same lines; both as bytes."""
        exported = os.path.join(folder, f"{name}.csv")
        tree.press(showing(tree, dialog, "Export CSV"))
        answer_save_dialog(tree, "Export CSV", exported, alive)
        wait_for(f"the exported table {name}.csv", lambda: os.path.exists(exported))
        batch = os.path.join(folder, f"batch_{name}.csv")
        result = subprocess.run([os.path.join(os.path.dirname(program), "norvessa-aquagram"),
                                 "--spectra", batch, *stage_args, demo_1_path(program)],
                                capture_output=True, text=True, timeout=60,
                                env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        check(result.returncode == 0 and result.stdout == "",
              f"the batch command wrote its spectra table ({result.stderr.strip()})")
        with open(exported, "rb") as window_file, open(batch, "rb") as batch_file:
            return window_file.read(), batch_file.read()

    # Each finished export is announced: a listener hears its status come up as an alert.
    tree.listen("object:state-changed:showing")
    tree.heard(forget=True)
    window_bytes, batch_bytes = export_and_compare("walk", [])
    alert = ("object:state-changed:showing", "alert", "Saved walk.csv", 1)
    check(wait_for("the export's alert", lambda: alive() and alert in tree.heard()),
          f"a listener hears the alert {alert[2]!r}")
    check(window_bytes.startswith("Wavelength (nm),".encode()) and window_bytes.endswith(b"\r\n"),
          "the exported table begins with 'Wavelength (nm)' and ends its records with CRLF")
    check(window_bytes == batch_bytes,
          f"the window's CSV equals the batch command's byte for byte ({len(batch_bytes)} bytes)")
    check(showing(tree, dialog, "Saved walk.csv") is not None, "the dialog says 'Saved walk.csv'")

    # At the Raw stage: the same table as the batch command's --spectra-stage raw.
    raw = showing(tree, dialog, "Raw")
    tree.press(raw)
    wait_for("the Raw stage chosen", lambda: tree.has(raw, "CHECKED"))
    shot("spectra_dialog_raw")
    window_bytes, batch_bytes = export_and_compare("walk_raw", ["--spectra-stage", "raw"])
    check(window_bytes.split(b"\r\n")[0].endswith(b" raw"),
          "the raw table's columns are labelled '... raw'")
    check(window_bytes == batch_bytes,
          f"the window's raw CSV equals the batch command's byte for byte ({len(batch_bytes)} bytes)")
    prepared = showing(tree, dialog, "Prepared")
    tree.press(prepared)
    wait_for("the Prepared stage chosen", lambda: tree.has(prepared, "CHECKED"))

    # The dialog stays open and follows the theme and the language.
    for theme in ("Dark", "Aqua", "Light"):
        tree.press(tree.only(window, "Open Preview settings"))
        button = wait_for(f"the {theme} theme button", lambda theme=theme: alive() and tree.only(
            tree.app, f"Use the {theme} appearance"))
        click_node(session, tree, button)
        wait_for(f"the {theme} theme button checked", lambda: tree.has(button, "CHECKED"))
        settings = wait_for("the settings dialog", lambda: alive() and tree.window("Settings"))
        tree.press(showing(tree, settings, "Close"))
        wait_for("the settings dialog to close", lambda: not tree.window("Settings"))
        check(tree.window(DIALOG_TITLE) is not None, f"{theme}: the spectra dialog stays open")
        shot(f"spectra_dialog_{theme.lower()}")
    tree.press(tree.only(window, "Switch language to Japanese"))
    dialog = wait_for("the Japanese dialog title", lambda: alive() and tree.window(DIALOG_TITLE_JA))
    spread_ja = showing(tree, dialog, "スキャンのばらつきを表示")
    check(tree.role(spread_ja) == "check box" and tree.window(DIALOG_TITLE) is None,
          "in Japanese the dialog reads 前処理済みスペクトル and スキャンのばらつきを表示")
    shot("spectra_dialog_japanese")
    tree.press(tree.only(window, "言語を英語に切り替える"))
    dialog = wait_for("the English dialog title", lambda: alive() and tree.window(DIALOG_TITLE))
    tree.press(showing(tree, dialog, "Close"))
    wait_for("the spectra dialog to close", lambda: not tree.window(DIALOG_TITLE))

    close_and_expect_clean_end(session, "Norvessa Preview", alive)


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) == 2 else ""
    sys.exit(run(sys.argv, walk, __doc__, program_args=[demo_1_path(program)]))
