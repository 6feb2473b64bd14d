"""The program beside Orca in the session that orca.sh set up: keys typed through the X server, the
program's speech log and Orca's debug log on one wall clock."""
import datetime
import os
import re
import shutil
import subprocess
import tempfile
import time

ORCA_SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")


def _orca_log(pattern, since):
    """The wall time and the remaining groups of every line of Orca's log that matches, from the time given on."""
    today = datetime.date.today()
    with open(os.environ["ORCA_LOG"], encoding="utf-8", errors="replace") as f:
        for line in f:
            m = pattern.match(line)
            if not m:
                continue
            h, mi, s, us, *rest = m.groups()
            t = datetime.datetime.combine(today, datetime.time(int(h), int(mi), int(s), int(us))).timestamp()
            if t >= since:
                yield t, rest


def orca_speech(since=0.0):
    """Everything Orca has said, as (wall time, text), from the time given on."""
    return [(t, text) for t, (text, _) in _orca_log(ORCA_SPEECH, since) if text.strip()]


ORCA_BRAILLE = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - BRAILLE LINE:\s*'(.*)'\s*$")


def orca_braille(since=0.0):
    """Every line that Orca put on its Braille display (logged with or without a display), as (wall time,
    text), from the time given on."""
    return [(t, text) for t, (text,) in _orca_log(ORCA_BRAILLE, since)]


FOCUSED = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - EVENT MANAGER: object:state-changed:focused for "
                     r"\[(.*?) \| (.*?)\] in \[application \| vokala\] \(1,")


def orca_focus_events(since=0.0):
    """Every focus that Orca heard of in the program, as (wall time, role, accessible name)."""
    return [(t, role, name) for t, (role, name) in _orca_log(FOCUSED, since)]


def wait_orca(match=None, since=0.0, timeout=10.0):
    """Waits until Orca says something (containing match, without regard to case) after since; returns
    the time it said it, or None."""
    end = time.time() + timeout
    while time.time() < end:
        for t, text in orca_speech(since):
            if match is None or match.lower() in text.lower():
                return t
        time.sleep(0.05)
    return None


class Program:
    """One start of the program in a fresh copy of the ready folder, with the given ini file."""

    def __init__(self, ini_text, executable_dir=None):
        self.work = tempfile.mkdtemp(dir=os.environ.get("ORCA_SESSION_DIR"))
        ready = executable_dir or os.path.join(os.environ["VOKALA_BUILD"], "ready")
        for name in os.listdir(ready):
            src = os.path.join(ready, name)
            if os.path.isfile(src):
                shutil.copy2(src, self.work)
        for stale in ("vokala.ini", "ram.dat"):
            if os.path.exists(os.path.join(self.work, stale)):
                os.remove(os.path.join(self.work, stale))
        with open(os.path.join(self.work, "vokala.ini"), "w", encoding="utf-8") as f:
            f.write(ini_text)
        self.log = os.path.join(self.work, "speech.log")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   VOKALA_SPEECH_LOG=self.log, ALSOFT_DRIVERS="pulse")
        self.out = open(os.path.join(self.work, "app.out"), "w")
        self.started = time.time()
        self.proc = subprocess.Popen(["./vokala"], cwd=self.work, env=env, stdout=self.out, stderr=subprocess.STDOUT)
        self.window = self.wait_window("^vokala - |[.]bas - Vokala Basic$")
        self.focus_main()

    def calibrate(self, key_time):
        """Ties the log's clock (milliseconds since the program's own start, a little after it was launched)
        to the wall clock: the key typed at key_time silenced speech at once, and the log holds that stop."""
        with open(self.log, encoding="utf-8") as f:
            stops = [int(line.split("\t", 1)[0]) for line in f if line.split("\t")[1:2] == ["stop"]]
        ms = min((m for m in stops if self.started + m / 1000.0 >= key_time - 2.0), default=None)
        if ms is None:
            raise RuntimeError("no stop in the speech log to tie its clock to")
        self.started = key_time - ms / 1000.0

    def speech(self, since=0.0, events=("speak", "speakasync", "speakchar")):
        """What the program handed to its voice, as (wall time, text)."""
        out = []
        if not os.path.exists(self.log):
            return out
        with open(self.log, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t", 2)
                if len(parts) == 3 and parts[1] in events:
                    t = self.started + int(parts[0]) / 1000.0
                    if t >= since:
                        out.append((t, parts[2]))
        return out

    def wait_speech(self, text, since=0.0, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            if any(text in t for _, t in self.speech(since)):
                return
            if self.proc.poll() is not None:
                raise RuntimeError("the program ended early")
            time.sleep(0.05)
        raise RuntimeError(f"the program did not say {text!r}")

    def wait_window(self, pattern, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], capture_output=True,
                               text=True)
            if r.returncode == 0 and r.stdout.split():
                return r.stdout.split()[0]
            time.sleep(0.1)
        raise RuntimeError(f"no window matching {pattern!r}")

    def focus_main(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], capture_output=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], capture_output=True)

    def key(self, *keys, settle=0.0):
        """Types the keys; returns the wall time just before the first."""
        t = time.time()
        subprocess.run(["xdotool", "key", "--delay", "40", *keys], check=True)
        if settle:
            time.sleep(settle)
        return t

    def xdotool(self, *args):
        """Runs xdotool with these arguments; returns the wall time just before."""
        t = time.time()
        subprocess.run(["xdotool", *args], check=True)
        return t

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.out.close()
