#!/usr/bin/python3
"""Walks a table of 200,000 one-scan groups through the real norvessa-preview's selection page,
as a screen reader user would.

The table is written into a temporary folder and named on the command line. The group list must
offer every group as an entry of its own, the last one too, under its name and count; an entry
far out of view is checked through its action and says so, with a state change a listener hears;
Select all and Clear selection reach every entry, the counter and Continue follow, and the list
view renames the entries. The walk never descends into the list's children as a whole: a screen
reader asks for the entries it needs.

usage: long_list_walkthrough.py PATH_TO_NORVESSA_PREVIEW
"""

import os
import sys
import tempfile

from preview_session import WalkthroughFailure, check, close_and_expect_clean_end, log, run, wait_for

WINDOW_TITLE = "Norvessa Preview"
GROUPS = 200_000
CONTINUE = "Continue to row processing"
# The segment buttons of the view control show as toggle buttons or as radio buttons.
BUTTON_ROLES = ("push button", "toggle button", "check box", "radio button")


def write_table(folder):
    path = os.path.join(folder, "long_list.csv")
    with open(path, "w", encoding="utf-8") as table:
        table.write("Sample,1300,1342,1400,1450,1512,1550\n")
        for g in range(GROUPS):
            table.write(f"G{g},0.1,0.2,0.{g % 7 + 3},0.4,0.5,0.6\n")
    return path


def walk(session, tree):
    def alive():
        if not session.alive():
            raise WalkthroughFailure("the program is no longer running:\n"
                                     + session.program_output())
        return True

    def outside_lists(node):
        yield node
        if tree.role(node) == "list":
            return
        for child in tree.children(node):
            yield from outside_lists(child)

    wait_for("the program in the accessibility tree", lambda: alive() and tree.find_app())
    window = wait_for("the window", lambda: alive() and tree.window(WINDOW_TITLE))

    def showing(name):
        return [node for node in outside_lists(window)
                if node.get_name() == name and tree.has(node, "SHOWING")]

    def button(name):
        found = [node for node in showing(name) if tree.role(node) in BUTTON_ROLES]
        if len(found) != 1:
            raise WalkthroughFailure(f"expected one showing button {name!r}, found {len(found)}")
        return found[0]

    wait_for("the selection page", lambda: alive() and showing(f"0 of {GROUPS} selected"))
    lists = [node for node in outside_lists(window)
             if tree.role(node) == "list" and tree.has(node, "SHOWING")]
    check(len(lists) == 1, "one group list shows")
    groups = lists[0]
    check(groups.get_name() == "Select sample groups to process",
          "the list is named by the page's heading")
    check(groups.get_child_count() == GROUPS, f"the list offers {GROUPS} entries")
    first = groups.get_child_at_index(0)
    last = groups.get_child_at_index(GROUPS - 1)
    check(first.get_name() == "G0\n(n=1)", "the first entry reads its name and count")
    check(last.get_name() == f"G{GROUPS - 1}\n(n=1)", "the last entry reads its name and count")
    check(tree.role(last) == "list item", "entries are list items")
    check(last.get_index_in_parent() == GROUPS - 1, "the last entry knows its place")
    check(not tree.has(last, "SHOWING"), "the last entry is out of view")
    check(not tree.has(last, "CHECKED"), "the last entry starts unchecked")

    tree.listen("object:state-changed:checked")
    tree.press(last)
    wait_for("one checked group", lambda: alive() and showing(f"1 of {GROUPS} selected"))
    check(tree.has(last, "CHECKED"), "the entry pressed out of view reports itself checked")
    heard = wait_for("the check change announced",
                     lambda: [event for event in tree.heard()
                              if event[2] == f"G{GROUPS - 1}\n(n=1)" and event[3] == 1])
    log(f"heard {heard[0]}")
    wait_for("Continue enabled", lambda: tree.has(button(CONTINUE), "ENABLED"))

    tree.press(button("Select all"))
    wait_for("every group checked", lambda: alive() and showing(f"{GROUPS} of {GROUPS} selected"))
    middle = groups.get_child_at_index(GROUPS // 2)
    check(tree.has(middle, "CHECKED") and tree.has(first, "CHECKED"),
          "entries in and out of view report themselves checked")
    tree.press(button("Clear selection"))
    wait_for("no group checked", lambda: alive() and showing(f"0 of {GROUPS} selected"))
    check(not tree.has(last, "CHECKED"), "the cleared entry reports itself unchecked")
    check(not tree.has(button(CONTINUE), "ENABLED"), "Continue is disabled again")

    tree.press(button("List"))
    wait_for("the list view", lambda: groups.get_child_at_index(0).get_name() == "G0  (n=1)")
    check(groups.get_child_at_index(GROUPS - 1).get_name() == f"G{GROUPS - 1}  (n=1)",
          "the last entry reads on one line in the list view")
    session.shot("long_list")
    close_and_expect_clean_end(session, WINDOW_TITLE, alive)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="norvessa-long-list-") as folder:
        table = write_table(folder)
        sys.exit(run(sys.argv, walk, __doc__, program_args=[table]))
