#!/usr/bin/env python3
"""End-to-end check beside a running Orca: the program leaves to Orca what Orca announces (the review's
caret moves, the voice dialog's focus) and keeps what only it knows (printed lines, F2's position); no text
is said by both voices within a second, and every focus change is announced."""
import sys
import time

from orca_driver import Program, orca_focus_events, orca_speech, wait_orca

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def norm(text):
    return " ".join(text.lower().replace("&", "").split()).strip(" .,")


def same(a, b):
    a, b = norm(a), norm(b)
    if not a or not b:
        return False
    return a == b or (min(len(a), len(b)) >= 4 and (a in b or b in a))


def between(items, start, end, slack=0.0):
    return [text for t, text in items if start - slack <= t < end - slack]


# The program's log is tied to the wall clock through one key (calibrate): its times may run a little early.
SLACK = 0.3


INI = "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\n"
# Orca reads the focused screen's current line as the window comes up: the game starts after that.
launched = time.time()
p = Program(INI)
try:
    wait_orca("read only text", launched, 20)
    time.sleep(1)
    # A game: its printed lines are the program's to say.
    game_start = p.key("ctrl+s")
    p.wait_speech("chceš pravidlá", game_start - 2)
    time.sleep(0.5)
    space = p.key("space")
    p.wait_speech("základný program; hraj!", game_start - 2)
    p.calibrate(space)
    time.sleep(0.5)
    # "+" ends the game; Shift goes up last, or its release would take the typed character with it.
    p.xdotool("keydown", "shift", "key", "equal", "keyup", "shift")
    p.wait_speech("ready", game_start)
    game_end = time.time()
    time.sleep(2)

    # The review: Down, Right and End are Orca's to read; F2 is the program's.
    # Each key waits until Orca has spoken (a loaded machine slows Orca down), then for its speech to end.
    moves = {}
    wait_orca("Screen dialog", p.key("Up"), 15)
    time.sleep(1)
    for name in ("Down", "Right", "End"):
        moves[name] = p.key(name)
        wait_orca(None, moves[name], 10)
        time.sleep(1)
    f2 = p.key("F2")
    p.wait_speech("line 2, column", f2 - SLACK)
    time.sleep(1.5)
    review_end = p.key("Escape")
    wait_orca("frame", review_end, 15)
    time.sleep(1)

    # The voice dialog: Tab visits the three track bars, the two buttons and the list.
    p.focus_main()
    opened = p.key("ctrl+h")
    p.wait_window("^Voice Settings$")
    wait_orca("Voice Settings", opened, 15)
    wait_orca("Voices", opened, 10)
    time.sleep(1.5)
    tabs = []
    for name in ("Pitch", "Speed", "Volume", "Choose voice", "Close", "Voices"):
        tabs.append((name, p.key("Tab")))
        wait_orca(name, tabs[-1][1], 10)
        time.sleep(1)
        if name == "Pitch":
            # The slider's new value is Orca's to say as well.
            slider = p.key("Right")
            wait_orca("51", slider, 10)
            time.sleep(1)
    dialog_end = p.key("Escape")
    time.sleep(2)

    # The menus are Orca's to read: Alt+H opens Help on its only item.
    p.focus_main()
    menu = p.key("alt+h")
    wait_orca("About", menu, 15)
    time.sleep(1)
    menu_end = p.key("Escape")
    p.key("Escape")
    time.sleep(1.5)
    end = time.time()
finally:
    p.close()

mine = p.speech()
orca = orca_speech(game_start - 1)
print("program said:", *[f"  {t - game_start:7.3f} {x}" for t, x in mine], sep="\n")
print("Orca said:", *[f"  {t - game_start:7.3f} {x}" for t, x in orca], sep="\n")

printed = between(mine, game_start, game_end, SLACK)
check(len(printed) >= 5, f"the game's printed lines were spoken by the program ({len(printed)})")
check(all(printed.count(t) == 1 for t in printed), "each printed line was spoken once by the program")
orca_in_game = between(orca, game_start, game_end + 0.5)
echoed = [t for t in printed if any(same(t, o) for o in orca_in_game)]
check(not echoed, f"Orca did not read the printed lines ({echoed})")

for name, t in moves.items():
    nxt = min([u for u in list(moves.values()) + [f2] if u > t])
    check(not between(mine, t, nxt, SLACK), f"review {name}: the program leaves the caret to Orca")
    check(bool(between(orca, t, nxt)), f"review {name}: Orca reads it ({between(orca, t, nxt)})")
said_f2 = between(mine, f2, review_end, SLACK)
check(any("line 2, column" in x for x in said_f2), f"review F2: the program says the position ({said_f2})")
check(not any(same(x, o) for x in said_f2 for o in between(orca, f2, review_end)), "review F2: Orca does not")

for i, (name, t) in enumerate(tabs):
    nxt = tabs[i + 1][1] if i + 1 < len(tabs) else dialog_end
    if name == "Pitch":
        nxt = slider
    heard = between(orca, t, nxt)
    check(any(name.lower() in norm(o) for o in heard), f"voice dialog Tab to {name}: Orca announces it ({heard})")
    check(not between(mine, t, nxt, SLACK), f"voice dialog Tab to {name}: the program leaves it to Orca")

# The list's focus lands on its selected voice, which Orca names after the list itself.
voices_tab = tabs[-1][1]
voice = [name for t, role, name in orca_focus_events(voices_tab) if role == "list item" and t < dialog_end]
heard = between(orca, voices_tab, dialog_end)
check(bool(voice) and any(norm(voice[-1]) in norm(o) for o in heard),
      f"voice dialog Tab to Voices: Orca announces the selected voice ({voice}, {heard})")

slider_end = tabs[1][1]
heard = between(orca, slider, slider_end)
check(any(norm(o) == "51" for o in heard), f"voice dialog Right on the pitch: Orca says the new value ({heard})")
check(not between(mine, slider, slider_end, SLACK), "voice dialog Right on the pitch: the program leaves it to Orca")

focused = orca_focus_events(launched)
roles = sorted({role for _, role, _ in focused})
unnamed = [(role, name) for _, role, name in focused if not name.strip()]
# The screen and the review are both text; the voice list's focus arrives as the focus of its selected voice.
check({"text", "slider", "push button"} <= set(roles) and bool({"list", "list item"} & set(roles)),
      f"Orca heard of the focus on the screen, the review, sliders, buttons and the list ({roles})")
check(not unnamed, f"every control that took the focus has a name read through AT-SPI ({unnamed})")

check(not any("starts the game" in x for _, x in mine), "the program leaves its greeting to Orca")
said_menu = between(mine, menu, menu_end + 1, SLACK)
check(not said_menu, f"the Help menu: the program leaves it to Orca ({said_menu})")

both = [(x, o) for tx, x in mine for to, o in orca if abs(tx - to) < 1.0 and same(x, o)]
check(not both, f"no text is said by both voices within a second ({both})")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
