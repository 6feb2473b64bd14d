#!/usr/bin/env python3
"""Checks the source tree's include structure; run by CMake at configure time.

- No include circle between units: a header and its source are one unit (src/sound/wave_bank.{h,cpp}), and
  unit A includes unit B when either of A's files includes B's header.
- The engine folders include no Qt Widgets header: what they are may not depend on windows.

Prints every problem and exits with 1 when there is one.
"""
import os
import re
import sys

ENGINE_FOLDERS = ("speech", "sound", "runtime", "basic", "common", "braille")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def widget_headers(qt_include_dir):
    folder = os.path.join(qt_include_dir, "QtWidgets")
    names = set(os.listdir(folder)) if os.path.isdir(folder) else set()
    return names | {"QtWidgets/" + n for n in names} | {"QtWidgets"}


def main(src, qt_include_dir):
    widgets = widget_headers(qt_include_dir)
    edges = {}
    problems = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            unit = folder + "/" + stem
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            for kind, target in INCLUDE.findall(text):
                if kind == '"':
                    other = os.path.splitext(target)[0]
                    if other != unit and os.path.exists(os.path.join(src, target)):
                        edges.setdefault(unit, set()).add(other)
                elif folder in ENGINE_FOLDERS and target in widgets:
                    problems.append(f"src/{folder}/{name} includes the Qt Widgets header <{target}>")

    # Depth-first search; a unit met again while still on the path closes a circle.
    state = {}
    stack = []

    def visit(unit):
        state[unit] = "open"
        stack.append(unit)
        for other in sorted(edges.get(unit, ())):
            if state.get(other) == "open":
                circle = stack[stack.index(other):] + [other]
                problems.append("include circle: " + " -> ".join(circle))
            elif other not in state:
                visit(other)
        stack.pop()
        state[unit] = "done"

    for unit in sorted(edges):
        if unit not in state:
            visit(unit)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else ""))
