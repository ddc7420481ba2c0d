#!/usr/bin/python3
"""The results page's confidence intervals in the real window, as a screen reader meets them.

Starts norvessa-preview with the first bundled demonstration workbook, selects every group,
continues, plots every prepared row and generates. On the results page it turns on the check
box "Show 95 % intervals", moves the pointer over the chart until the hovered point's card is
read out (the chart's accessible name carries the card: line, coordinate, value and interval),
and checks that interval against what `norvessa-aquagram --intervals` writes as JSON for the
same input and lines. It exports CSV through the real save dialog and compares it byte for byte
with the batch command's `--intervals` CSV. Then it switches the theme through the settings
dialog (Dark, Aqua, Light) and the language to Japanese, and reads the check box in both
languages. With NORVESSA_WALK_SHOTS set to a folder, screenshots of the screen are written there
at each step.

usage: intervals_walkthrough.py PATH_TO_NORVESSA_PREVIEW
"""

import ctypes
import json
import os
import re
import subprocess
import sys

from appearance_walkthrough import click_node
from preview_session import (WAIT_S, WalkthroughFailure, check, close_and_expect_clean_end, log, run,
                             wait_for)
from results_steps import answer_save_dialog, demo_1_path, every_group_to_results, showing

CHART_TOOLTIP = "Use the mouse wheel to zoom. Drag to pan when zoomed in."
BOX = "Show 95 % intervals"
BOX_JA = "95 % 信頼区間を表示"
CARD = re.compile(r"^(?P<line>.+?) · (?P<assignment>.+) · (?P<nm>[0-9.]+) nm · y=(?P<y>\S+) · "
                  r"95 % interval: (?P<lower>\S+) – (?P<upper>\S+) \(n = (?P<n>\d+)\)$")
ASSIGNMENTS = ["ν1+ν3 free water", "OH-(H₂O)1,2,4", "ν1+ν3 sym+asym", "OH-(H₂O)1,4", "S0 free OH",
               "H-OH bend", "S1 (1 H-bond)", "S2 (2 H-bonds)", "S3 (3 H-bonds)", "S4 (4 H-bonds)",
               "ν2+ν3 protonated", "ν1+ν2 strongly bound"]


def move_pointer(display_name, x, y):
    """Moves the pointer to a screen point through the XTEST extension, without a click."""
    xlib = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for f in (xlib.XFlush, xlib.XCloseDisplay):
        f.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise WalkthroughFailure(f"cannot open display {display_name}")
    try:
        xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def general_3(value):
    """The hover card's numbers: at most three significant digits, as printf's %.3g."""
    return "%.3g" % value


