#!/usr/bin/env bash
# Direct mode in the real window, by keys through the X server: Ctrl+L opens it, each line is typed into the
# input dialog, LIST is heard line by line, RUN runs the program, Ctrl+Break stops its loop, EDIT puts a line
# into the field to change, SAVE, NEW and LOAD bring it back, Escape on an empty line leaves. The speech log
# is checked.
#   direct_window.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"

work=$(mktemp -d)
echo "end-to-end files: $work"
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

cp -r "$build/ready/." "$work/"
rm -f "$work/vokala.ini" "$work/ram.dat"
unset LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8

start_display
xset r off # a held key must not repeat while xdotool types
export QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null VOKALA_SPEECH_LOG=$work/speech.log
(cd "$work" && exec ./vokala) >"$work/app.out" 2>&1 &
app=$!
wait_main_window

# Waits for the line editor (the input dialog) and gives it the focus.
editor() {
  focus_input_dialog 300 "the line editor"
  sleep 0.3
}

# Types a line into the line editor and enters it; then waits for the n-th "Ok".
oks=1
line() {
  echo "typing: $1"
  editor
  xdotool type --delay 60 "$1"
  sleep 0.2
  xdotool key Return
  # The dialog closes and opens again for the next line: keys sent in between would reach the old field.
  sleep 1
  if [ "${2:-}" != nowait ]; then
    oks=$((oks + 1))
    wait_for "$VOKALA_SPEECH_LOG" $'\tspeak\tOk$' "$oks"
  fi
}

xdotool key ctrl+l
wait_for "$VOKALA_SPEECH_LOG" $'\tspeak\tOk$'
line 'PRINT 2+2'
line '10 PRINT "hello"' nowait
line '20 GOTO 20' nowait
line 'LIST'
line 'RUN' nowait
wait_for "$VOKALA_SPEECH_LOG" $'\tspeak\thello$'
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key ctrl+Pause
oks=$((oks + 1))
wait_for "$VOKALA_SPEECH_LOG" $'\tspeak\tOk$' "$oks"
# EDIT puts the line into the field: its GOTO 20 is taken away and END typed in its place.
line 'EDIT 20' nowait
editor
for _ in $(seq 7); do xdotool key BackSpace; sleep 0.1; done
line 'END' nowait
line 'RUN'
line 'SAVE "typed"'
line 'NEW'
line 'LOAD "typed"'
line 'LIST'
editor
xdotool key Escape
wait_for "$VOKALA_SPEECH_LOG" $'\tspeak\tready$'

sleep 1
xdotool windowfocus --sync "$window"
xdotool key alt+p
sleep 0.5
xdotool key e
wait_ended

/usr/bin/python3 - "$work/speech.log" "$work/typed.bas" <<'PY'
import sys

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


rows = [line.rstrip("\n").split("\t", 2) for line in open(sys.argv[1], encoding="utf-8")]
spoken = [details.strip() for _, event, details in rows if event in ("speak", "speakasync")]


def in_order(texts, lines):
    at = 0
    for t in texts:
        try:
            at = lines.index(t, at) + 1
        except ValueError:
            return False
    return True


check(in_order(["Ok", "4", "Ok"], spoken), "a line without a number ran at once: '4', then 'Ok'")
check(in_order(["Ok", '10 PRINT "hello"', "20 GOTO 20", "Ok"], spoken), "LIST read the typed program line by line")
check(in_order(["hello", "Break in line 20", "Ok"], spoken), "Ctrl+Break stopped the loop of line 20")
check(in_order(["Break in line 20", "Ok", "hello", "Ok"], spoken), "the edited program ran to its END")
check(in_order(["hello", "Ok", "Ok", "Ok", "Ok", '10 PRINT "hello"', "20 END", "Ok", "ready"], spoken),
      "SAVE, NEW and LOAD brought the edited program back, and Escape left direct mode")
check(open(sys.argv[2], encoding="utf-8").read() == '10 PRINT "hello"\n20 END\n', "typed.bas holds the program")
if failures:
    print("spoken:", *spoken, sep="\n  ")
sys.exit(1 if failures else 0)
PY
rm -rf "$work" # kept only when a check failed
