#!/usr/bin/env python3
"""Fails when a core or render source includes a folder its layer may not use.

model and util sit at the bottom; io and analysis use only them (and never each other);
report may use analysis and io; config stands beside them with only util and model. The
program-root functions (resources.h) may be used by any layer. Render (src/render/, included
as "render/...") draws without widgets: it may use the core, never the ui (its target does
not link Qt Widgets, so a widget header does not compile there). The window's pages
(src/ui/window/pages/) know the window only through their host: a page includes no other file
of window/, and the files of window/ include one another without a circle.
Usage: check_layers.py SOURCE_ROOT
"""
import pathlib
import re
import sys

ALLOWED = {
    "model": {"model"},
    "util": {"util"},
    "io": {"io", "model", "util"},
    "analysis": {"analysis", "model", "util"},
    "report": {"report", "analysis", "io", "model", "util"},
    "config": {"config", "model", "util"},
}
CORE_FOLDERS = set(ALLOWED)
RENDER_ALLOWED = CORE_FOLDERS | {"render"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def render_faults(render: pathlib.Path) -> list[str]:
    faults = []
    for path in sorted(render.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = f"render/{path.relative_to(render)}"
        for used in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if used not in RENDER_ALLOWED:
                faults.append(f"{name} includes {used}/, which render/ may not use")
    return faults


WINDOW_INCLUDE = re.compile(r'^\s*#\s*include\s+"(window/[^"]+)"', re.MULTILINE)


def window_faults(window: pathlib.Path) -> list[str]:
    faults = []
    graph = {}
    for path in sorted(window.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = f"window/{path.relative_to(window)}"
        graph[name] = WINDOW_INCLUDE.findall(path.read_text(encoding="utf-8"))
        if name.startswith("window/pages/"):
            faults += [f"{name} includes {used}, which a page may not use"
                       for used in graph[name] if not used.startswith("window/pages/")]
    state = {}

    def visit(name, path):
        state[name] = "open"
        path.append(name)
        for used in graph.get(name, []):
            if state.get(used) == "open":
                faults.append("include circle: " + " -> ".join(path[path.index(used):] + [used]))
            elif used not in state:
                visit(used, path)
        path.pop()
        state[name] = "done"

    for name in graph:
        if name not in state:
            visit(name, [])
    return faults


def main() -> int:
    root = pathlib.Path(sys.argv[1]) / "src"
    core = root / "core"
    faults = render_faults(root / "render") + window_faults(root / "ui" / "window")
    for path in sorted(core.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent == core:
            continue
        layer = path.relative_to(core).parts[0]
        allowed = ALLOWED.get(layer)
        if allowed is None:
            faults.append(f"{path.relative_to(core)}: folder {layer}/ has no layer rule")
            continue
        for used in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if used not in allowed:
                faults.append(f"{path.relative_to(core)} includes {used}/, which {layer}/ may not use")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) across the layer rules")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
