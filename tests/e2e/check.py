#!/usr/bin/env python3
"""Checks what the end-to-end run left: the screen, the sound log and the recording of the output."""
import math
import struct
import sys

work = sys.argv[1]
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


screen = open(f"{work}/screen.txt", encoding="utf-8").read()
check(";základný program; hraj!" in screen, "the screen shows ';základný program; hraj!'")
check("tak, ahoj!" in screen, "the screen shows 'tak, ahoj!'")
check("to bola otočka, že?" in screen, "the screen shows 'to bola otočka, že?' (the Braille chord 1 3)")

speech = [line.rstrip("\n").split("\t", 2) for line in open(f"{work}/speech.log", encoding="utf-8")]
spoken = [details for _, event, details in speech if event in ("speak", "speakasync")]
greeting = "Překladač Vokala Basicu. Ctrl+S spustí hru."
check(spoken[:2] == [greeting, "hra zvuky."],
      f"the greeting comes first ({spoken[:1]}), then 'hra zvuky.', its pause mark removed")
# Without a screen reader the program's own voice says the dialogs and menus that the keys reach.
def follows(texts):
    return any(spoken[i:i + len(texts)] == texts for i in range(len(spoken)))


check(follows(["Nastavení prostředí", "jazyk, Čeština, přepínač, vybráno", "English, radio button, selected"]),
      "the environment dialog said its title, the language group and the button that Down reached")
check("Your changes will be applied after you restart the program. OK" in spoken,
      "the message box said its text and its button")
check(follows(["Program menu", "Spustit, Ctrl+S"]),
      "Alt+P said the Program menu and its first item")
order = ["hra zvuky.", "prepňi režim vyslovovaňia klávesňice na zvuky.", "základný program; hraj!",
         "to bola otočka, že?", "stlač ešťe raz tú istú kombináciu.", "škoda, že sa už musíme rozlúčiť.",
         "tak, ahoj!", "hotovo", "Obrazovka", "řádek 3, sloupec 1", "konec obrazovky"]
positions = [spoken.index(t) if t in spoken else -1 for t in order]
check(-1 not in positions and positions == sorted(positions), "the game's texts were spoken in order")

check(spoken.count("hotovo") == 2 and spoken.count("tak, ahoj!") == 2,
      "the second run ended with '+' typed with Shift let go before '='")
check(spoken.count("řádek 3, sloupec 1") == 1, "Enter left the review open: it answered F2")

ini = open(f"{work}/ini-after-exit.txt", encoding="utf-8").read().lower()
check("[voice]" in ini and "voiceallowed=" in ini, "after Exit the settings file holds the voice section")
check("language=2000" in ini, "English chosen in the environment dialog is saved")
check("braillekeys=1" in ini, "the Braille keyboard's state is saved")
check(open(f"{work}/ram-size.txt").read().strip() == "65536", "ram.dat holds 65,536 bytes after Exit")
title = open(f"{work}/title-after-restart.txt", encoding="utf-8").read().strip()
check(title == "vokala - Vokala Basic Interpreter", f"the next start has the English title ({title!r})")
restart = open(f"{work}/ini-after-restart.txt", encoding="utf-8").read().lower()
check(all(k in restart for k in ("language=2000", "braillekeys=1", "voiceallowed=1")),
      "every setting survives a restart")
check(open(f"{work}/unreadable-settings.txt").read().strip() == "opened",
      "with an unreadable settings file one message comes and the window opens")

# The sound log: each melody note is a play of snd18 ("snd1" + wave 8) and its stop.
events = []
for line in open(f"{work}/sound.log", encoding="utf-8"):
    ms, event, details = line.rstrip("\n").split("\t", 2)
    events.append((int(ms), event, details.split(" ")[0], details))
notes = []
playing = {}
for ms, event, name, details in events:
    if event == "play" and "looped=1" in details:
        rate = int(details.split("rate=")[1].split(" ")[0])
        playing[name] = (ms, rate)
    elif event == "stop" and name in playing:
        start, rate = playing.pop(name)
        notes.append((name, rate // 64, ms - start))
tunes = []
for line in open(f"{work}/melodies.txt"):
    tunes.append([(max(int(t), 2), int(d)) for t, d in (n.split(":") for n in line.split())])
tones = [(tone, ms) for name, tone, ms in notes if name == "snd18"]


def holds(tune):
    n = len(tune)
    for i in range(len(tones) - n + 1):
        window = tones[i:i + n]
        if all(t == wt and abs(d - wd) <= max(60, wd // 2) for (t, d), (wt, wd) in zip(tune, window)):
            return True
    return False


found = [i + 1 for i, tune in enumerate(tunes) if holds(tune)]
check(len(found) == 1, f"the sound log holds one melody note for note (found {found})")

# The recording: the opening chord 300 + 355 + 400 Hz, the first thing that sounds.
def read_wav(path):
    """Samples of a PCM or float WAV file, plain or extensible, as (rate, channels, list of numbers)."""
    raw = open(path, "rb").read()
    pos, fmt, data = 12, None, b""
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    limit = rate * channels * (bits // 8) * 60
    data = data[:limit]
    if tag == 3 and bits == 32:
        samples = struct.unpack("<%df" % (len(data) // 4), data)
    elif bits == 16:
        samples = struct.unpack("<%dh" % (len(data) // 2), data)
    elif bits == 32:
        samples = struct.unpack("<%di" % (len(data) // 4), data)
    else:
        samples = [b - 128 for b in data]
    return rate, channels, samples


rate, channels, data = read_wav(f"{work}/first-run.wav")
mono = data[::channels]
peak = max(abs(x) for x in mono) or 1
onset = next(i for i, x in enumerate(mono) if abs(x) > peak * 0.05)
segment = mono[onset + rate // 5: onset + rate]


def power(freq):
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in segment:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


chord = [power(f) for f in (300, 355, 400)]
others = [power(f) for f in (250, 330, 378, 430, 480)]
check(min(chord) > 20 * max(others), "the recording holds 300, 355 and 400 Hz together at the start")

sys.exit(1 if failures else 0)
