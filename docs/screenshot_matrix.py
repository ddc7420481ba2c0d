#!/usr/bin/python3
"""Pictures of every page and dialog of the real norvessa-preview window, in both languages,
every theme and text size, to be looked at.

For each combination of language (English, Japanese), theme (Light, Dark, Aqua) and text size
(100 %, 200 %), and at display ratio 200 in Light, it starts the program at 1060 x 720 on a
private Xvfb display with a fresh preferences store holding that choice (the machinery of
tests/e2e/preview_session.py), and walks it through its accessibility tree as a person would:
the opening page and its help topics, the settings and their language list, the open dialog,
the error page of a bad file, the selection page as cards and as a list, the processing page
and its rename dialog (a row renamed to a long name that the lists, legends and table shorten),
the results page with its help topics, the overall-mean table, the save
dialog and the message box of a failed export, a saved export's status (also after a switch to
the other language), a legend tooltip, intervals, and the spectra dialog at each stage, with the
spread and a hover card. A page that scrolls (large text) is pictured again scrolled to its end.
Each picture is the window together with the dialog on show. The pictures go to
OUTPUT/<combination>/, with one contact sheet per combination and OUTPUT/index.html, a table
of every picture by name and combination.

usage: screenshot_matrix.py PATH_TO_NORVESSA_PREVIEW OUTPUT_FOLDER [--jobs N] [--only NAME,...]
  --jobs N      combinations walked at the same time (default 4), each on its own display
  --only        only these combinations, as named in the output (en-light-100, ja-light-100-r200)
"""

import argparse
import html
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import preview_session  # noqa: E402
from preview_session import WalkthroughFailure, log, run, wait_for  # noqa: E402
from take_screenshots import Driver, Mouse  # noqa: E402

GEOMETRY = "1060x720+0+0"
SCREEN = (1400, 1000)  # the private display's size (preview_session.py)
# Time for the last repaint to reach the display after the tree shows the new state.
SETTLE_S = 0.7

THEMES = ("Light", "Dark", "Aqua")
LANGUAGES = {"en": "English", "ja": "Japanese"}

# The accessible names the walk presses, in each language.
NAMES = {
    "en": {
        "title": "Norvessa Preview",
        "settings": "Open Preview settings",
        "other_language": "Switch language to Japanese",
        "settings_title": "Settings",
        "info": "Information about ",
        "choose": "Open a prepared MicroNIR data file",
        "open_title": "Open MicroNIR data",
        "open": ("Open", "&Open"),
        "back": "Back",
        "guidance": "View input guidance",
        "demo_2": "Open bundled Demo 2 — Water",
        "list_view": "List",
        "card_view": "Cards",
        "continue": "Continue to row processing",
        "subtract": "Subtract",
        "operation": "Operation",
        "baseline": "Baseline group",
        "create": "Create subtract row(s)",
        "select_row": "Select {} for the Aquagram",
        "rename": "Rename {}",
        "rename_title": "Rename row",
        "generate": "Generate Classic-12 Aquagram®",
        "table": "View overall mean result table",
        "table_title": "Overall mean result table",
        "intervals": "Show 95 % intervals",
        "export_csv": "Export CSV",
        "export_csv_title": "Export CSV",
        "save": ("Save", "&Save"),
        "spectra": "View prepared spectra",
        "spectra_title": "Prepared spectra",
        "spread": "Show spread of scans",
        "spectra_chart": "Spectra chart",
        "saved": "Saved {}",
        "stages": ("SNV", "Raw"),
        "closers": ("Close", "Cancel", "OK", "&OK", "&Cancel"),
    },
    "ja": {
        "title": "Norvessa プレビュー版",
        "settings": "設定",
        "other_language": "言語を英語に切り替える",
        "settings_title": "設定",
        "info": "説明を開く: ",
        "choose": "MicroNIR データファイルを開く",
        "open_title": "MicroNIR データを開く",
        "open": ("開く", "開く(O)", "開く(&O)"),
        "back": "戻る",
        "guidance": "入力ガイドを表示",
        "demo_2": "同梱のサンプル 2 — 水を開く",
        "list_view": "リスト",
        "card_view": "カード",
        "continue": "行の演算へ進む",
        "subtract": "減算",
        "operation": "操作",
        "baseline": "ベースライン群",
        "create": "減算行を作成",
        "select_row": "Aquagram® 用に {} を選択",
        "rename": "{} の名前を変更",
        "rename_title": "行の名前を変更",
        "generate": "Classic-12 Aquagram® を作成",
        "table": "全体平均の結果表を表示",
        "table_title": "全体平均の結果表",
        "intervals": "95 % 信頼区間を表示",
        "export_csv": "CSV 出力",
        "export_csv_title": "CSV を出力",
        "save": ("保存", "保存(S)", "保存(&S)"),
        "spectra": "前処理済みスペクトルを表示",
        "spectra_title": "前処理済みスペクトル",
        "spread": "スキャンのばらつきを表示",
        "spectra_chart": "スペクトルのグラフ",
        "saved": "{} を保存しました",
        "stages": ("SNV 後", "生データ"),
        "closers": ("閉じる", "キャンセル", "OK", "&OK", "キャンセル(C)", "Close"),
    },
}
MINUS = "\u2212"
LONG_NAME = "Tap " + MINUS + " Distilled, measured again after the second calibration of the probe"


