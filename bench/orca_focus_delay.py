#!/usr/bin/env python3
"""How long after a Tab Orca announces the new focus, in the voice dialog (where the program speaks each
control) and in the sounds dialog (where it says nothing), in the same session. Run by orca_focus_delay.sh.
   orca_focus_delay.py [READY_DIR ...]   (default: the build's ready folder)"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from orca_driver import Program, orca_focus_events, orca_speech  # noqa: E402

TABS = 12


def first_after(items, since, timeout=10.0):
    """The time of the first item after since (waiting for it), or None."""
    end = time.time() + timeout
    while time.time() < end:
        found = [t for t in items(since)]
        if found:
            return found[0]
        time.sleep(0.02)
    return None


def announce_delays(p, opener, title):
    """For each Tab: (ms until Orca heard of the focus, ms until Orca began to announce it, the control that
    Orca heard of first)."""
    p.focus_main()
    p.key(opener)
    p.wait_window(title)
    time.sleep(4)
    out = []
    for _ in range(TABS):
        t = p.key("Tab")
        # Orca's echo of the Tab key itself is no announcement of the focus.
        spoken = first_after(lambda s: [u for u, x in orca_speech(s) if x.strip().lower() != "tab"], t)
        event = first_after(lambda s: [(u, f"{role} {name}") for u, role, name in orca_focus_events(s)], t, 0.5)
        out.append(((event[0] - t) * 1000 if event else float("nan"), (spoken - t) * 1000 if spoken else float("nan"),
                    event[1] if event else "?"))
        time.sleep(2.5)
    p.key("Escape")
    time.sleep(2)
    return out


def show(name, delays):
    def stats(values):
        ok = [v for v in values if v == v]
        return statistics.median(ok), max(ok), len(values) - len(ok)

    em, ex, en = stats([e for e, _, _ in delays])
    sm, sx, sn = stats([s for _, s, _ in delays])
    print(f"  {name:14} focus event median {em:6.0f} max {ex:6.0f} ms | announced median {sm:6.0f} max {sx:6.0f} ms"
          f" | unannounced {sn} of {len(delays)}")
    # Per control: the median over its Tabs, so that one slow control shows beside the others.
    controls = {}
    for _, s, control in delays:
        controls.setdefault(control, []).append(s)
    print("    announced per control (median ms): "
          + ", ".join(f"{c} {stats(v)[0]:.0f}" if any(x == x for x in v) else f"{c} -" for c, v in controls.items()))
    return sm


ready_dirs = sys.argv[1:] or [os.path.join(os.environ["VOKALA_BUILD"], "ready")]
for ready in ready_dirs:
    for mode in ("off", "auto"):
        ini = f"[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\nscreenreader={mode}\n"
        p = Program(ini, executable_dir=ready)
        try:
            time.sleep(4)
            sounds = announce_delays(p, "ctrl+d", "^Sounds settings$")
            voice = announce_delays(p, "ctrl+h", "^Voice settings$")
        finally:
            p.close()
        print(f"{ready} screenreader={mode}: Orca after a Tab ({TABS} Tabs per dialog)")
        a = show("sounds dialog", sounds)
        b = show("voice dialog", voice)
        print(f"  voice dialog's announcement behind the sounds dialog's: {b - a:+.0f} ms (medians)")
