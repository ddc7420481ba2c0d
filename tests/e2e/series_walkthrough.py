#!/usr/bin/python3
"""Walks a measurement series through the real norvessa-preview, as a screen reader user would.

The own-file card's button opens the real file dialog, and the 35 .sam files of the folder
"Run 7" of the numpy-made series (tests/fixtures/analysis/make_series_expected.py) are chosen
together in its name field, each in quotes as the dialog writes a selection of several files. The selection page
must name the series by its folder and file count and list its seven groups with their repeat
counts; the language switch shows it in Japanese and back. Select all, Continue, Select all and
Generate lead to the results page, whose provenance names the series; the CSV exported through
the real save dialog must equal, field by field and byte by byte, what the batch command
norvessa-aquagram writes for the same folder.

usage: series_walkthrough.py PATH_TO_NORVESSA_PREVIEW

With NORVESSA_WALK_SHOTS set to a folder, screenshots of the selection page (English and
Japanese) and the results are written there.
"""

import os
import subprocess
import sys

from preview_session import WalkthroughFailure, check, close_and_expect_clean_end, log, run, wait_for
from results_steps import answer_save_dialog, read_back, showing

WINDOW_TITLE = "Norvessa Preview"
OPEN_OWN_FILE = "Open a prepared MicroNIR data file"
DIALOG_TITLE = "Open MicroNIR data"
TO_JAPANESE = "Switch language to Japanese"
TO_ENGLISH_JA = "言語を英語に切り替える"
SERIES = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                      "fixtures", "analysis", "Run 7"))
SOURCE = "Run 7/  ·  35 MicroNIR files"
SOURCE_JA = "Run 7/  ·  MicroNIR ファイル 35 件"
INTRO = ("7 groups found in Run 7/. Not every group needs to be used — select the ones to carry "
         "forward.")
GROUPS = [("Basalt", 4), ("Granite", 4), ("Leaf", 4), ("Milk", 11), ("Quartz", 4), ("Talc", 4),
          ("Water", 4)]
WARNING = "Repeat-count warning: expected 4; review Milk (11)."


def walk(session, tree):
    alive = session.alive
    shot = session.shot

    def shown(root, name):
        return [node for node in tree.named(root, name) if tree.has(node, "SHOWING")]

    def press_when_enabled(root, name):
        node = wait_for(f"{name!r} showing and enabled",
                        lambda: alive() and [n for n in shown(root, name) if tree.has(n, "ENABLED")])
        tree.press(node[0])

    def name_field(dialog):
        return wait_for("the dialog's file name field", lambda: [
            node for node in tree.walk(dialog)
            if tree.role(node) == "text" and tree.has(node, "SHOWING")
            and node.get_name().startswith("File name")])[0]

    def type_and_open(dialog, text):
        field = name_field(dialog)
        field.queryEditableText().setTextContents(text)
        wait_for("the typed names", lambda: field.queryText().getText(0, -1) == text)
        buttons = wait_for("the dialog's Open button enabled", lambda: [
            node for node in tree.named(dialog, "Open") if tree.role(node) == "push button"
            and tree.has(node, "SHOWING") and tree.has(node, "ENABLED")])
        check(len(buttons) == 1, "the dialog offers one Open button")
        tree.press(buttons[0])

    wait_for("the program in the accessibility tree", lambda: alive() and tree.find_app())
    window = wait_for("the window", lambda: alive() and tree.window(WINDOW_TITLE))
    wait_for("the own-file card", lambda: shown(window, OPEN_OWN_FILE))
    check(bool(shown(window, "Several .sam files or a folder open as one series.")),
          "the own-file card says several .sam files or a folder open as one series")

    # --- the series' files, chosen together in the real file dialog ---
    tree.press(shown(window, OPEN_OWN_FILE)[0])
    dialog = wait_for("the file dialog", lambda: alive() and tree.window(DIALOG_TITLE))
    names = sorted(n for n in os.listdir(SERIES) if n.endswith(".sam"))
    check(len(names) == 35, "the fixture folder holds 35 .sam files")
    # Several names in quotes, as the dialog writes them for a selection of several files.
    type_and_open(dialog, " ".join(f'"{os.path.join(SERIES, n)}"' for n in names))
    wait_for("the dialog to close", lambda: alive() and not tree.window(DIALOG_TITLE))

    wait_for("the selection page of the series", lambda: alive() and shown(window, SOURCE))
    check(bool(shown(window, INTRO)), "the introduction counts 7 groups in Run 7/")
    check(bool(shown(window, WARNING)), "the repeat warning names Milk (11)")
    check(bool(shown(window, "0 of 7 selected")), "the counter reads 0 of 7 selected")
    lists = [node for node in tree.walk(window) if tree.role(node) == "list"
             and tree.has(node, "SHOWING")]
    check(len(lists) == 1, "one group list shows")
    entries = [entry.get_name() for entry in tree.children(lists[0])]
    check(entries == [f"{name}\n(n={count})" for name, count in GROUPS],
          f"the groups and their repeat counts are the series' in file order ({entries})")
    shot("series_selection_en")

    tree.press(tree.only(window, TO_JAPANESE))
    wait_for("the Japanese source line", lambda: alive() and shown(window, SOURCE_JA))
    check(bool(shown(window, "Run 7/ で 7 個のサンプル群が見つかりました。すべての群を使う必要はありません。"
                             "使用する群を選択してください。")),
          "the introduction reads in Japanese")
    shot("series_selection_ja")
    tree.press(tree.only(window, TO_ENGLISH_JA))
    wait_for("the English source line again", lambda: alive() and shown(window, SOURCE))

    # --- every group to the aquagram ---
    tree.press(showing(tree, window, "Select all"))
    press_when_enabled(window, "Continue to row processing")
    wait_for("the processing page",
             lambda: alive() and shown(window, "Generate Classic-12 Aquagram®"))
    tree.press(showing(tree, window, "Select all"))
    press_when_enabled(window, "Generate Classic-12 Aquagram®")
    provenance = SOURCE + "  ·  SNV applied  ·  7 inputs — 7 original, 0 processed"
    wait_for("the provenance line", lambda: alive() and shown(window, provenance))
    log("results page names the series")
    shot("series_results")

    # --- the CSV export against the batch command on the same folder ---
    folder = session.path("exports")
    os.makedirs(folder, exist_ok=True)
    exported = os.path.join(folder, "series.csv")
    tree.press(showing(tree, window, "Export CSV"))
    answer_save_dialog(tree, "Export CSV", exported, alive)
    wait_for("the exported CSV", lambda: os.path.exists(exported))
    batch = os.path.join(folder, "batch.csv")
    result = subprocess.run([os.path.join(os.path.dirname(session.program), "norvessa-aquagram"),
                             SERIES, "-o", batch], capture_output=True, text=True, timeout=60,
                            env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
    check(result.returncode == 0 and result.stderr == "",
          f"the batch command read the folder ({result.stderr.strip()})")
    records = read_back("csv", exported)["records"]
    check(records == read_back("csv", batch)["records"] and len(records) == 13,
          "every field of the window's CSV is the batch command's for the same folder")
    with open(exported, "rb") as a, open(batch, "rb") as b:
        check(a.read() == b.read(), "the two CSV files are the same bytes")

    close_and_expect_clean_end(session, WINDOW_TITLE, alive)


if __name__ == "__main__":
    sys.exit(run(sys.argv, walk, __doc__))
