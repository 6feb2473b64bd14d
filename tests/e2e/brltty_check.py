#!/usr/bin/env python3
"""The program's own Braille output, with its screen-reader mode off, on a 40-cell display that brltty's TTY
driver draws on a pseudo-terminal: the game's printed lines show on it, the display's panning keys show
the rest of a long line, and the screen review moves the display and its cursor with the caret.
   brltty_check.py BUILD_DIR   (in the display and session bus that brltty.sh set up)"""
import os
import pty
import random
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

build = sys.argv[1]
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


class Terminal:
    """The little of a terminal that brltty's TTY driver uses, enough to know what its first row (the
    display's text) holds and where the terminal's cursor (the display's cursor cell) stands."""

    CSI = re.compile(rb"\x1b\[([0-9;?]*)([A-Za-z@])")

    def __init__(self, fd):
        self.fd = fd
        self.rows = [[" "] * 80 for _ in range(4)]
        self.row = self.col = 0
        self.pending = b""
        self.frames = []  # (wall time, first row, cursor column when the cursor is on the first row, else None)
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            r, _, _ = select.select([self.fd], [], [], 0.2)
            if not r:
                continue
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                return
            with self.lock:
                self._feed(data)
                text = "".join(self.rows[0]).rstrip()
                cursor = self.col if self.row == 0 else None
                if not self.frames or self.frames[-1][1:] != (text, cursor):
                    self.frames.append((time.time(), text, cursor))

    def _put(self, ch):
        if self.row < len(self.rows) and self.col < 80:
            self.rows[self.row][self.col] = ch
        self.col += 1

    def _feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                m = self.CSI.match(data, i)
                if m:
                    self._csi(m.group(1).decode(), m.group(2).decode())
                    i = m.end()
                    continue
                if i + 1 >= len(data) or (data[i + 1] in b"()" and i + 2 >= len(data)) or data[i + 1:i + 2] == b"[":
                    self.pending = data[i:]
                    return
                i += 3 if data[i + 1] in b"()" else 2
                continue
            if b == 0x0D:
                self.col = 0
            elif b == 0x0A:
                self.row += 1
            elif b < 0x20:
                pass
            else:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + n > len(data):
                    self.pending = data[i:]
                    return
                self._put(data[i:i + n].decode("utf-8", "replace"))
                i += n
                continue
            i += 1

    def _csi(self, params, final):
        nums = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params and "?" not in params else []
        if final == "H":
            self.row = (nums[0] - 1) if nums and nums[0] else 0
            self.col = (nums[1] - 1) if len(nums) > 1 and nums[1] else 0
        elif final == "J":
            for r in range(self.row, len(self.rows)):
                start = self.col if r == self.row else 0
                self.rows[r][start:] = [" "] * (80 - start)
        elif final == "K":
            self.rows[self.row][self.col:] = [" "] * (80 - self.col)
        elif final == "B":
            self.row += nums[0] if nums and nums[0] else 1
        elif final == "A":
            self.row -= nums[0] if nums and nums[0] else 1
        elif final == "C":
            self.col += nums[0] if nums and nums[0] else 1
        elif final == "D":
            self.col -= nums[0] if nums and nums[0] else 1

    def now(self):
        with self.lock:
            return self.frames[-1] if self.frames else (time.time(), "", None)

    def wait(self, test, timeout, what):
        """Waits until the display's (text, cursor) passes the test; returns the frame's time, or None."""
        end = time.time() + timeout
        while time.time() < end:
            t, text, cursor = self.now()
            if test(text, cursor):
                return t
            time.sleep(0.02)
        print(f"     (waited for {what}; the display shows {self.now()[1]!r}, cursor {self.now()[2]})")
        return None


def free_display_number():
    """A BrlAPI display number (TCP port 4101 + n) that nothing listens on."""
    for _ in range(50):
        n = random.randint(100, 2000)
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", 4101 + n)) != 0:
                return n
    raise RuntimeError("no free BrlAPI port")


work = tempfile.mkdtemp()
master, slave = pty.openpty()
display = Terminal(master)
number = free_display_number()
brltty = subprocess.Popen(
    ["brltty", "-n", "-e", "-b", "tt", "-d", os.ttyname(slave), "-x", "no", "-s", "no", "-f", "/dev/null",
     "-A", f"auth=none,host=127.0.0.1:{number}", "-P", os.path.join(work, "brltty.pid")],
    stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "brltty.out"), "w"))
ready = os.path.join(build, "ready")
for name in os.listdir(ready):
    if os.path.isfile(os.path.join(ready, name)):
        shutil.copy2(os.path.join(ready, name), work)
for stale in ("vokala.ini", "ram.dat"):
    if os.path.exists(os.path.join(work, stale)):
        os.remove(os.path.join(work, stale))
with open(os.path.join(work, "vokala.ini"), "w", encoding="utf-8") as f:
    f.write("[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\nscreenreader=off\n")
speech_log = os.path.join(work, "speech.log")
env = dict(os.environ, QT_QPA_PLATFORM="xcb", VOKALA_SPEECH_LOG=speech_log, ALSOFT_DRIVERS="null",
           BRLAPI_HOST=f"127.0.0.1:{number}", BRLAPI_AUTH="none")
app_out = open(os.path.join(work, "app.out"), "w")
app = None


