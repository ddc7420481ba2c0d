#!/usr/bin/python3
"""Walks the real norvessa-preview along its route the way a screen reader user meets it.

Runs the built program on a private Xvfb display with its own session and accessibility buses
and works only through the accessibility tree:

1. the own-file card's button opens the real file dialog; the path of a fixture table is typed
   into its name field and Open pressed; the selection page shows that file; Back;
2. the Demo 1 card's button, found by its accessible name, opens the bundled workbook; the
   selection page's heading, file name, introduction, repeat warning and counter are read;
   the view switches to the list and back; three groups are checked through their entries'
   own action; Continue leads to the processing page;
3. on the processing page two differences are created against a baseline, one is renamed,
   two rows are chosen and Generate leads to the results page (processing_steps.py);
4. the results page is walked by results_steps.walk_results: provenance, zoom, a legend line
   hidden and shown, the table read and copied, and CSV, XLSX and PNG exported through the
   real save dialog and compared with the batch command's files for the same lines.

The window is then closed the way a window manager does, and a clean exit with an empty fault
log is expected.

usage: route_walkthrough.py PATH_TO_NORVESSA_PREVIEW

With NORVESSA_WALK_SHOTS set to a folder, screenshots of the pages are written there.
The display, the buses and their clean-up live in preview_session.py beside it.
"""

import os
import subprocess
import sys

from preview_session import (WAIT_S, WalkthroughFailure, check, close_and_expect_clean_end, log, run,
                             wait_for)
from results_steps import walk_results

WINDOW_TITLE = "Norvessa Preview"
OPEN_OWN_FILE = "Open a prepared MicroNIR data file"
DIALOG_TITLE = "Open MicroNIR data"
OPEN_DEMO_1 = "Open bundled Demo 1 — Natural Systems"
SELECT_HEADING = "Select sample groups to process"
CONTINUE = "Continue to row processing"
GENERATE = "Generate Classic-12 Aquagram®"
INTRO_TAIL = ". Not every group needs to be used — select the ones to carry forward."
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures",
                       "analysis", "workbook_twin.csv")
# Demo 1's sample names (tests/fixtures/demo_1_twin.csv) form 13 groups; seven of four scans
# set the expected count, so these six are named (counted by hand).
DEMO_1_WARNING = ("Repeat-count warning: expected 4; review Quartz (3), Gypsum (5), Opal (3), "
                  "Talc (3), Limestone (5), Obsidian (3).")
DEMO_1_FIRST_GROUPS = [("Basalt", 4), ("Granite", 4), ("Quartz", 3)]


