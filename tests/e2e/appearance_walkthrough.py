#!/usr/bin/python3
"""Switches the real window's theme and text size the way a user does, and looks at the screen.

Runs the built program on a private Xvfb display with its own session and accessibility buses,
opens the settings dialog through the rail's settings button, clicks each theme button (found by
its accessible name) with the mouse, then toggles two of them through their accessible action as a
screen reader does, moves the font-size slider to 200 % and back to 100 %, and after every change
reads the stored preference, grabs the whole screen with ImageMagick's import and checks the
window's background colour on it (and where the rail ends, at 200 % and 100 %). With NORVESSA_SCREENSHOT_DIR
set, the pictures are kept there to be looked at.

usage: appearance_walkthrough.py PATH_TO_NORVESSA_PREVIEW

The display, the buses and their clean-up live in preview_session.py beside it.
"""

import ctypes
import os
import subprocess
import sys

from preview_session import (WAIT_S, WalkthroughFailure, check, log, read_store, run,
                             close_and_expect_clean_end, wait_for)

WINDOW_TITLE = "Norvessa Preview"
SETTINGS_NAME = "Open Preview settings"
# Window background of each theme at a point of the content column clear of pages and dialogs
# (the content's bottom-right corner, inside the 40 × 30 px page margin).
BACKGROUNDS = {"Dark": (0x1E, 0x1F, 0x24), "Light": (0xE6, 0xE6, 0xE6)}
RAIL_WIDTH = {100: 246, 200: 492}
# Above the usual text the rail stops at this share of the window's width (in percent).
RAIL_WINDOW_SHARE = 35


def screen_pixels(display, path, points):
    """Grabs the screen into path and returns the colours at the given points."""
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["import", "-window", "root", path], env=env, check=True, timeout=WAIT_S)
    colours = []
    for x, y in points:
        out = subprocess.run(["/usr/bin/convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8",
                              "txt:-"], check=True, capture_output=True, text=True,
                             timeout=WAIT_S).stdout
        # "0,0: (30,31,36)  #1E1F24  srgb(30,31,36)"
        hex_part = out.split("#")[-1].split()[0]
        colours.append(tuple(int(hex_part[i:i + 2], 16) for i in (0, 2, 4)))
    return colours


def click(display_name, x, y):
    """A left click at a screen point through the XTEST extension, as a mouse gives it."""
    xlib = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for f in (xlib.XFlush, xlib.XCloseDisplay):
        f.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise WalkthroughFailure(f"cannot open display {display_name}")
    try:
        xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
        xtst.XTestFakeButtonEvent(display, 1, 1, 0)
        xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def click_node(session, tree, node):
    box = node.queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    click(session.env["DISPLAY"], box.x + box.width // 2, box.y + box.height // 2)


def walk(session, tree):
    store = session.path("config", "Norvessa", "Norvessa.conf")
    shots = os.environ.get("NORVESSA_SCREENSHOT_DIR") or session.path("shots")
    os.makedirs(shots, exist_ok=True)

    program_alive = session.alive

    wait_for("the program in the accessibility tree", lambda: program_alive() and tree.find_app())
    window = wait_for("a showing window named " + repr(WINDOW_TITLE),
                      lambda: program_alive() and tree.window(WINDOW_TITLE))
    extents = window.queryComponent().getExtents(tree.pyatspi.DESKTOP_COORDS)
    corner = (extents.x + extents.width - 12, extents.y + extents.height - 10)
    log(f"window at {extents.x},{extents.y} {extents.width}x{extents.height}")

    def dialog_of(node):
        """The top-level window (a dialog) that holds this node."""
        while node.get_parent() is not None and node.get_parent() != tree.app:
            node = node.get_parent()
        return node

    def rail_width(percent):
        """The rail's width at a text scale, held to its share of the window's width."""
        return max(min(RAIL_WIDTH[percent], extents.width * RAIL_WINDOW_SHARE // 100),
                   min(RAIL_WIDTH[percent], RAIL_WIDTH[100]))

    def rail_edge(percent, path):
        """The rail's 1 px right edge (#c8d0da in Light) on screen, with the window's background
        right beside it, where the settings dialog (which grows with the text) leaves it
        uncovered: near the window's bottom or else near its top."""
        x = extents.x + rail_width(percent)
        box = dialog_of(dialog_buttons["Light"]).queryComponent().getExtents(
            tree.pyatspi.DESKTOP_COORDS)
        for y in (extents.y + extents.height - 40, extents.y + 20):
            covered = (box.x - 2 <= x <= box.x + box.width + 2
                       and box.y - 2 <= y <= box.y + box.height + 2)
            if not covered:
                return screen_pixels(session.env["DISPLAY"], path, [(x - 1, y), (x, y)]) == [
                    (0xC8, 0xD0, 0xDA), BACKGROUNDS["Light"]]
        raise WalkthroughFailure("the settings dialog covers the rail's edge from top to bottom")

    tree.press(tree.only(window, SETTINGS_NAME))
    dialog_buttons = {}
    for theme in ("Dark", "Aqua", "Light"):
        dialog_buttons[theme] = wait_for(
            f"the {theme} theme button",
            lambda theme=theme: program_alive() and tree.only(
                tree.app, f"Use the {theme} appearance"))

    for theme in ("Dark", "Aqua", "Light"):
        # With the mouse first.
        click_node(session, tree, dialog_buttons[theme])
        check(wait_for(f"the switch to {theme}",
                       lambda: program_alive()
                       and read_store(store).get("demo/appearance_theme") == theme),
              f"pressing {theme} stored demo/appearance_theme={theme}")
        path = os.path.join(shots, f"e2e-{theme.lower()}-100.png")

        def shows_theme():
            (colour,) = screen_pixels(session.env["DISPLAY"], path, [corner])
            if theme in BACKGROUNDS:
                return colour == BACKGROUNDS[theme] and colour
            # Aqua: the gradient's pale end, blue well above red.
            return colour[2] > colour[0] + 60 and colour
        colour = wait_for(f"the {theme} background on screen", shows_theme)
        log(f"{theme}: the window background reads {colour} on screen ({path})")

    # With a screen reader: the buttons' Toggle action chooses the theme as a click does.
    for theme in ("Dark", "Light"):
        tree.press(dialog_buttons[theme])
        check(wait_for(f"the toggle to {theme}",
                       lambda: program_alive()
                       and read_store(store).get("demo/appearance_theme") == theme),
              f"toggling {theme} through its accessible action stored "
              f"demo/appearance_theme={theme}")

    slider = wait_for("the font-size slider", lambda: program_alive() and next(
        (node for node in tree.walk(tree.app) if tree.role(node) == "slider"), None))
    for percent in (200, 100):
        slider.queryValue().currentValue = percent / 10
        check(wait_for(f"the text scale {percent} %",
                       lambda: program_alive()
                       and read_store(store).get("demo/font_scale") == str(percent)),
              f"the slider stored demo/font_scale={percent}")
        path = os.path.join(shots, f"e2e-light-{percent}.png")
        check(wait_for(f"the rail's edge at {rail_width(percent)} px",
                       lambda: program_alive() and rail_edge(percent, path)),
              f"the rail ends at {rail_width(percent)} px at {percent} % on screen ({path})")

    close_and_expect_clean_end(session, WINDOW_TITLE, program_alive)


if __name__ == "__main__":
    sys.exit(run(sys.argv, walk, __doc__))