def walk(session, tree):
    program = session.program
    alive = session.alive
    shot = session.shot

    window = every_group_to_results(session, tree)

    box = wait_for("the intervals check box", lambda: alive() and [
        n for n in tree.named(window, BOX) if tree.has(n, "SHOWING")])[0]
    check(tree.role(box) == "check box" and not tree.has(box, "CHECKED"),
          f"the results page offers the check box {BOX!r}, off")
    tree.press(box)
    wait_for("the intervals on", lambda: tree.has(box, "CHECKED"))

    # The batch command's intervals for the same input and lines (every group, first overtone).
    folder = session.path("interval_exports")
    os.makedirs(folder, exist_ok=True)
    batch_json, batch_csv = os.path.join(folder, "batch.json"), os.path.join(folder, "batch.csv")
    result = subprocess.run([os.path.join(os.path.dirname(program), "norvessa-aquagram"),
                             "--intervals", "-o", batch_json, "-o", batch_csv,
                             demo_1_path(program)], capture_output=True, text=True, timeout=120,
                            env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    check(result.returncode == 0, f"the batch command ran with --intervals ({result.stderr.strip()})")
    with open(batch_json, encoding="utf-8") as text:
        rows = {row["name"]: row for row in json.load(text)["rows"]}

    # The pointer up the top axis from the centre, until a point's card is read out with its
    # interval.
    chart = [n for n in tree.walk(window) if n.get_description() == CHART_TOOLTIP
             and tree.has(n, "SHOWING")]
    check(len(chart) == 1, "the chart is on screen")
    extents = chart[0].queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    centre_x, centre_y = extents.x + extents.width // 2, extents.y + extents.height // 2
    card = None
    for step in range(0, extents.height // 2, 3):
        move_pointer(session.env["DISPLAY"], centre_x, centre_y - step)
        try:
            card = wait_for("a hovered point", lambda: alive() and CARD.match(chart[0].get_name()),
                            timeout=0.3)
        except WalkthroughFailure:
            continue
        break
    check(card is not None, "moving over the chart reads out a point with its interval")
    log(f"hover card: {chart[0].get_name()}")
    line = rows.get(card["line"])
    check(line is not None, f"the hovered line {card['line']!r} is one the batch command plots")
    k = ASSIGNMENTS.index(card["assignment"])
    expected = line["interval"][k]
    check((card["lower"], card["upper"]) == (general_3(expected["lower"]),
                                             general_3(expected["upper"]))
          and int(card["n"]) == line["interval_n"],
          f"the card's interval {card['lower']} – {card['upper']} (n = {card['n']}) is the batch "
          f"command's {expected['lower']} – {expected['upper']} (n = {line['interval_n']})")
    shot("intervals_light_hover")

    # CSV through the real save dialog, against the batch command's table.
    exported = os.path.join(folder, "walk.csv")
    tree.press(showing(tree, window, "Export CSV"))
    answer_save_dialog(tree, "Export CSV", exported, alive)
    wait_for("the exported table", lambda: os.path.exists(exported))
    with open(exported, "rb") as window_file, open(batch_csv, "rb") as batch_file:
        window_bytes, batch_bytes = window_file.read(), batch_file.read()
    check(b" lower 95 %," in window_bytes.split(b"\r\n")[0],
          "the exported header has the lines' lower and upper 95 % columns")
    check(window_bytes == batch_bytes,
          f"the window's CSV equals `norvessa-aquagram --intervals` byte for byte "
          f"({len(batch_bytes)} bytes)")

    # The bands in every theme, and the check box in Japanese.
    for theme in ("Dark", "Aqua", "Light"):
        tree.press(tree.only(window, "Open Preview settings"))
        button = wait_for(f"the {theme} theme button", lambda theme=theme: alive() and tree.only(
            tree.app, f"Use the {theme} appearance"))
        click_node(session, tree, button)
        wait_for(f"the {theme} theme button checked", lambda: tree.has(button, "CHECKED"))
        settings = wait_for("the settings dialog", lambda: alive() and tree.window("Settings"))
        tree.press(showing(tree, settings, "Close"))
        wait_for("the settings dialog to close", lambda: not tree.window("Settings"))
        check(tree.has(box, "CHECKED"), f"{theme}: the intervals stay on")
        shot(f"intervals_{theme.lower()}")
    tree.press(tree.only(window, "Switch language to Japanese"))
    box_ja = wait_for("the Japanese check box", lambda: alive() and [
        n for n in tree.named(window, BOX_JA) if tree.has(n, "SHOWING")])[0]
    check(tree.role(box_ja) == "check box" and tree.has(box_ja, "CHECKED"),
          f"in Japanese the check box reads {BOX_JA!r} and is still on")
    shot("intervals_japanese")
    tree.press(tree.only(window, "言語を英語に切り替える"))
    wait_for("the English check box", lambda: alive() and [
        n for n in tree.named(window, BOX) if tree.has(n, "SHOWING")])

    close_and_expect_clean_end(session, "Norvessa Preview", alive)


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1]) if len(sys.argv) == 2 else ""
    sys.exit(run(sys.argv, walk, __doc__, program_args=[demo_1_path(program)]))
