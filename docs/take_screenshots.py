#!/usr/bin/python3
"""Takes the user guide's pictures from the real norvessa-preview window.

Starts the program on a private Xvfb display (the machinery of tests/e2e/preview_session.py),
with the bundled water-sources workbook named on its command line, and drives it through its
accessibility tree as a person would: checks groups, continues, builds a difference row, ticks
rows and generates the aquagram. After each stage it saves the window as a PNG.

usage: take_screenshots.py PATH_TO_NORVESSA_PREVIEW OUTPUT_FOLDER
(scripts/screenshots builds the program and runs this.)
"""

import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from preview_session import WalkthroughFailure, log, run, wait_for  # noqa: E402

WINDOW_TITLE = "Norvessa Preview"
GEOMETRY = "1280x820+0+0"
# Time for the last repaint to reach the display after the tree shows the new state.
SETTLE_S = 1.0


def bundled(program, name):
    folder = os.path.dirname(os.path.abspath(program))
    for root in (folder, os.path.join(folder, "..", "share", "norvessa")):
        path = os.path.join(root, "resources", "demo-data", name)
        if os.path.isfile(path):
            return os.path.normpath(path)
    raise SystemExit(f"no bundled {name} beside {program}")


class Mouse:
    """Real pointer clicks through the XTest extension, as a person's mouse makes them."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise WalkthroughFailure(f"cannot open display {display_name}")

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, 0, x, y, 0)
        self.x11.XFlush(self.display)
        time.sleep(0.1)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)
        time.sleep(0.2)

    def park(self, x, y):
        """Rests the pointer on a spot where no hover shows in a picture."""
        self.xtst.XTestFakeMotionEvent(self.display, 0, x, y, 0)
        self.x11.XFlush(self.display)


class Driver:
    def __init__(self, session, tree, output):
        self.session = session
        self.tree = tree
        self.output = output
        wait_for("the program in the accessibility tree", lambda: self.alive() and tree.find_app())
        self.window = wait_for("the window", lambda: self.alive() and tree.window(WINDOW_TITLE))
        self.mouse = Mouse(session.env["DISPLAY"])

    def alive(self):
        if self.session.preview.poll() is not None:
            raise WalkthroughFailure("the program ended early:\n" + self.session.program_output())
        return True

    def showing(self, name, role=None):
        return [node for node in self.tree.named(self.window, name)
                if self.tree.has(node, "SHOWING") and (role is None or self.tree.role(node) == role)]

    def one(self, name, role=None):
        return wait_for(f"{name!r} on screen", lambda: self.alive() and self.showing(name, role))[0]

    def click(self, node):
        box = node.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
        self.mouse.click(box.x + box.width // 2, box.y + box.height // 2)

    def press(self, name, role=None):
        node = self.one(name, role)
        wait_for(f"{name!r} enabled", lambda: self.tree.has(node, "ENABLED"))
        self.click(node)

    def list_item(self, starts_with):
        """A showing list entry whose name begins with this text (group cards read "Tap\\n(n=4)")."""
        def find():
            for node in self.tree.walk(self.window):
                if (self.tree.role(node) == "list item" and self.tree.has(node, "SHOWING")
                        and node.get_name().split("\n")[0] == starts_with):
                    return node
            return None
        return wait_for(f"list entry {starts_with!r}", lambda: self.alive() and find())

    def lists_beside(self, label):
        """The showing lists that share a parent with the label of this text."""
        def find():
            for node in self.showing(label, "label"):
                parent = node.get_parent()
                found = [child for child in self.tree.children(parent)
                         if self.tree.role(child) == "list" and self.tree.has(child, "SHOWING")]
                if found:
                    return found
            return None
        return wait_for(f"a list beside {label!r}", lambda: self.alive() and find())

    def entry_of(self, list_node, name):
        return wait_for(f"entry {name!r}", lambda: next(
            (child for child in self.tree.children(list_node) if child.get_name() == name), None))

    def marks(self):
        return "".join(self.tree.children(self.tree.only(self.window, f"Go to workflow step {n}"))[0]
                       .get_name() for n in range(1, 5))

    def at_stage(self, marks):
        wait_for(f"the rail reading {marks}", lambda: self.alive() and self.marks() == marks)

    def shoot(self, name):
        box = self.window.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
        # The empty part of the rail, below the stages.
        self.mouse.park(box.x + 120, box.y + box.height - 180)
        time.sleep(SETTLE_S)
        path = os.path.join(self.output, name)
        subprocess.run(["import", "-display", self.session.env["DISPLAY"], "-window", "root",
                        "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}", "+repage", path],
                       check=True)
        log(f"saved {path} ({box.width}x{box.height})")


def opening(driver):
    driver.at_stage("●○○○")
    driver.shoot("stage-1-open.png")


def workflow(driver):
    driver.at_stage("✓●○○")
    for group in ("Tap", "Distilled", "Sea", "River"):
        driver.click(driver.list_item(group))
    driver.one("4 of 12 selected")
    driver.shoot("stage-2-select.png")

    driver.press("Continue to row processing")
    driver.at_stage("✓✓●○")
    # A difference row: Sea against the Distilled baseline.
    # Difference rows: Tap, Sea and River against the Distilled baseline.
    driver.press("Subtract", "radio button")
    operands, baseline = driver.lists_beside("Operation"), driver.lists_beside("Baseline group")
    for group in ("Tap", "Sea", "River"):
        driver.click(driver.entry_of(operands[0], group))
    driver.click(driver.entry_of(baseline[0], "Distilled"))
    driver.press("Create subtract row(s)")
    for row in ("Tap − Distilled", "Sea − Distilled", "River − Distilled"):
        driver.press(f"Select {row} for the Aquagram", "check box")
    driver.one("3 selected")
    driver.shoot("stage-3-process.png")

    driver.press("Generate Classic-12 Aquagram®")
    driver.at_stage("✓✓✓●")
    driver.shoot("stage-4-results.png")


def error(driver):
    driver.one("View input guidance")
    driver.shoot("error-page.png")


def sessions(program):
    common = ["-qwindowgeometry", GEOMETRY]
    return [
        ("opening page", opening, common),
        ("the water-sources workbook", workflow, common + [bundled(program, "DEMO_2.xlsx")]),
        ("a file that is not there", error, common + ["/no/such/folder/scans.csv"]),
    ]


def main(argv):
    if len(argv) == 5 and argv[3] == "--session":
        program, output, index = argv[1], argv[2], int(argv[4])
        what, drive, args = sessions(program)[index]
        log(f"--- {what}")
        return run([argv[0], program], lambda session, tree: drive(Driver(session, tree, output)),
                   __doc__, program_args=args)
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    os.makedirs(argv[2], exist_ok=True)
    # One process per session: the accessibility library stays bound to the first bus it meets.
    for index in range(len(sessions(argv[1]))):
        status = subprocess.call([sys.executable, os.path.abspath(__file__), argv[1], argv[2],
                                  "--session", str(index)])
        if status != 0:
            return status
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
