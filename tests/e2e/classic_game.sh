#!/usr/bin/env bash
# A classic-style game (number_hunt.bas) played through the real window by ear: Ctrl+S starts it, each INPUT
# is answered in the input dialog with keys typed through the X server, and the speech log is checked: the
# title, the questions, the feedback, "?Redo from start" after a word where a number belongs, the end.
#   classic_game.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# A fresh copy of the ready folder: no settings file, so the interface takes the desktop's language, English.
cp -r "$build/ready/." "$work/"
rm -f "$work/vokala.ini" "$work/ram.dat"
cp "$here/number_hunt.bas" "$work/"
unset LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8

start_display
export QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null VOKALA_SPEECH_LOG=$work/speech.log
(cd "$work" && exec ./vokala number_hunt.bas) >"$work/app.out" 2>&1 &
app=$!
wait_main_window

# Waits for the input dialog to be shown, gives it the focus, types the answer and presses Enter.
answer() {
  focus_input_dialog 600 "the input dialog for '$1'"
  sleep 0.5
  xdotool type --delay 150 "$1"
  sleep 0.5
  xdotool key Return
}

xdotool key ctrl+s
wait_for "$VOKALA_SPEECH_LOG" "LEVEL AND TRIES?"
answer "3,5"
wait_for "$VOKALA_SPEECH_LOG" "YOUR GUESS?"
answer "50"
wait_for "$VOKALA_SPEECH_LOG" "TOO LOW"
wait_for "$VOKALA_SPEECH_LOG" "YOUR GUESS?" 2
answer "75"
wait_for "$VOKALA_SPEECH_LOG" "TOO HIGH"
wait_for "$VOKALA_SPEECH_LOG" "YOUR GUESS?" 3
answer "sixty"
wait_for "$VOKALA_SPEECH_LOG" "Redo from start"
wait_for "$VOKALA_SPEECH_LOG" "YOUR GUESS?" 4
answer "69"
wait_for "$VOKALA_SPEECH_LOG" "THANKS FOR PLAYING"
wait_for "$VOKALA_SPEECH_LOG" "ready"

# Exit through the menu (Program, Exit), with the keyboard.
sleep 2
xdotool windowfocus --sync "$window"
xdotool key alt+p
sleep 0.5
xdotool key e
wait_ended

echo "end-to-end files: $work"
/usr/bin/python3 - "$work/speech.log" <<'PY'
import sys

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


rows = [line.rstrip("\n").split("\t", 2) for line in open(sys.argv[1], encoding="utf-8")]
# Printed lines are spoken without the blanks of TAB and without a leading pause mark: the "?" of the
# interface's "?Redo from start" is a pause. Keys typed in the input dialog are echoed as "speakchar".
heard = [(event, details.strip()) for _, event, details in rows if event in ("speak", "speakasync", "speakchar")]
spoken = [t for event, t in heard if event != "speakchar"]


def in_order(texts, lines):
    """True when the texts are found in the lines, each after the one before."""
    at = 0
    for t in texts:
        try:
            at = lines.index(t, at) + 1
        except ValueError:
            return False
    return True


game = ["NUMBER HUNT", "A GUESSING GAME BY EAR", "LEVEL AND TRIES?", "MY NUMBER IS FROM 1 TO 100",
        "YOUR GUESS?", "TOO LOW", "YOUR GUESS?", "TOO HIGH", "YOUR GUESS?", "Redo from start", "YOUR GUESS?",
        "THAT IS IT!", "FOUND IN 3 TRIES", "THANKS FOR PLAYING", "ready"]
check(in_order(game, spoken), "the title, the questions, the feedback and the end were spoken in the game's order")
check(spoken.count("Redo from start") == 1 and spoken.count("YOUR GUESS?") == 4,
      "one 'Redo from start', for the word typed where a number belongs, and the same question again")
# Each answer was typed in the dialog, its keys heard, before the game went on with it.
lines = [t for _, t in heard]
check(in_order(["LEVEL AND TRIES?", "three", "comma", "five", "MY NUMBER IS FROM 1 TO 100"], lines),
      "'3,5' was typed in the input dialog and answered both questions of one INPUT")
check(in_order(["TOO HIGH", "s", "i", "x", "t", "y", "Redo from start", "six", "nine", "THAT IS IT!"], lines),
      "'sixty' typed for a guess got 'Redo from start'; '69' typed next was the number")
if failures:
    print("spoken:", *spoken, sep="\n  ")
sys.exit(1 if failures else 0)
PY
rm -rf "$work" # kept only when a check failed
