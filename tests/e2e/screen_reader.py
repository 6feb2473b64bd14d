#!/usr/bin/env python3
"""Reads the program's screen as a screen reader does, through the AT-SPI accessibility bus."""
import sys

import pyatspi


def find_text(acc, depth=0):
    """The first read-only text area below acc (the screen memo)."""
    if acc is None or depth > 12:
        return None
    try:
        role = acc.getRole()
    except Exception:
        return None
    if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_TERMINAL, pyatspi.ROLE_DOCUMENT_TEXT):
        return acc
    for i in range(acc.childCount):
        found = find_text(acc.getChildAtIndex(i), depth + 1)
        if found is not None:
            return found
    return None


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != sys.argv[1]:
            continue
        memo = find_text(app)
        if memo is None:
            continue
        text = memo.queryText()
        sys.stdout.write(text.getText(0, text.characterCount))
        return 0
    sys.stderr.write("no accessible screen found for %s\n" % sys.argv[1])
    return 1


if __name__ == "__main__":
    sys.exit(main())
