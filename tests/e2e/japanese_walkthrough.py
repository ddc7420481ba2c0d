#!/usr/bin/python3
"""Walks the whole route of the real norvessa-preview in Japanese, through its accessibility tree.

Presses JA on the rail, opens the bundled Demo 1 by its Japanese accessible name, selects every
group, continues, chooses every prepared row, generates the aquagram and reads the results page,
each step by the Japanese names and texts a screen reader meets, and looks into Qt's save dialog
and the settings dialog. Then switches back to English on the rail, closes the window as a window manager would,
and expects a clean exit with an empty fault log.

usage: japanese_walkthrough.py PATH_TO_NORVESSA_PREVIEW
"""

import os
import subprocess
import sys

from preview_session import (WAIT_S, WalkthroughFailure, check, log, read_store, run,
                             close_and_expect_clean_end, wait_for)

WINDOW_TITLE_EN = "Norvessa Preview"
WINDOW_TITLE_JA = "Norvessa プレビュー版"
TO_JAPANESE = "Switch language to Japanese"
TO_ENGLISH_JA = "言語を英語に切り替える"
OPEN_DEMO_1 = "同梱のサンプル 1 — 自然系を開く"
SELECT_ALL = "すべて選択"
CONTINUE = "行の演算へ進む"
GENERATE = "Classic-12 Aquagram® を作成"


def walk(session, tree):
    store = session.path("config", "Norvessa", "Norvessa.conf")

    alive = session.alive

    wait_for("the program in the accessibility tree", lambda: alive() and tree.find_app())
    window = wait_for("the English window", lambda: alive() and tree.window(WINDOW_TITLE_EN))

    def showing(name):
        return [node for node in tree.named(window, name) if tree.has(node, "SHOWING")]

    def one_showing(name):
        found = showing(name)
        if len(found) != 1:
            raise WalkthroughFailure(f"expected one showing object named {name!r}, found {len(found)}")
        return found[0]

    def label_showing(text):
        return alive() and any(tree.role(node) == "label" for node in showing(text))

    def export_dialog(press, button, title, cancel, file_label):
        press(button)
        dialog = wait_for(f"the save dialog {title!r}", lambda: alive() and tree.window(title))
        nodes = list(tree.walk(dialog))
        check(any(tree.role(node) == "label" and node.get_name().startswith(file_label)
                  for node in nodes), f"the save dialog labels its name field {file_label}…")
        buttons = [node for node in nodes if node.get_name() == cancel
                   and tree.role(node) == "push button"]
        check(len(buttons) == 1, f"the save dialog offers {cancel!r}")
        tree.press(buttons[0])
        check(wait_for("the save dialog closed", lambda: alive() and not tree.window(title)),
              f"the save dialog closed by {cancel!r}")

    def press_when_enabled(name):
        node = wait_for(f"{name!r} showing and enabled",
                        lambda: alive() and [n for n in showing(name) if tree.has(n, "ENABLED")])
        tree.press(node[0])
        log(f"pressed {name!r}")

    # JA on the rail: the window title, the store and the rail follow.
    tree.press(tree.only(window, TO_JAPANESE))
    check(wait_for("the Japanese title", lambda: alive() and window.get_name() == WINDOW_TITLE_JA),
          f"the window is titled {WINDOW_TITLE_JA!r}")
    check(read_store(store).get("demo/language") == "Japanese", "demo/language=Japanese stored")
    check(wait_for("the Japanese opening page", lambda: label_showing("ファイルを開く")),
          "the opening page reads ファイルを開く")

    # Opening Demo 1 by its Japanese accessible name.
    press_when_enabled(OPEN_DEMO_1)
    check(wait_for("the selection page", lambda: label_showing("処理するサンプル群を選択")),
          "the selection page heading reads 処理するサンプル群を選択")
    counter = wait_for("the group counter", lambda: alive() and [
        node for node in tree.walk(window) if tree.role(node) == "label"
        and tree.has(node, "SHOWING") and node.get_name().endswith(" 件選択")
        and " 件中 " in node.get_name()])[0]
    total = counter.get_name().split(" 件中 ")[0]
    check(total.isdigit() and counter.get_name() == f"{total} 件中 0 件選択",
          f"the counter reads {counter.get_name()!r}")
    check(any(node.get_name().startswith("DEMO_1.xlsx で ") for node in tree.walk(window)
              if tree.has(node, "SHOWING")), "the intro names DEMO_1.xlsx in Japanese")

    press_when_enabled(SELECT_ALL)
    check(wait_for("every group selected",
                   lambda: alive() and counter.get_name() == f"{total} 件中 {total} 件選択"),
          f"the counter reads {total} 件中 {total} 件選択")
    press_when_enabled(CONTINUE)
    check(wait_for("the processing page", lambda: label_showing("選択したサンプル群を処理")),
          "the processing page heading reads 選択したサンプル群を処理")
    check(wait_for("nothing chosen yet", lambda: label_showing("0 件選択")),
          "the processing counter reads 0 件選択")

    press_when_enabled(SELECT_ALL)
    check(wait_for("every row chosen", lambda: label_showing(f"{total} 件選択")),
          f"the processing counter reads {total} 件選択")
    press_when_enabled(GENERATE)
    check(wait_for("the results page", lambda: label_showing("AQUAGRAM — 12 WAMACS 座標")),
          "the results page reads AQUAGRAM — 12 WAMACS 座標")
    provenance = f"DEMO_1.xlsx  ·  SNV 適用済み  ·  {total} 件の入力 — 元の群 {total} 件、処理済み 0 件"
    check(label_showing(provenance), f"the provenance reads {provenance!r}")
    check(label_showing("エクスポート"), "the export row is labelled エクスポート")
    check(bool(showing("全体平均の結果表を表示")), "the table button is named 全体平均の結果表を表示")

    # Qt's own save dialog speaks Japanese too, and closes by its Japanese Cancel button.
    export_dialog(press_when_enabled, "XLSX 出力", "XLSX を出力", "キャンセル", "ファイル名")

    # The settings dialog opens in Japanese and closes by its Japanese Close button.
    tree.press(tree.only(window, "設定"))
    dialog = wait_for("the settings dialog", lambda: alive() and tree.window("設定"))
    names = [node.get_name() for node in tree.walk(dialog)]
    for name in ("ライト 外観を使用", "ダーク 外観を使用", "Aqua 外観を使用",
                 "100%の文字サイズを使用", "Norvessa Help を開く", "閉じる"):
        check(name in names, f"the settings dialog offers {name!r}")
    tree.press([node for node in tree.walk(dialog) if node.get_name() == "閉じる"][0])
    check(wait_for("the dialog closed", lambda: alive() and not tree.window("設定")),
          "the settings dialog closed")

    # Back to English from the rail, by the Japanese name the button now carries.
    tree.press(tree.only(window, TO_ENGLISH_JA))
    check(wait_for("the English title", lambda: alive() and window.get_name() == WINDOW_TITLE_EN),
          "the window is titled in English again")
    check(wait_for("English results texts", lambda: label_showing("AQUAGRAM — 12 WAMACS COORDINATES")),
          "the results page reads English again")
    check(wait_for("English provenance", lambda: label_showing(
              "DEMO_1.xlsx  ·  SNV applied  ·  13 inputs — 13 original, 0 processed")),
          "the provenance follows the switch, composed again from the result")
    export_dialog(press_when_enabled, "Export XLSX", "Export XLSX", "Cancel", "File name")

    close_and_expect_clean_end(session, WINDOW_TITLE_EN, alive)


if __name__ == "__main__":
    sys.exit(run(sys.argv, walk, __doc__))
