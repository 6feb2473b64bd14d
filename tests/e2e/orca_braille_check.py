#!/usr/bin/env python3
"""End-to-end check beside a running Orca: the main screen's caret follows every print, so Orca's Braille
line shows each line just printed, soon after it is printed; Orca speaks none of the printed lines."""
import sys
import time

from orca_driver import Program, orca_braille, orca_speech, wait_orca

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def norm(text):
    return " ".join(text.lower().split()).strip(" .,;")


# The program's log is tied to the wall clock through one key (calibrate): its times may run a little early.
SLACK = 0.3
# A print reaches the screen before it is spoken, after up to a few 300 ms pauses: the Braille line may come
# that much before the speech, and at most WINDOW after it.
EARLY = 1.5
WINDOW = 1.5

INI = "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\n"
launched = time.time()
p = Program(INI)
try:
    wait_orca("read only text", launched, 20)
    time.sleep(1)
    game_start = p.key("ctrl+s")
    p.wait_speech("chceš pravidlá", game_start - 2)
    time.sleep(0.5)
    space = p.key("space")
    p.wait_speech("základný program; hraj!", game_start - 2)
    p.calibrate(space)
    time.sleep(0.5)
    # "a" plays a sound and says what it was; "+" ends the game. Shift goes up last, or its release would
    # take the typed character with it.
    p.key("a")
    time.sleep(2)
    p.xdotool("keydown", "shift", "key", "equal", "keyup", "shift")
    p.wait_speech("ready", game_start)
    time.sleep(2)
    game_end = time.time()
finally:
    p.close()

printed = [(t, x) for t, x in p.speech(game_start - SLACK, events=("speak",)) if t < game_end and norm(x)]
braille = orca_braille(game_start - EARLY)
orca = [(t, x) for t, x in orca_speech(game_start - 1) if t < game_end + 0.5]
print("program said:", *[f"  {t - game_start:7.3f} {x}" for t, x in printed], sep="\n")
print("Orca's Braille:", *[f"  {t - game_start:7.3f} {x}" for t, x in braille], sep="\n")
print("Orca said:", *[f"  {t - game_start:7.3f} {x}" for t, x in orca], sep="\n")

check(len(printed) >= 6, f"the game printed and spoke its lines ({len(printed)})")
delays = []
for t, text in printed:
    shown = [b for b, line in braille if t - EARLY - SLACK <= b <= t + WINDOW + SLACK and norm(text) in norm(line)]
    check(bool(shown), f"Orca's Braille showed {text!r}")
    if shown:
        delays.append(shown[0] - t)
if delays:
    print("Braille line after the speech began (s): " + " ".join(f"{d:+.2f}" for d in delays))
said = [x for _, x in orca]
echoed = [text for _, text in printed if any(norm(text) in norm(o) for o in said if len(norm(text)) >= 4)]
check(not echoed, f"Orca spoke none of the printed lines ({echoed})")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
