#!/usr/bin/env python3
"""How quickly the window answers while a program runs on its own thread, measured as a user meets it: keys
typed through the X server, the screen read through the accessibility bus, the menu's popup seen on the X
server, the process's end seen by its parent. Every time runs from the key's press (or the menu item's action)
to the first poll that sees the answer; the polls follow each other every few milliseconds, and the figures
print how far apart. Run by window_response.sh, which sets up the session.
   window_response.py READY_DIR REPETITIONS WORK_DIR [stop] [menu] [close]   (default: all three)"""
import ctypes
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import pyatspi  # noqa: E402
from screen_reader import find_text  # noqa: E402

READY, REPETITIONS, WORK = sys.argv[1], int(sys.argv[2]), sys.argv[3]
PARTS = sys.argv[4:] or ["stop", "menu", "close"]
# The interface is English (the settings file says so); the Czech texts are accepted all the same.
BREAK = re.compile(r"Break in line \d+|Přerušeno na řádku \d+")
POLL = 0.003
TIMEOUT = 10.0

PROGRAMS = {
    "tight loop": "10 GOTO 10\n",
    "long tone": "10 SOUND 1, 60000, 440\n",
    # Each of the three pause marks pauses 300 ms.
    "pausing print": '10 PRINT "...": GOTO 10\n',
    "question": "10 INPUT A$: GOTO 10\n",
}


class Keyboard:
    """Keys typed through the X server's test extension, as xdotool types them, but from this process: the
    time of a key is taken as its press leaves for the server, with no tool's start-up in between."""

    ALIASES = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L"}

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("window_response: no X display")

    def code(self, name):
        keysym = self.x11.XStringToKeysym(self.ALIASES.get(name, name).encode())
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        if not code:
            sys.exit(f"window_response: the display has no key {name}")
        return code

    def send(self, code, down):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)

    def __call__(self, chord):
        """Types a chord such as ctrl+Pause (the modifiers first, let go of last); returns the monotonic time
        just before the last key's press was sent."""
        codes = [self.code(k) for k in chord.split("+")]
        for c in codes[:-1]:
            self.send(c, True)
        t = time.monotonic()
        self.send(codes[-1], True)
        for c in reversed(codes):
            self.send(c, False)
        return t


key = Keyboard()


def until(condition, timeout=TIMEOUT, poll=POLL):
    """Polls until condition() is true; returns the monotonic time it was first seen, or None."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return time.monotonic()
        time.sleep(poll)
    return None


class Log:
    """An event log that the program appends to (milliseconds, event, details), read as it grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.lines = []  # (monotonic time first read, event, details)

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind(b"\n") + 1
        self.offset += end
        now = time.monotonic()
        for line in data[:end].decode("utf-8", "replace").splitlines():
            parts = line.split("\t", 2)
            if len(parts) == 3:
                self.lines.append((now, parts[1], parts[2]))

    def count(self, events, pattern=None):
        self.read()
        return sum(1 for _, e, d in self.lines if e in events and (pattern is None or re.search(pattern, d)))


SAID = ("speak", "speakasync")