def spoken():
    if not os.path.exists(speech_log):
        return []
    with open(speech_log, encoding="utf-8") as f:
        return [p[2] for p in (line.rstrip("\n").split("\t", 2) for line in f) if len(p) == 3 and p[1] in ("speak", "speakasync")]


def wait_spoken(text, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        if any(text in s for s in spoken()):
            return time.time()
        if app.poll() is not None:
            raise RuntimeError("the program ended early")
        time.sleep(0.05)
    raise RuntimeError(f"the program did not say {text!r}")


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "40", *keys], check=True)


def pause_marks_off(text):
    return text.lstrip(".,;? ")


WIDTH = 40
try:
    # brltty's own start-up message holds the display for a few seconds; the program starts meanwhile.
    check(display.wait(lambda t, c: "BRLTTY" in t, 20, "brltty's start-up message") is not None,
          "brltty shows its start-up message on the pseudo-terminal")
    app = subprocess.Popen(["./vokala"], cwd=work, env=env, stdout=app_out, stderr=subprocess.STDOUT)
    window = None
    for _ in range(300):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^vokala - |[.]bas - Vokala Basic$"], capture_output=True,
                           text=True)
        if r.returncode == 0 and r.stdout.split():
            window = r.stdout.split()[0]
            break
        time.sleep(0.1)
    if window is None:
        raise RuntimeError("the main window did not appear")
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
    # Once the message has gone, the display is the program's: its empty screen, not brltty's "no screen".
    check(display.wait(lambda t, c: "BRLTTY" not in t and "no screen" not in t and t == "", 20,
                       "the empty screen") is not None, "the program takes the display at start-up")

    key("ctrl+s")
    lines = ["dobr", "chceš pravidlá", "základný program; hraj!"]
    seen = {}
    for i, line in enumerate(lines):
        said = wait_spoken(line)
        text = next(s for s in spoken() if line in s)
        shown = display.wait(lambda t, c: pause_marks_off(t) and text.startswith(pause_marks_off(t))
                             and len(pause_marks_off(t)) >= min(len(text), WIDTH - 2), 3, text)
        check(shown is not None, f"the display shows the printed line {text[:WIDTH]!r}")
        if shown is not None:
            seen[text] = shown - said
        if i == 1:
            # The rules question is longer than the display: its panning keys show the rest, and back.
            first = display.now()[1]
            os.write(master, b"\x1bOC")
            rest = display.wait(lambda t, c: t and t != first and text.endswith(t.strip()), 3, "the line's rest")
            check(rest is not None, f"panning right shows the rest of the line ({display.now()[1]!r})")
            os.write(master, b"\x1bOD")
            check(display.wait(lambda t, c: t == first, 3, "the line's start") is not None,
                  "panning left shows its start again")
            key("space")
    time.sleep(1)
    # "+" ends the game; Shift goes up last, or its release would take the typed character with it.
    subprocess.run(["xdotool", "keydown", "shift", "key", "equal", "keyup", "shift"], check=True)
    wait_spoken("ready")
    check(display.wait(lambda t, c: t == "ready", 3, "ready") is not None, "the display shows the last line, ready")

    # The review: its current line with the cursor cell at the caret, following every move.
    screen = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()
    key("Up")
    wait_spoken("Screen")
    check(display.wait(lambda t, c: t.startswith(",hra zvuky.") and c == 0, 5, "the review's first line") is not None,
          "the review shows its first line, the cursor on the first cell")
    key("Down")
    check(display.wait(lambda t, c: "dobr" in t and c == 0, 5, "the review's second line") is not None,
          "Down: the display shows the second line")
    key("Right", "Right")
    check(display.wait(lambda t, c: "dobr" in t and c == 2, 5, "the cursor on the third cell") is not None,
          "Right: the cursor cell follows the caret")
    key("Escape")
    check(display.wait(lambda t, c: t == "ready", 5, "ready again") is not None,
          "the closed review gives the display back to the last printed line")

    # The server goes away and comes back: dropped and picked up again, without a word.
    said_before = len(spoken())
    brltty.kill()
    brltty.wait()
    time.sleep(1)
    check(app.poll() is None, "the program runs on when the server has gone")
    brltty = subprocess.Popen(
        ["brltty", "-n", "-e", "-b", "tt", "-d", os.ttyname(slave), "-x", "no", "-s", "no", "-f", "/dev/null",
         "-A", f"auth=none,host=127.0.0.1:{number}", "-P", os.path.join(work, "brltty.pid")],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    check(display.wait(lambda t, c: "BRLTTY" in t, 20, "brltty's start-up message") is not None, "brltty is back")
    check(display.wait(lambda t, c: t == "ready", 20, "ready after the restart") is not None,
          "the program takes the display again and shows the last printed line")
    check(len(spoken()) == said_before, "nothing was said of the display going and coming")
finally:
    if app is not None and app.poll() is None:
        app.kill()
        app.wait()
    brltty.kill()
    brltty.wait()
    app_out.close()

print("delay from the program's speech to the line on the display (s):",
      " ".join(f"{d:+.2f}" for d in seen.values()))
print(f"{len(failures)} failure(s)")
if failures:
    print("files:", work)
    print(open(os.path.join(work, "app.out")).read()[-2000:])
else:
    shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