def combinations():
    """(name, language key, theme, text percent, display percent), in the index's order."""
    found = []
    for language in LANGUAGES:
        for theme in THEMES:
            for text in (100, 200):
                found.append((f"{language}-{theme.lower()}-{text}", language, theme, text, 100))
        found.append((f"{language}-light-100-r200", language, "Light", 100, 200))
    return found


def write_store(session, language, theme, text, display):
    """The preferences a user would have chosen in the settings before this start."""
    folder = session.path("config", "Norvessa")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Norvessa.conf"), "w", encoding="utf-8") as store:
        store.write(f"[demo]\nlanguage={LANGUAGES[language]}\nappearance_theme={theme}\n"
                    f"font_scale={text}\n\n[appearance]\ndisplay_scale={display}\n")


class Walker(Driver):
    """The user guide's driver, in either language, with pictures of the window and its dialogs."""

    def __init__(self, session, tree, language, output):
        # Not the guide's own start: the window's title follows the language.
        self.session = session
        self.tree = tree
        self.names = NAMES[language]
        self.language = language
        self.output = output
        self.count = 0
        self.topics_seen = set()
        wait_for("the program in the accessibility tree", lambda: self.alive() and tree.find_app())
        self.window = wait_for("the window",
                               lambda: self.alive() and tree.window(self.names["title"]))
        self.window_role = tree.role(self.window)
        self.mouse = Mouse(session.env["DISPLAY"])

    def n(self, key):
        return self.names[key]

    # --- finding things ---------------------------------------------------------------------

    def showing_in(self, root, name, role=None):
        return [node for node in self.tree.named(root, name)
                if self.tree.has(node, "SHOWING") and (role is None or self.tree.role(node) == role)]

    def one(self, name, role=None, root=None):
        """The showing control of this name; after a few seconds also one scrolled out of
        view (large text), which its action still reaches."""
        root = root or self.window
        since = time.monotonic()

        def find():
            found = self.showing_in(root, name, role)
            if not found and time.monotonic() - since > 4:
                found = [node for node in self.tree.named(root, name)
                         if role is None or self.tree.role(node) == role]
            return self.alive() and found
        return wait_for(f"{name!r} on screen", find)[0]

    def anywhere(self, name):
        """A control of this name, also one scrolled out of view."""
        return wait_for(f"{name!r}", lambda: self.alive() and self.tree.named(self.window, name))[0]

    def any_of(self, root, names, role="push button"):
        for node in self.tree.walk(root):
            if (node.get_name() in names and self.tree.role(node) == role
                    and self.tree.has(node, "SHOWING")):
                return node
        return None

    def dialogs(self):
        """The program's showing top-level windows other than the main window."""
        found = []
        for node in self.tree.children(self.tree.app):
            try:
                # Message boxes carry the window's title, but not its role.
                if self.tree.has(node, "SHOWING") and (
                        node.get_name() != self.window.get_name()
                        or self.tree.role(node) != self.window_role):
                    found.append(node)
            except Exception:
                pass
        return found

    def new_dialog(self, title=None):
        def find():
            for node in self.dialogs():
                if title is None or node.get_name() == title:
                    return node
            return None
        return wait_for(f"the dialog {title or ''}", lambda: self.alive() and find())

    # --- acting -----------------------------------------------------------------------------

    def press(self, node):
        wait_for(f"{node.get_name()!r} enabled", lambda: self.tree.has(node, "ENABLED"))
        self.tree.press(node)

    def press_fresh(self, name):
        """Presses the enabled control of this name, found again on every try: the list it
        lives in may have been rebuilt since it was last read."""
        def attempt():
            for node in self.tree.named(self.window, name):
                if self.tree.has(node, "ENABLED"):
                    self.tree.press(node)
                    return True
            return False
        wait_for(f"{name!r} pressed", lambda: self.alive() and attempt())

    def press_name(self, key, role=None):
        self.press(self.one(self.n(key), role))

    def close(self, dialog):
        button = wait_for("a button that closes the dialog",
                          lambda: self.any_of(dialog, self.n("closers")))
        self.tree.press(button)
        wait_for("the dialog to close", lambda: self.alive() and not self.dialogs())

    def list_item(self, starts_with):
        """A showing list entry whose name begins with this text (cards read "Tap\\n(n=4)")."""
        def find():
            for node in self.tree.walk(self.window):
                # Scrolled out of view at large text too: its action reaches it there.
                if (self.tree.role(node) == "list item"
                        and node.get_name().split("\n")[0] == starts_with):
                    return node
            return None
        return wait_for(f"list entry {starts_with!r}", lambda: self.alive() and find())

    def type_path(self, dialog, path, accept_key):
        fields = [node for node in self.tree.walk(dialog)
                  if self.tree.role(node) == "text" and self.tree.has(node, "SHOWING")
                  and self.tree.has(node, "EDITABLE")]
        fields.sort(key=lambda node: not node.get_name().startswith(("File name", "ファイル名")))
        if not fields:
            raise WalkthroughFailure("the file dialog has no file name field")
        fields[0].queryEditableText().setTextContents(path)
        wait_for("the typed path", lambda: fields[0].queryText().getText(0, -1) == path)
        self.tree.press(wait_for("the accept button",
                                 lambda: self.any_of(dialog, self.n(accept_key))))

    # --- pictures ---------------------------------------------------------------------------

    def shoot(self, name, pointer=None):
        """The window with every dialog on show; the pointer off every control, or resting on
        `pointer` (a node) for its tooltip or hover card."""
        boxes = [self.window.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)]
        boxes += [d.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
                  for d in self.dialogs()]
        left = max(0, min(b.x for b in boxes))
        top = max(0, min(b.y for b in boxes))
        right = min(SCREEN[0], max(b.x + b.width for b in boxes))
        bottom = min(SCREEN[1], max(b.y + b.height for b in boxes))
        if pointer is None:
            self.mouse.park(SCREEN[0] - 2, SCREEN[1] - 2)
            time.sleep(SETTLE_S)
        else:
            # Tooltips show in the active window only: a click on the page's top margin first,
            # where no control takes the focus.
            box = self.window.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
            self.mouse.click(box.x + box.width - 30, box.y + 8)
            at = pointer.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
            self.mouse.park(at.x + at.width // 2 - 1, at.y + at.height // 2 - 1)
            time.sleep(0.2)
            self.mouse.park(at.x + at.width // 2, at.y + at.height // 2)
            time.sleep(SETTLE_S + 1.0)  # the toolkit's tooltip delay
        self.count += 1
        path = os.path.join(self.output, f"{self.count:02d}-{name}.png")
        subprocess.run(["import", "-display", self.session.env["DISPLAY"], "-window", "root",
                        "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage", path],
                       check=True, timeout=60)
        log(f"saved {path} ({right - left}x{bottom - top})")

    def shoot_page(self, name):
        """The page as it opens and, when it scrolls (large text), scrolled to its end."""
        self.shoot(name)
        box = self.window.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
        for node in self.tree.walk(self.window):
            if self.tree.role(node) != "scroll bar" or not self.tree.has(node, "SHOWING"):
                continue
            extents = node.queryComponent().getExtents(self.tree.pyatspi.DESKTOP_COORDS)
            value = node.queryValue()
            # The page's own bar runs the window's height; the lists' bars are shorter.
            if extents.height > box.height // 2 and value.maximumValue > value.minimumValue:
                value.currentValue = value.maximumValue
                self.shoot(name + "-end")
                value.currentValue = value.minimumValue
                return

    def topics(self, page, root=None):
        """Opens every help topic whose button shows here and was not yet pictured."""
        root = root or self.window
        buttons = [node for node in self.tree.walk(root)
                   if node.get_name().startswith(self.n("info")) and self.tree.has(node, "SHOWING")
                   and self.tree.role(node) == "push button"]
        for button in buttons:
            title = button.get_name()[len(self.n("info")):]
            if title in self.topics_seen:
                continue
            self.topics_seen.add(title)
            before = {d.get_name() for d in self.dialogs()}
            self.tree.press(button)
            dialog = wait_for(f"the topic {title!r}", lambda: self.alive() and next(
                (d for d in self.dialogs() if d.get_name() not in before), None))
            self.shoot(f"{page}-topic{len(self.topics_seen)}")
            button = wait_for("the topic's Close", lambda: self.any_of(dialog, self.n("closers")))
            self.tree.press(button)
            wait_for("the topic to close", lambda: self.alive()
                     and {d.get_name() for d in self.dialogs()} == before)

    # --- the walk ---------------------------------------------------------------------------

    def walk(self):
        bad = self.session.path("home", "scans.csv")
        with open(bad, "w", encoding="utf-8") as text:
            text.write("this is not a spectral table\n")

        self.one(self.n("choose"))
        self.shoot_page("open")
        self.topics("open")

        self.press_name("settings")
        self.shoot("settings")
        settings = self.new_dialog()
        # The language list open; its current entry chosen again closes it unchanged.
        languages = wait_for("the language list", lambda: next(
            (node for node in self.tree.walk(settings) if self.tree.role(node) == "combo box"),
            None))
        self.tree.press(languages)
        current = {"English": "English", "Japanese": "日本語"}[LANGUAGES[self.language]]
        entry = wait_for("the open language list", lambda: next(
            (node for node in self.tree.walk(languages) if node.get_name() == current
             and self.tree.role(node) in ("list item", "menu item")
             and self.tree.has(node, "SHOWING")), None))
        self.shoot("settings-language-list")
        # (The list's entries keep reporting SHOWING once it closes, so nothing to wait on.)
        self.click(entry)
        time.sleep(SETTLE_S)
        self.close(settings)

        self.press_name("choose")
        dialog = self.new_dialog(self.n("open_title"))
        self.shoot("open-file-dialog")
        self.type_path(dialog, bad, "open")
        back = self.one(self.n("back"))
        self.shoot_page("error")
        self.topics("error")
        self.press_name("guidance")
        self.shoot("error-guidance")
        self.close(self.new_dialog())
        self.press(back)

        self.press_name("demo_2")
        cont = self.one(self.n("continue"))
        self.shoot_page("select")
        self.topics("select")
        for group in ("Tap", "Distilled", "Sea", "River"):
            self.tree.press(self.list_item(group))
        self.shoot_page("select-checked")
        self.press_name("list_view")
        self.shoot_page("select-list")

        self.press(cont)
        generate = self.one(self.n("generate"))
        self.shoot_page("process")
        self.topics("process")
        self.press_name("subtract")
        operands = self.lists_beside(self.n("operation"))[0]
        baseline = self.lists_beside(self.n("baseline"))[0]
        for group in ("Tap", "Sea", "River"):
            self.tree.press(self.entry_of(operands, group))
        self.tree.press(self.entry_of(baseline, "Distilled"))
        self.one(self.n("create"))
        self.shoot_page("process-subtract")
        self.press_name("create")
        rows = [f"{group} {MINUS} Distilled" for group in ("Tap", "Sea", "River")]
        for row in ["Tap"] + rows:
            self.press_fresh(self.n("select_row").format(row))
        self.shoot_page("process-rows")
        self.press(self.one(self.n("rename").format(rows[0])))
        dialog = self.new_dialog(self.n("rename_title"))
        self.shoot("rename-dialog")
        # A long name, to see it shortened with "…" in the lists, the legend and the table.
        field = wait_for("the name field", lambda: next(
            (node for node in self.tree.walk(dialog) if self.tree.role(node) == "text"), None))
        field.queryEditableText().setTextContents(LONG_NAME)
        wait_for("the long name typed", lambda: field.queryText().getText(0, -1) == LONG_NAME)
        self.tree.press(wait_for("OK", lambda: self.any_of(dialog, ("OK", "&OK"))))
        self.one(self.n("select_row").format(LONG_NAME))
        self.shoot_page("process-long-name")

        self.press(generate)
        table = self.one(self.n("table"))
        self.shoot_page("results")
        self.topics("results")
        self.press(table)
        dialog = self.new_dialog(self.n("table_title"))
        self.shoot("table-dialog")
        self.topics("table", dialog)
        self.close(dialog)

        self.press_name("export_csv")
        dialog = self.new_dialog(self.n("export_csv_title"))
        self.shoot("save-dialog")
        # A file where a folder should be: the write fails with "Not a directory".
        self.type_path(dialog, os.path.join(bad, "result.csv"), "save")
        box = wait_for("the failure message", lambda: self.alive() and next(
            (d for d in self.dialogs() if self.tree.role(d) == "alert"), None))
        self.shoot("export-failed")
        self.close(box)
        self.press_name("export_csv")
        self.type_path(self.new_dialog(self.n("export_csv_title")),
                       self.session.path("home", "result.csv"), "save")
        self.one(self.n("saved").format("result.csv"))
        self.shoot_page("results-saved")
        # The other language and back, as the rail's EN / JA buttons switch it: the status
        # follows the language (or goes).
        self.tree.press(self.one(self.n("other_language")))
        other = NAMES["ja" if self.names is NAMES["en"] else "en"]
        self.window = wait_for("the other language's window", lambda: self.alive()
                               and self.tree.window(other["title"]))
        self.shoot("results-saved-other-language")
        self.tree.press(self.one(other["other_language"]))
        self.window = wait_for("the window again", lambda: self.alive()
                               and self.tree.window(self.n("title")))
        # A legend chip's tooltip, where the chip is in view (at large text it may be below).
        legend = next((node for node in self.tree.walk(self.window)
                       if self.tree.has(node, "SHOWING")
                       and node.get_name().startswith("Show or hide Aquagram line: ")), None)
        if legend is not None:
            self.shoot("legend-tooltip", pointer=legend)

        self.press_name("spectra")
        dialog = self.new_dialog(self.n("spectra_title"))
        self.shoot("spectra")
        self.topics("spectra", dialog)
        spread = self.one(self.n("spread"), root=dialog)
        self.tree.press(spread)
        wait_for("the spread shown", lambda: self.tree.has(spread, "CHECKED"))
        self.shoot("spectra-spread")
        self.shoot("spectra-hover", pointer=self.one(self.n("spectra_chart"), root=dialog))
        self.tree.press(spread)
        wait_for("the spread hidden", lambda: not self.tree.has(spread, "CHECKED"))
        for index, stage in enumerate(self.n("stages")):
            node = self.one(stage, root=dialog)
            self.tree.press(node)
            wait_for(f"the stage {stage}", lambda: self.tree.has(node, "CHECKED"))
            self.shoot(f"spectra-stage{index + 1}")
        self.close(dialog)

        intervals = self.one(self.n("intervals"))
        self.tree.press(intervals)
        wait_for("intervals on", lambda: self.tree.has(intervals, "CHECKED"))
        # The bootstrap runs in the background; the picture waits for its bands.
        time.sleep(2.0)
        self.shoot_page("results-intervals")


def contact_sheet(folder, name):
    pictures = sorted(p for p in os.listdir(folder) if p.endswith(".png"))
    if not pictures:
        return None
    sheet = os.path.join(os.path.dirname(folder), f"sheet-{name}.png")
    # Each tile labelled with its picture's name (the label applies to the files after it).
    subprocess.run(["montage", "-font", "DejaVu-Sans", "-label", "%t",
                    *[os.path.join(folder, p) for p in pictures],
                    "-geometry", "530x400>+6+12", "-tile", "4x", "-title", name, sheet],
                   check=False, timeout=300)
    return sheet


def write_index(output, names):
    """A table of every picture: one row per picture name, one column per combination. The
    files are numbered in walk order, and a walk at large text has more of them (scrolled
    pages), so rows go by the name after the number."""
    pictures = {}
    for name in names:
        folder = os.path.join(output, name)
        files = sorted(p for p in os.listdir(folder) if p.endswith(".png")) if os.path.isdir(
            folder) else []
        pictures[name] = {p.split("-", 1)[1]: p for p in files}
    order = []
    for name in sorted(names, key=lambda n: -len(pictures[n])):
        for picture in sorted(pictures[name].values()):
            key = picture.split("-", 1)[1]
            if key not in order:
                order.append(key)
    rows = []
    for key in order:
        cells = "".join(
            f'<td><a href="{name}/{pictures[name][key]}"><img src="{name}/{pictures[name][key]}"'
            ' width="320"></a></td>' if key in pictures[name] else "<td>—</td>" for name in names)
        rows.append(f"<tr><th>{html.escape(key)}</th>{cells}</tr>")
    head = "".join(f'<th><a href="sheet-{n}.png">{n}</a></th>' for n in names)
    with open(os.path.join(output, "index.html"), "w", encoding="utf-8") as page:
        page.write("<!DOCTYPE html><meta charset=utf-8><title>Norvessa Preview pictures</title>"
                   f"<table border=1><tr><th></th>{head}</tr>{''.join(rows)}</table>\n")


def walk_one(program, output, name):
    _, language, theme, text, display = next(c for c in combinations() if c[0] == name)
    folder = os.path.join(output, name)
    os.makedirs(folder, exist_ok=True)
    start_program = preview_session.Session.start_program

    def start_with_store(session):
        write_store(session, language, theme, text, display)
        return start_program(session)

    preview_session.Session.start_program = start_with_store
    return run([sys.argv[0], program], lambda session, tree: Walker(
        session, tree, language, folder).walk(), __doc__, program_args=["-qwindowgeometry",
                                                                        GEOMETRY])


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("program")
    parser.add_argument("output")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default="")
    parser.add_argument("--walk", help=argparse.SUPPRESS)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if args.walk:
        return walk_one(program, args.output, args.walk)

    names = [c[0] for c in combinations()]
    if args.only:
        wanted = args.only.split(",")
        unknown = [w for w in wanted if w not in names]
        if unknown:
            parser.error(f"unknown combinations {unknown}; known: {names}")
        names = [n for n in names if n in wanted]
    os.makedirs(args.output, exist_ok=True)
    # One process per combination: the accessibility library stays bound to the first bus it
    # meets, and each walk has a display of its own, so several run at once.
    os.environ.setdefault("NORVESSA_WALK_BUDGET_S", "240")
    waiting, running, failed = list(names), {}, []
    while waiting or running:
        while waiting and len(running) < max(1, args.jobs):
            name = waiting.pop(0)
            log_path = os.path.join(args.output, f"{name}.log")
            with open(log_path, "w") as log_file:
                running[name] = subprocess.Popen(
                    [sys.executable, os.path.abspath(__file__), program, args.output,
                     "--walk", name], stdout=log_file, stderr=subprocess.STDOUT)
        for name, process in list(running.items()):
            if process.poll() is not None:
                del running[name]
                log(f"{name}: {'done' if process.returncode == 0 else 'FAILED'}")
                if process.returncode != 0:
                    failed.append(name)
                contact_sheet(os.path.join(args.output, name), name)
        time.sleep(0.5)
    write_index(args.output, names)
    log(f"index: {os.path.join(os.path.abspath(args.output), 'index.html')}")
    if failed:
        log(f"failed (see their .log): {', '.join(failed)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