class Run:
    """One start of the program in a fresh copy of the ready folder, with a program file to run."""

    def __init__(self, program):
        self.dir = tempfile.mkdtemp(dir=WORK)
        for name in os.listdir(READY):
            if os.path.isfile(os.path.join(READY, name)):
                shutil.copy2(os.path.join(READY, name), self.dir)
        with open(os.path.join(self.dir, "vokala.ini"), "w", encoding="utf-8") as f:
            f.write("[environment]\nlanguage=2000\n")
        with open(os.path.join(self.dir, "program.bas"), "w", encoding="utf-8") as f:
            f.write(PROGRAMS[program])
        self.program = program
        self.speech = Log(os.path.join(self.dir, "speech.log"))
        self.sound = Log(os.path.join(self.dir, "sound.log"))
        env = dict(os.environ, VOKALA_SPEECH_LOG=self.speech.path, VOKALA_SOUND_LOG=self.sound.path)
        self.out = open(os.path.join(self.dir, "app.out"), "w")
        self.proc = subprocess.Popen(["./vokala", "program.bas"], cwd=self.dir, env=env, stdout=self.out,
                                     stderr=subprocess.STDOUT)
        self.window = None
        if until(lambda: self._find_window(), 30, 0.1) is None:
            self.fail("the main window did not appear")
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], capture_output=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], capture_output=True)
        self.text = None
        if until(lambda: self._find_screen(), 30, 0.1) is None:
            self.fail("the screen is not on the accessibility bus")
        # The greeting is said as the window opens; what follows should not race it.
        if until(lambda: self.speech.count(SAID) > 0, 30, 0.05) is None:
            self.fail("no greeting was said")
        time.sleep(1.0)

    def fail(self, why):
        self.close()
        with open(os.path.join(self.dir, "app.out"), encoding="utf-8", errors="replace") as f:
            sys.exit(f"window_response: {why} ({self.program}); the program wrote:\n{f.read()}")

    def _find_window(self):
        if self.proc.poll() is not None:
            self.fail("the program ended early")
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "^vokala - "],
                           capture_output=True, text=True)
        self.window = r.stdout.split()[0] if r.returncode == 0 and r.stdout.split() else None
        return self.window

    def _find_screen(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != self.proc.pid:
                    continue
            except Exception:
                continue
            memo = find_text(app)
            if memo is not None:
                self.app = app
                self.text = memo.queryText()
                return True
        return False

    def find_item(self, name):
        """The action of the menu item of that name (hidden menus keep their items on the bus)."""
        found = pyatspi.findDescendant(self.app, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == name)
        if found is None:
            self.fail(f"no menu item {name!r} on the accessibility bus")
        return found.queryAction()

    def screen(self):
        return self.text.getText(0, -1)

    def popups(self):
        """The program's visible windows besides the main one (an open menu is one)."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)], capture_output=True,
                           text=True)
        return [w for w in r.stdout.split() if w != self.window]

    def cpu(self):
        """Processor seconds the whole process has used."""
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def running(self, screen_before, tones_before):
        """Whether the program that Ctrl+S started is under way."""
        if self.program == "tight loop":
            c = self.cpu()
            time.sleep(0.3)
            return self.cpu() - c > 0.15
        if self.program == "long tone":
            return self.sound.count(("sound",)) > tones_before
        if self.program == "question":
            return bool(self.popups())
        return self.screen() != screen_before

    def start_program(self):
        """Ctrl+S, again if the window was not yet ready for it, until the program runs; then a random while,
        so that the next key falls anywhere in the loop's pauses."""
        for _ in range(3):
            screen, tones = self.screen(), self.sound.count(("sound",))
            key("ctrl+s")
            if until(lambda: self.running(screen, tones), 3.0, 0.02) is not None:
                time.sleep(0.5 + random.random())
                return
        self.fail("Start did not start the program")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.out.close()


NEVER = "never"


def watch(t0, checks, timeout=TIMEOUT):
    """Polls each check (a name and a function) until all have answered or the time is up; returns the
    milliseconds from t0 to the first poll that saw each, None for those that did not answer or answered
    NEVER (what they wait for can no longer come)."""
    seen = {}
    end = t0 + timeout
    last = None
    while time.monotonic() < end and len(seen) < len(checks):
        now = time.monotonic()
        if last is not None:
            poll_gaps.append((now - last) * 1000)
        last = now
        for name, check in checks:
            if name not in seen:
                answer = check()
                if answer:
                    seen[name] = None if answer == NEVER else (time.monotonic() - t0) * 1000
        time.sleep(POLL)
    return [seen.get(name) for name, _ in checks]


poll_gaps = []
READY_TEXT = r"^(ready|hotovo)$"


def last_line(screen):
    lines = [line for line in screen.splitlines() if line.strip()]
    return lines[-1] if lines else ""


def measure_break(program, trigger):
    """Stop while the program runs, by Ctrl+Break or by the Stop item's own action (as a screen reader or a
    mouse gives it, with no key): ms to "Break" on the screen, to "Break" said, to "ready" said, and to the
    tone's end."""
    run = Run(program)
    rows = []
    try:
        stop_item = run.find_item("Stop") if trigger == "action" else None
        for _ in range(REPETITIONS):
            run.start_program()
            before = run.screen()
            said = run.speech.count(SAID, BREAK)
            stops = run.sound.count(("stop",))
            ready = run.speech.count(SAID, READY_TEXT)

            first = []

            def on_screen():
                # The first change of the screen after Stop is the line it printed: "Break", or "ready" alone
                # when the run ended without it.
                text = run.screen()
                if text == before:
                    return False
                first.append(last_line(text).strip())
                return True if BREAK.search(first[0]) else NEVER

            def break_said():
                if run.speech.count(SAID, BREAK) > said:
                    return True
                return NEVER if run.speech.count(SAID, READY_TEXT) > ready else False

            checks = [("screen", on_screen), ("said", break_said),
                      ("ready", lambda: run.speech.count(SAID, READY_TEXT) > ready)]
            if program == "long tone":
                checks.append(("silent", lambda: run.sound.count(("stop",)) > stops))
            if trigger == "action":
                t0 = time.monotonic()
                stop_item.doAction(0)
            else:
                t0 = key("ctrl+Pause")
            rows.append(watch(t0, checks, 15.0) + [first[0] if first else None])
            # "ready" has been said; then Start works again.
            time.sleep(1.5)
    finally:
        run.close()
    return rows


def measure_menu(program):
    """Alt+P, idle or while the program runs: ms to the menu's popup on the screen and to the menu's name said."""
    run = Run(program)
    out = {"idle": [], "running": []}
    try:
        for state in ("idle", "running"):
            if state == "running":
                run.start_program()
            for _ in range(REPETITIONS):
                said = run.speech.count(SAID, MENU_SAID)
                t0 = key("alt+p")
                out[state].append(watch(t0, [("open", lambda: bool(run.popups())),
                                             ("said", lambda: run.speech.count(SAID, MENU_SAID) > said)]))
                # Escape closes the menu, a second one leaves the menu bar.
                key("Escape")
                until(lambda: not run.popups(), TIMEOUT, 0.02)
                key("Escape")
                time.sleep(1.0 + random.random())
    finally:
        run.close()
    return out


# What the program's own voice says as the menu opens (no screen reader runs in the session).
MENU_SAID = r"^Program menu$"


def measure_close(program, opener=None):
    """Alt+F4, idle (program None) or while the program runs, in the main window or in the window that the
    program or the opener key opened over it: ms to the process's end, its exit status ("running" when it
    had not ended), and whether ram.dat was written after the key."""
    run = Run(program or "tight loop")
    try:
        if program:
            run.start_program()
        if opener:
            key(opener)
        if opener or program == "question":
            # Alt+F4 goes to the window that has the focus, and the window manager gives it to the new one.
            if until(lambda: run.popups(), TIMEOUT, 0.02) is None:
                run.fail("no window opened over the main window")
            subprocess.run(["xdotool", "windowactivate", "--sync", run.popups()[0]], capture_output=True)
            time.sleep(0.5)
        ram = os.path.join(run.dir, "ram.dat")
        wall = time.time()
        t0 = key("alt+F4")
        try:
            run.proc.wait(TIMEOUT)
            ms = (time.monotonic() - t0) * 1000
        except subprocess.TimeoutExpired:
            ms = None
        # The file system's clock is coarse: a write right after the key may carry a time a little before it.
        written = os.path.exists(ram) and os.path.getsize(ram) > 0 and os.path.getmtime(ram) >= wall - 0.05
        status = run.proc.poll()
        return ms, "running" if status is None else status, written
    finally:
        run.close()


def stats(values, timeout=TIMEOUT):
    got = [v for v in values if v is not None]
    missing = len(values) - len(got)
    if not got:
        return f"never ({len(values)} of {len(values)}; waited up to {timeout:.0f} s)"
    return f"median {statistics.median(got):6.0f} max {max(got):6.0f} ms" + (
        f" ({missing} of {len(values)} never)" if missing else "")


def column(rows, i):
    return [r[i] for r in rows]


print(f"window_response: {REPETITIONS} repetitions each; load average at start "
      f"{' '.join(open('/proc/loadavg').read().split()[:3])} on {os.cpu_count()} processors")
print("Times run from the key's press (or the menu item's action) to the first poll that sees the answer.")

def report_stop():
    print('\nProgram > Stop to "Break in line 10":')
    for program in ("tight loop", "long tone"):
        print(f"  {program} {PROGRAMS[program].strip()!r}")
        for trigger, label in (("key", "Ctrl+Break"), ("action", "the Stop item's action")):
            rows = measure_break(program, trigger)
            print(f"    {label}")
            print(f"      on the screen  {stats(column(rows, 0), 15)}")
            if None in column(rows, 0):
                lines = column(rows, -1)
                print("        the screen's first new line instead: " + ", ".join(
                    f"{line!r} {lines.count(line)} of {len(lines)}" for line in sorted(set(lines), key=str)))
            print(f"      said           {stats(column(rows, 1), 15)}")
            print(f"      \"ready\" said   {stats(column(rows, 2), 15)}")
            if program == "long tone":
                print(f"      tone silenced  {stats(column(rows, 3), 15)}")


def report_menu():
    print("\nAlt+P to the Program menu open (its popup shown on the X server; its name said):")
    menu = measure_menu("pausing print")
    for state, label in (("idle", "idle"), ("running", f"while {PROGRAMS['pausing print'].strip()!r} pauses")):
        print(f"  {label}")
        print(f"    popup shown    {stats(column(menu[state], 0))}")
        print(f"    name said      {stats(column(menu[state], 1))}")


def report_close():
    print("\nAlt+F4 (openbox closes the focused window) to the end of the process:")
    for program, opener, label in ((None, None, "idle"), ("tight loop", None, "tight loop"),
                                   ("long tone", None, "long tone"), ("question", None, "in the input dialog"),
                                   ("tight loop", "Up", "in the review")):
        rows = [measure_close(program, opener) for _ in range(REPETITIONS)]
        statuses = sorted({r[1] for r in rows}, key=str)
        written = sum(1 for r in rows if r[2])
        print(f"  {label:20} {stats(column(rows, 0))}; exit status {', '.join(map(str, statuses))}; "
              f"ram.dat written {written} of {len(rows)}")
        if opener or program == "question":
            print(f"    {PROGRAMS[program].strip()!r}" + (f", {opener} opening the review" if opener else ""))


for part in PARTS:
    {"stop": report_stop, "menu": report_menu, "close": report_close}[part]()

poll_gaps.sort()
if poll_gaps:
    print(f"\nPolls came {statistics.median(poll_gaps):.1f} ms apart (median), "
          f"{poll_gaps[len(poll_gaps) * 99 // 100]:.1f} ms at the 99th percentile, {poll_gaps[-1]:.1f} ms at most: "
          "a time above is late by up to that much.")
