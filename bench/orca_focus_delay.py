#!/usr/bin/env python3
"""How long after a Tab Orca announces the new focus, in the voice dialog (where the program speaks each
control) and in the sounds dialog (where it says nothing), in the same session. Run by orca_focus_delay.sh.
   orca_focus_delay.py [READY_DIR ...]   (default: the build's ready folder)"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from orca_driver import Program, orca_speech  # noqa: E402

TABS = 12


def announce_delays(p, opener, title):
    p.focus_main()
    p.key(opener)
    p.wait_window(title)
    time.sleep(3)
    delays = []
    for _ in range(TABS):
        t = p.key("Tab")
        time.sleep(2.5)
        heard = [u for u, _ in orca_speech(t)]
        delays.append((heard[0] - t) * 1000 if heard else float("nan"))
    p.key("Escape")
    time.sleep(2)
    return delays


def show(name, delays):
    ok = [d for d in delays if d == d]
    print(f"  {name:14} median {statistics.median(ok):7.0f} ms   max {max(ok):7.0f} ms   "
          f"unannounced {len(delays) - len(ok)} of {len(delays)}")
    return statistics.median(ok)


ready_dirs = sys.argv[1:] or [os.path.join(os.environ["VOKALA_BUILD"], "ready")]
for ready in ready_dirs:
    for mode in ("off", "auto"):
        ini = f"[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\nscreenreader={mode}\n"
        p = Program(ini, executable_dir=ready)
        try:
            time.sleep(2)
            sounds = announce_delays(p, "ctrl+d", "^Sounds settings$")
            voice = announce_delays(p, "ctrl+h", "^Voice settings$")
        finally:
            p.close()
        print(f"{ready} screenreader={mode}: Orca's announcement of a Tab, after the key")
        a = show("sounds dialog", sounds)
        b = show("voice dialog", voice)
        print(f"  voice dialog behind the sounds dialog: {b - a:+.0f} ms (median)")
