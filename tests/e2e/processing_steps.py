"""The processing stage of the real norvessa-preview window, walked through its accessibility
tree as a screen reader meets it; route_walkthrough.py calls it once Continue was pressed.

processing_steps(session, tree, window, shot) chooses Subtract, checks two operands, chooses a
baseline, reads the caption, creates the two differences, renames one through the real rename
dialog, chooses two rows for the aquagram by their entries' toggle action, reads the counter
and the check states, and presses Generate, which must lead to the results stage.
"""

from preview_session import WalkthroughFailure, check, log, wait_for
MINUS = "\u2212"
ORIGINAL_HEADER = "▾ Original groups · SNV applied"
PROCESSED_HEADER = "▾ Processed results"
RENAMED = "Baseline corrected"


def showing(tree, root, name):
    return [node for node in tree.named(root, name) if tree.has(node, "SHOWING")]


def only_showing(tree, root, name):
    found = showing(tree, root, name)
    if len(found) != 1:
        raise WalkthroughFailure(f"expected one showing object named {name!r}, found {len(found)}")
    return found[0]


def showing_lists(tree, window):
    return [node for node in tree.walk(window)
            if tree.role(node) == "list" and tree.has(node, "SHOWING")]


def inputs_list(tree, window):
    """The left panel's list: section headers and one checkable entry per row."""
    for node in showing_lists(tree, window):
        names = [child.get_name() for child in tree.children(node)]
        if names and names[0] in (ORIGINAL_HEADER, "▸ Original groups · SNV applied"):
            return node
    raise WalkthroughFailure("no showing list starts with the section of the original groups")


def row_entries(tree, window):
    """The inputs list's row entries by name; a row entry holds its checkbox, a header
    holds nothing."""
    return {child.get_name(): child for child in tree.children(inputs_list(tree, window))
            if tree.children(child)}


def operands_and_baselines(tree, window, names):
    """The operands list and the baseline list, both listing exactly `names`: the baseline
    list is the one under the caption "Baseline group"."""
    operands, baselines = [], []
    for node in showing_lists(tree, window):
        if [entry.get_name() for entry in tree.children(node)] != names:
            continue
        captions = [child.get_name() for child in tree.children(node.get_parent())]
        (baselines if "Baseline group" in captions else operands).append(node)
    if len(operands) != 1 or len(baselines) != 1:
        raise WalkthroughFailure(f"no operands list and baseline list of {names}")
    return operands[0], baselines[0]


def entry(tree, listing, name):
    for child in tree.children(listing):
        if child.get_name() == name:
            return child
    raise WalkthroughFailure(f"no entry {name!r} in the list")


def processing_steps(session, tree, window, shot=lambda name: None):
    """shot(name) takes a screenshot of the display, or does nothing."""

    alive = session.alive

    wait_for("the processing page", lambda: alive() and showing(tree, window, "Inputs for Aquagram"))
    rows = list(wait_for("the prepared rows", lambda: row_entries(tree, window)))
    check(len(rows) >= 3, f"the inputs list holds the prepared rows {rows}")
    check(only_showing(tree, window, "0 selected"), "the counter reads 0 selected")
    generate = only_showing(tree, window, "Generate Classic-12 Aquagram®")
    check(not tree.has(generate, "ENABLED"), "Generate is disabled while no row is chosen")
    a, b, c = rows[:3]

    # Subtract: two operands against a baseline.
    tree.press(only_showing(tree, window, "Subtract"))
    create = wait_for("the subtract label",
                      lambda: showing(tree, window, "Create subtract row(s)"))[0]
    check(not tree.has(create, "ENABLED"), "Create subtract row(s) waits for operands and baseline")
    operands, baselines = operands_and_baselines(tree, window, rows)
    # A screen reader tells the three lists apart by the heading or caption above each.
    named = [inputs_list(tree, window).get_name(), operands.get_name(), baselines.get_name()]
    check(named == ["Inputs for Aquagram", "Operation", "Baseline group"],
          f"the inputs, operands and baseline lists are named {named}")
    for name in (a, b):
        tree.press(entry(tree, operands, name))
    wait_for("two checked operands", lambda: [tree.has(entry(tree, operands, n), "CHECKED")
                                              for n in (a, b, c)] == [True, True, False])
    log(f"checked the operands {a!r} and {b!r}")
    tree.press(entry(tree, baselines, c))
    caption = f"Creates 2 results: {a} {MINUS} {c}, {b} {MINUS} {c}"
    check(wait_for("the subtraction caption", lambda: showing(tree, window, caption)),
          f"the caption reads {caption!r}")
    check(wait_for("create enabled", lambda: tree.has(create, "ENABLED")),
          "Create subtract row(s) is enabled")
    tree.press(create)
    first, second = f"{a} {MINUS} {c}", f"{b} {MINUS} {c}"
    wait_for("the two differences", lambda: first in row_entries(tree, window))
    names = [child.get_name() for child in tree.children(inputs_list(tree, window))]
    check(names[-3:] == [PROCESSED_HEADER, first, second],
          f"the processed section lists {first!r} then {second!r}")

    # Rename the first difference through the real dialog.
    tree.press(only_showing(tree, window, f"Rename {first}"))
    dialog = wait_for("the rename dialog", lambda: alive() and tree.window("Rename row"))
    fields = [node for node in tree.walk(dialog) if tree.role(node) == "text"]
    check(len(fields) == 1, "the rename dialog holds one text field")
    text = fields[0].queryText()
    check(text.getText(0, -1) == first, f"the field starts with the current name {first!r}")
    fields[0].queryEditableText().setTextContents(f"  {RENAMED} ")
    tree.press(only_showing(tree, dialog, "OK"))
    wait_for("the renamed row", lambda: RENAMED in row_entries(tree, window))
    check(first not in row_entries(tree, window), f"{first!r} now reads {RENAMED!r}")

    # Choose two rows for the aquagram by their entries.
    for name in (RENAMED, b):
        tree.press(row_entries(tree, window)[name])
    check(wait_for("the counter", lambda: showing(tree, window, "2 selected")),
          "the counter reads 2 selected")
    entries = row_entries(tree, window)
    check(tree.has(entries[RENAMED], "CHECKED") and tree.has(entries[b], "CHECKED")
          and not tree.has(entries[a], "CHECKED"), "exactly the two chosen entries are checked")
    box = only_showing(tree, entries[RENAMED], f"Select {RENAMED} for the Aquagram")
    check(tree.role(box) == "check box" and tree.has(box, "CHECKED"),
          "the row's checkbox reports its check")
    check(wait_for("Generate enabled", lambda: tree.has(generate, "ENABLED")), "Generate is enabled")
    shot("processing_rows")

    tree.press(generate)
    step4 = only_showing(tree, window, "Go to workflow step 4")
    wait_for("the results stage", lambda: alive() and tree.children(step4)[0].get_name() == "●")
    log("Generate led to the results stage")