def walk(session, tree):
    program_alive = session.alive
    shot = session.shot

    def showing(root, name):
        return [node for node in tree.named(root, name) if tree.has(node, "SHOWING")]

    def one_showing(root, name):
        found = showing(root, name)
        if len(found) != 1:
            raise WalkthroughFailure(f"expected one showing object named {name!r}, "
                                     f"found {len(found)}")
        return found[0]

    def the_one_showing(root, name):
        """For polling: the one showing object of that name, or None while there is not
        exactly one (a page still on its way in)."""
        found = showing(root, name)
        return found[0] if len(found) == 1 else None

    def group_list(root):
        lists = [node for node in tree.walk(root)
                 if tree.role(node) == "list" and tree.has(node, "SHOWING")]
        if len(lists) != 1:
            raise WalkthroughFailure(f"expected one showing list, found {len(lists)}")
        return lists[0]

    def entry_names(root):
        return [entry.get_name() for entry in tree.children(group_list(root))]

    wait_for("the program in the accessibility tree", lambda: program_alive() and tree.find_app())
    window = wait_for("a showing window named " + repr(WINDOW_TITLE),
                      lambda: program_alive() and tree.window(WINDOW_TITLE))
    wait_for("the own-file card", lambda: showing(window, OPEN_OWN_FILE))
    shot("empty_page")

    # --- a file of one's own, through the real file dialog ---
    tree.press(one_showing(window, OPEN_OWN_FILE))
    dialog = wait_for("the file dialog", lambda: program_alive() and tree.window(DIALOG_TITLE))
    log(f"dialog {DIALOG_TITLE!r} is up")
    name_field = wait_for("the dialog's file name field", lambda: [
        node for node in tree.walk(dialog)
        if tree.role(node) == "text" and tree.has(node, "SHOWING")
        and node.get_name().startswith("File name")])[0]
    path = os.path.abspath(FIXTURE)
    name_field.queryEditableText().setTextContents(path)
    wait_for("the typed path", lambda: name_field.queryText().getText(0, -1) == path)
    open_buttons = [node for node in tree.named(dialog, "Open")
                    if tree.role(node) == "push button" and tree.has(node, "SHOWING")]
    check(len(open_buttons) == 1, "the dialog offers one Open button")
    tree.press(open_buttons[0])
    wait_for("the dialog to close", lambda: program_alive() and not tree.window(DIALOG_TITLE))
    wait_for("the selection page", lambda: showing(window, SELECT_HEADING))
    check(bool(showing(window, "workbook_twin.csv")), "the selection page names workbook_twin.csv")
    check(bool(showing(window, "12 groups found in workbook_twin.csv" + INTRO_TAIL)),
          "the introduction counts 12 groups")
    check(bool(showing(window, "0 of 12 selected")), "the counter reads 0 of 12 selected")
    backs = [node for node in showing(window, "Back") if tree.role(node) == "push button"]
    check(len(backs) == 1, "one Back button shows")
    tree.press(backs[0])
    wait_for("the empty page again", lambda: showing(window, OPEN_DEMO_1))

    # --- Demo 1 through its card ---
    tree.press(one_showing(window, OPEN_DEMO_1))
    wait_for("the selection page of Demo 1", lambda: showing(window, "DEMO_1.xlsx"))
    check(bool(showing(window, SELECT_HEADING)), f"the heading reads {SELECT_HEADING!r}")
    check(bool(showing(window, "13 groups found in DEMO_1.xlsx" + INTRO_TAIL)),
          "the introduction counts 13 groups in DEMO_1.xlsx")
    check(bool(showing(window, DEMO_1_WARNING)), "the repeat warning names the six odd groups")
    check(bool(showing(window, "0 of 13 selected")), "the counter reads 0 of 13 selected")
    continue_button = one_showing(window, CONTINUE)
    check(not tree.has(continue_button, "ENABLED"), "Continue is disabled with nothing checked")
    names = entry_names(window)
    check(len(names) == 13, "the list holds 13 entries")
    check(names[:3] == [f"{name}\n(n={count})" for name, count in DEMO_1_FIRST_GROUPS],
          "the cards read name and count on two lines, in file order")
    shot("selection_cards")

    tree.press(one_showing(window, "List"))
    wait_for("the list view", lambda: entry_names(window)[0] == "Basalt  (n=4)")
    check(entry_names(window)[:3] == [f"{name}  (n={count})"
                                       for name, count in DEMO_1_FIRST_GROUPS],
          "the list view reads name and count on one line")
    shot("selection_list")
    tree.press(one_showing(window, "Cards"))
    wait_for("the cards view", lambda: entry_names(window)[0] == "Basalt\n(n=4)")

    entries = tree.children(group_list(window))
    for entry in entries[:3]:
        check(not tree.has(entry, "CHECKED"), f"{entry.get_name()!r} starts unchecked")
        tree.press(entry)
    wait_for("three checked groups", lambda: showing(window, "3 of 13 selected"))
    check(all(tree.has(entry, "CHECKED") for entry in entries[:3]),
          "the three entries report themselves checked")
    check(not any(tree.has(entry, "CHECKED") for entry in entries[3:]),
          "the other entries stay unchecked")
    tree.press(entries[1])
    wait_for("one unchecked again", lambda: showing(window, "2 of 13 selected"))
    tree.press(entries[1])
    wait_for("three checked again", lambda: showing(window, "3 of 13 selected"))
    wait_for("Continue enabled",
             lambda: (button := the_one_showing(window, CONTINUE)) is not None
             and tree.has(button, "ENABLED"))
    shot("selection_checked")

    tree.press(one_showing(window, CONTINUE))
    step_3 = tree.only(window, "Go to workflow step 3")
    wait_for("the processing stage", lambda: program_alive() and tree.has(step_3, "ENABLED")
             and [label.get_name() for label in tree.children(step_3)][0] == "●")
    marks = [tree.children(tree.only(window, f"Go to workflow step {stage}"))[0].get_name()
             for stage in range(1, 5)]
    check(marks == ["✓", "✓", "●", "○"], f"the rail marks read {''.join(marks)}")
    check(not showing(window, SELECT_HEADING), "the selection page is gone")
    shot("processing_page")

    # --- processing page ---
    # Subtract two groups from a third, rename one difference in the real dialog, choose two
    # rows and Generate (processing_steps.py).
    from processing_steps import processing_steps
    processing_steps(session, tree, window, shot)

    # --- results page ---
    # The processing steps plotted the group Granite and "Baseline corrected", their renamed
    # Basalt − Quartz, in list order. The batch command makes the same two lines in two runs.
    walk_results(session, tree, window,
                 [(["-g", "Granite"], ["Granite"]),
                  (["-g", "Basalt", "-b", "Quartz"], ["Baseline corrected"])],
                 "2 inputs — 1 original, 1 processed", program_alive, shot)
    # Back on the processing page, the choice cleared and the three prepared rows alone
    # ticked: a new result replaces the first, and is walked again.
    from processing_steps import row_entries
    tree.press(one_showing(window, "Back"))
    generate = wait_for("the processing page again", lambda: the_one_showing(window, GENERATE))
    tree.press(one_showing(window, "Clear selection"))
    wait_for("no row chosen", lambda: not tree.has(generate, "ENABLED"))
    prepared = [name for name, _ in DEMO_1_FIRST_GROUPS]
    for name in prepared:
        tree.press(row_entries(tree, window)[name])
    check(wait_for("the counter", lambda: showing(window, f"{len(prepared)} selected")),
          f"the counter reads {len(prepared)} selected")
    wait_for("Generate enabled", lambda: tree.has(generate, "ENABLED"))
    tree.press(generate)
    walk_results(session, tree, window, [(sum((["-g", name] for name in prepared), []), prepared)],
                 "3 inputs — 3 original, 0 processed", program_alive, shot)
    shot("results_page")

    close_and_expect_clean_end(session, WINDOW_TITLE, program_alive)


if __name__ == "__main__":
    sys.exit(run(sys.argv, walk, __doc__))
