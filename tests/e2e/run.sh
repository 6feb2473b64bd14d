#!/usr/bin/env bash
# End-to-end check of the real program under a virtual display: keys typed through the X server, the
# screen read through the accessibility bus, the speech and sound logs, and a recording of the output.
#   run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${E2E_INNER:-}" ]; then
  export E2E_INNER=1
  exec dbus-run-session -- "$0" "$build"
fi

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null || true
}
trap cleanup EXIT
# A fresh copy of the ready folder: no settings file yet, so the interface takes the desktop's language,
# Czech here.
cp -r "$build/ready/." "$work/"
rm -f "$work/vokala.ini" "$work/ram.dat"
unset LC_ALL LC_MESSAGES
export LANG=cs_CZ.UTF-8

. "$here/session.sh"
start_display
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export VOKALA_SPEECH_LOG=$work/speech.log VOKALA_SOUND_LOG=$work/sound.log
# OpenAL Soft's wave writer records everything the program plays.
printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$work/output.wav" >"$work/alsoft.conf"
export ALSOFT_CONF=$work/alsoft.conf ALSOFT_DRIVERS=wave
(cd "$work" && exec ./vokala) >"$work/app.out" 2>&1 &
app=$!

key() { xdotool key "$@"; }
# Waits until a window with this title is shown (at most 30 s).
wait_window() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window '$1' appeared"
  exit 1
}

wait_main_window
# Without a screen reader the program greets first; the game's speech comes after it.
wait_for "$VOKALA_SPEECH_LOG" "Ctrl+S spustí hru."

key ctrl+s
wait_for "$VOKALA_SPEECH_LOG" "chceš pravidlá"
key space
wait_for "$VOKALA_SPEECH_LOG" "základný program; hraj!"
# The Braille keyboard: F and S held together are dots 1 and 3, the turn sound's "k".
key ctrl+b
sleep 0.5
xdotool keydown f keydown s
sleep 0.2
xdotool keyup f keyup s
wait_for "$VOKALA_SPEECH_LOG" "to bola otočka, že?"
# Dots 1 2 3 are "l", a melody; dot 4 alone is "+", the farewell.
xdotool keydown f keydown d keydown s
sleep 0.2
xdotool keyup s keyup d keyup f
wait_for "$VOKALA_SPEECH_LOG" "stlač ešťe raz tú istú kombináciu."
xdotool keydown j
sleep 0.1
xdotool keyup j
wait_for "$VOKALA_SPEECH_LOG" "hotovo"

/usr/bin/python3 "$here/screen_reader.py" vokala >"$work/screen.txt"
# The review: Up opens it, two Downs reach the third line, F2 says where the caret is, Escape closes it.
key Up
wait_for "$VOKALA_SPEECH_LOG" "Obrazovka"
key Down
sleep 0.5
key Down
sleep 0.5
# Enter is a reviewing key like any other: the review stays open and answers the F2 that follows.
key Return
sleep 0.5
key F2
wait_for "$VOKALA_SPEECH_LOG" "řádek 3, sloupec 1"
key Escape
wait_for "$VOKALA_SPEECH_LOG" "konec obrazovky"

# A second run ends with "+" typed as fast typists and key injection type it: Shift let go before "=".
sleep 3 # "konec obrazovky" is still being said
xdotool windowfocus --sync "$window"
key ctrl+b # plain keys for this run
sleep 0.5
key ctrl+s
wait_for "$VOKALA_SPEECH_LOG" "chceš pravidlá" 2
key space
wait_for "$VOKALA_SPEECH_LOG" "základný program; hraj!" 2
xdotool keydown shift keydown equal keyup shift keyup equal
wait_for "$VOKALA_SPEECH_LOG" "hotovo" 2
key ctrl+b # the Braille keyboard on again, as the settings check expects

# The environment dialog: Down moves from Czech to English, Enter is OK, Enter closes the message.
sleep 3 # "konec obrazovky" is still being said
# Without a window manager nobody gives the focus back to the main window when a dialog closes.
xdotool windowfocus --sync "$window"
key ctrl+e
wait_window "Nastavení prostředí"
key Down
wait_window "environment settings"
key Return
sleep 1
key Return
sleep 1
xdotool windowfocus --sync "$window"
# Exit through the menu (Program, Exit), with the keyboard as a blind user works it.
key alt+p
sleep 0.5
key e
wait_ended
cp "$work/vokala.ini" "$work/ini-after-exit.txt"
cp "$work/output.wav" "$work/first-run.wav"
stat -c %s "$work/ram.dat" >"$work/ram-size.txt"

# The next start comes up in English with the settings kept.
(cd "$work" && exec ./vokala) >>"$work/app.out" 2>&1 &
app=$!
title=
for _ in $(seq 100); do
  w=$(xdotool search --onlyvisible --name "^vokala - |[.]bas - Vokala Basic$" 2>/dev/null | head -n 1) || true
  [ -n "$w" ] && title=$(xdotool getwindowname "$w") && break
  sleep 0.1
done
echo "$title" >"$work/title-after-restart.txt"
xdotool windowclose "$w" 2>/dev/null || kill "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
app=
cp "$work/vokala.ini" "$work/ini-after-restart.txt"

# A settings file that nobody can read, root included (a socket of that name): one message box, which
# Enter closes, and then the window opens.
rm -f "$work/vokala.ini"
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/vokala.ini"
(cd "$work" && exec ./vokala) >>"$work/app.out" 2>&1 &
app=$!
wait_window "Basic interpreter"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^Basic interpreter\$" | head -n 1)"
key Return
wait_main_window
echo "opened" >"$work/unreadable-settings.txt"
xdotool windowclose "$window" 2>/dev/null || kill "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
app=

"$build/tests/e2e/e2e_melody_dump" >"$work/melodies.txt"
echo "end-to-end files: $work"
/usr/bin/python3 "$here/check.py" "$work"
rm -rf "$work" # kept only when a check failed
