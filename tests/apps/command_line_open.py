#!/usr/bin/python3
"""A file named on norvessa-preview's command line opens at start, as a dropped file does.

Runs the real program on a private Xvfb display, as a desktop entry or a file manager starts
it, and reads the window through its accessibility tree: a bundled workbook leads straight to
the selection stage, a missing file to the error page that names it. Each run also passes
Qt's own option "-platform xcb", which must reach Qt and not be taken for a second file. The
window is then closed as a window manager does, and the program must exit with status 0.

usage: command_line_open.py PATH_TO_NORVESSA_PREVIEW
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from preview_session import (WAIT_S, WalkthroughFailure, check, log, run,  # noqa: E402
                             send_close_request, wait_for)

WINDOW_TITLE = "Norvessa Preview"
ERROR_PAGE_BUTTON = "View input guidance"


def bundled_demo(program):
    """DEMO_1.xlsx of the program's own data, in a build tree or an installed one."""
    folder = os.path.dirname(os.path.abspath(program))
    for root in (folder, os.path.join(folder, "..", "share", "norvessa")):
        path = os.path.join(root, "resources", "demo-data", "DEMO_1.xlsx")
        if os.path.isfile(path):
            return os.path.normpath(path)
    raise SystemExit(f"no bundled DEMO_1.xlsx beside {program}")


def stage_marks(tree, window):
    marks = []
    for stage in range(1, 5):
        step = tree.only(window, f"Go to workflow step {stage}")
        marks.append(tree.children(step)[0].get_name())
    return "".join(marks)


def showing(tree, window, name):
    return [node for node in tree.named(window, name) if tree.has(node, "SHOWING")]


def walk_to(expect):
    def walk(session, tree):
        preview = session.preview

        def alive():
            if preview.poll() is not None:
                raise WalkthroughFailure(
                    f"the program ended early with status {preview.returncode}:\n"
                    + session.program_output())
            return True

        wait_for("the program in the accessibility tree", lambda: alive() and tree.find_app())
        window = wait_for("the window", lambda: alive() and tree.window(WINDOW_TITLE))
        expect(tree, window)
        wait_for("the window on the display",
                 lambda: alive() and send_close_request(session.env["DISPLAY"], preview.pid,
                                                        WINDOW_TITLE))
        try:
            status = preview.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            raise WalkthroughFailure("the program did not end after its window was closed")
        check(status == 0, f"the program exited with status {status}")
    return walk


def expect_selection(tree, window):
    marks = wait_for("the selection stage", lambda: stage_marks(tree, window) == "✓●○○")
    check(marks, "the rail reads ✓●○○: the workbook opened and the selection stage is current")
    step = tree.only(window, "Go to workflow step 2")
    check(tree.has(step, "ENABLED"), "the selection step is open")
    check(showing(tree, window, "DEMO_1.xlsx"), "the selection page names DEMO_1.xlsx")
    check(showing(tree, window, "Continue to row processing"),
          "the selection page offers Continue to row processing")
    check(not showing(tree, window, ERROR_PAGE_BUTTON), "no error page shows")


def expect_error(name):
    def expect(tree, window):
        wait_for("the error page", lambda: showing(tree, window, ERROR_PAGE_BUTTON))
        check(showing(tree, window, "Back"), "the error page shows with its Back button")
        check(showing(tree, window, name), f"the error page names {name!r}")
        check(stage_marks(tree, window) == "●○○○", "the rail counts the error page as stage 1")
    return expect


def cases(program):
    missing = "/nonexistent-folder/missing-scans.csv"
    return [
        ("a bundled workbook", expect_selection, ["-platform", "xcb", bundled_demo(program)]),
        ("a missing file", expect_error("missing-scans.csv"), [missing, "-platform", "xcb"]),
    ]


def main(argv):
    if len(argv) == 4 and argv[2] == "--case":
        what, expect, args = cases(argv[1])[int(argv[3])]
        log(f"--- {what}: norvessa-preview {' '.join(args)}")
        return run(argv[:2], walk_to(expect), __doc__, program_args=args)
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    # One process per run: the accessibility library stays bound to the first bus it meets.
    for index in range(len(cases(argv[1]))):
        status = subprocess.call([sys.executable, os.path.abspath(__file__), argv[1], "--case",
                                  str(index)])
        if status != 0:
            return status
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
