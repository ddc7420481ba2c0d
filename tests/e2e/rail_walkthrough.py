#!/usr/bin/python3
"""Walks the real norvessa-preview window the way a screen reader meets it.

Runs the built program on a private Xvfb display with its own session and accessibility buses,
then reads and presses widgets only through the accessibility tree: the window by its title,
the four rail steps by their accessible names, descriptions and marks, the language buttons and
the settings button. It switches the language to Japanese and back, closes the window the way a
window manager does, and expects a clean exit with an empty fault log.

usage: rail_walkthrough.py PATH_TO_NORVESSA_PREVIEW

The display, the buses and their clean-up live in preview_session.py beside it.
"""

import os
import subprocess
import sys

from preview_session import (WAIT_S, WalkthroughFailure, check, log, read_store, run,
                             close_and_expect_clean_end, wait_for)

WINDOW_TITLE = "Norvessa Preview"
RAIL = [
    ("Open MicroNIR file", ".sam, CSV, or XLSX"),
    ("Select sample groups", "Choose the groups to prepare"),
    ("Process rows", "Average, Add, or Subtract"),
    ("Classic-12 WAMACS", "Aquagram® and results"),
]
AVAILABLE = "Select to return to this workflow step."
UNAVAILABLE = "Complete the earlier workflow steps first."
TO_ENGLISH = "Switch language to English"
TO_JAPANESE = "Switch language to Japanese"
SETTINGS_NAME = "Open Preview settings"
SETTINGS_TIP = "Settings"


def walk(session, tree):
    store = session.path("config", "Norvessa", "Norvessa.conf")

    program_alive = session.alive

    def app_ready():
        return program_alive() and tree.find_app()

    wait_for("the program in the accessibility tree", app_ready)
    window = wait_for("a showing window named " + repr(WINDOW_TITLE),
                      lambda: program_alive() and tree.window(WINDOW_TITLE))
    log(f"window {WINDOW_TITLE!r} found ({tree.role(window)})")
    check(wait_for("the stored language at start-up",
                   lambda: read_store(store).get("demo/language") == "English"),
          "start-up stored demo/language=English")

    # The rail: four steps found by name, only the first one open, marks and texts as labels.
    steps = []
    for stage, (title, detail) in enumerate(RAIL):
        step = tree.only(window, f"Go to workflow step {stage + 1}")
        open_ = stage == 0
        check(tree.has(step, "ENABLED") == open_ and tree.has(step, "SENSITIVE") == open_,
              f"step {stage + 1} is {'enabled' if open_ else 'disabled'}")
        check(step.get_description() == (AVAILABLE if open_ else UNAVAILABLE),
              f"step {stage + 1} describes itself as {step.get_description()!r}")
        labels = tree.children(step)
        check([tree.role(label) for label in labels] == ["label"] * 3,
              f"step {stage + 1} holds three labels")
        mark = "●" if open_ else "○"
        check([label.get_name() for label in labels] == [mark, title, detail],
              f"step {stage + 1} reads {mark} {title!r} {detail!r}")
        steps.append(step)
    boxes = [step.queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS) for step in steps]
    check(all(box.width > 0 and box.height > 0 for box in boxes)
          and all(a.y + a.height <= b.y for a, b in zip(boxes, boxes[1:])),
          "the steps lie on screen in stage order, top to bottom")
    check(not [node for node in tree.named(window, "Back") if tree.has(node, "SHOWING")],
          "no Back button shows: the start page is up, not the error page")

    # The controls at the foot of the rail.
    english = tree.only(window, TO_ENGLISH)
    japanese = tree.only(window, TO_JAPANESE)
    check(tree.has(english, "CHECKED") and not tree.has(japanese, "CHECKED"),
          "EN is checked and JA is not")
    check(all(tree.has(button, "ENABLED") for button in (english, japanese)),
          "both language buttons are enabled")
    settings = tree.only(window, SETTINGS_NAME)
    check(tree.role(settings) == "push button" and tree.has(settings, "ENABLED"),
          f"{SETTINGS_NAME!r} is an enabled push button")
    check(settings.get_description() == SETTINGS_TIP,
          f"the settings button carries the tip {SETTINGS_TIP!r}")

    # Switch to Japanese and back, pressing the buttons found above.
    def language_is(language, checked, unchecked):
        program_alive()
        return (read_store(store).get("demo/language") == language
                and tree.has(checked, "CHECKED") and not tree.has(unchecked, "CHECKED"))

    tree.press(japanese)
    check(wait_for("the switch to Japanese", lambda: language_is("Japanese", japanese, english)),
          "pressing JA stored demo/language=Japanese and checked JA")
    tree.press(english)
    check(wait_for("the switch back to English", lambda: language_is("English", english, japanese)),
          "pressing EN stored demo/language=English and checked EN")
    check(window.get_name() == WINDOW_TITLE, "the window title reads English again")
    check([english.get_name(), japanese.get_name()] == [TO_ENGLISH, TO_JAPANESE],
          "the language buttons read English again")
    for stage, (title, detail) in enumerate(RAIL):
        names = [label.get_name() for label in tree.children(steps[stage])]
        check(names[1:] == [title, detail], f"step {stage + 1} reads English again")

    close_and_expect_clean_end(session, WINDOW_TITLE, program_alive)

if __name__ == "__main__":
    sys.exit(run(sys.argv, walk, __doc__))
