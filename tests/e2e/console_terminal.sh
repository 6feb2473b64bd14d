#!/usr/bin/env bash
# The console mode in a real terminal (tmux): INKEY$ gets the keys as they are typed, unechoed, with their
# codes; the terminal gets its settings back when the program ends, at Ctrl+C, at Ctrl+Z (and its raw mode
# again at fg); the end of input during INPUT ends with 3.
#   console_terminal.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)

work=$(mktemp -d)
socket="vokala-console-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; }
trap cleanup EXIT
fail() {
  echo "FAIL $*"
  echo "--- the terminal:"
  tm capture-pane -p -t t 2>/dev/null || true
  echo "files kept in $work"
  trap - EXIT
  cleanup
  exit 1
}
ok() { echo "ok   $*"; }

# A portable copy of the ready folder: its own settings (English messages, no voice) and memory image.
cp -r "$build/ready/." "$work/"
printf '[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n' >"$work/vokala.ini"
cat >"$work/keys.bas" <<'BAS'
10 PRINT "press keys"
20 K$ = INKEY$: IF K$ = "" THEN 20
30 PRINT "key"; ASC(K$); "."
40 IF K$ <> "q" THEN 20
BAS
cat >"$work/ask.bas" <<'BAS'
10 INPUT "name"; N$
20 PRINT "hello "; N$
BAS

# Waits (at most 20 s) until the terminal shows the text.
wait_screen() {
  for _ in $(seq 200); do
    tm capture-pane -p -t t | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the terminal never showed '$1'"
}
# Waits until the program has printed the key's code (a number prints with or without its blanks).
wait_key() {
  for _ in $(seq 200); do
    tm capture-pane -p -t t | grep -qE -- "^key ?$1 ?\.$" && return 0
    sleep 0.1
  done
  fail "the program never printed key $1"
}
# Types a command line into the terminal's shell.
type_line() {
  tm send-keys -t t -l "$1"
  tm send-keys -t t Enter
}
# Starts the program in the terminal; its exit status goes to $work/status, the terminal's settings after it
# to $work/after. A shell of its own runs the three, so that a stop with Ctrl+Z stops them together and fg
# goes on with all of them; Ctrl+C ends the program, not that shell.
start() {
  rm -f "$work/status" "$work/after"
  type_line "clear; bash -c 'trap : INT; ./vokala --console --quiet $1; echo \$? >status; stty -g >after'"
}
wait_end() {
  for _ in $(seq 200); do
    [ -s "$work/after" ] && return 0
    sleep 0.1
  done
  fail "the program did not end"
}

export ALSOFT_DRIVERS=null
tm new-session -d -x 100 -y 30 -s t -c "$work" "bash --norc --noprofile"
type_line "PS1='$ '; stty -g >before"
for _ in $(seq 100); do [ -s "$work/before" ] && break; sleep 0.1; done
[ -s "$work/before" ] || fail "the shell did not start"

start keys.bas
wait_screen "press keys"
[ "$(stty -g <"$(tm display-message -p -t t '#{pane_tty}')")" != "$(cat "$work/before")" ] ||
  fail "the terminal is in raw mode while the program runs"
tm send-keys -t t a
wait_key 97
tm send-keys -t t Up
wait_key 129
tm send-keys -t t S-Left
wait_key 148
tm send-keys -t t Escape
wait_key 27
tm send-keys -t t Enter
wait_key 13
tm send-keys -t t BSpace
wait_key 8
tm send-keys -t t -l "č"
wait_key 232
tm send-keys -t t F7
wait_key 7
tm capture-pane -p -t t | grep -q '^a$\|^č$' && fail "a typed key was echoed"
tm send-keys -t t q
wait_end
[ "$(cat "$work/status")" = 0 ] || fail "the program that ended gave $(cat "$work/status"), not 0"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after the end"
ok "INKEY\$ gets each key as typed, unechoed, with the window's codes; the terminal is restored at the end"

start keys.bas
wait_screen "press keys"
tm send-keys -t t C-z
for _ in $(seq 100); do tm capture-pane -p -t t | grep -q "Stopped" && break; sleep 0.1; done
type_line "stty -g >stopped"
for _ in $(seq 100); do [ -s "$work/stopped" ] && break; sleep 0.1; done
cmp -s "$work/before" "$work/stopped" || fail "the terminal's settings are back while the program is stopped"
type_line "fg"
sleep 0.5
tm send-keys -t t x
wait_key 120
tm send-keys -t t q
wait_end
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after fg and the end"
ok "Ctrl+Z gives the shell its terminal back; after fg the keys reach the program again"

start keys.bas
wait_screen "press keys"
tm send-keys -t t C-c
wait_end
[ "$(cat "$work/status")" = 130 ] || fail "Ctrl+C gave $(cat "$work/status"), not 130 (ended by SIGINT)"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after Ctrl+C"
ok "Ctrl+C ends the program by SIGINT and restores the terminal"

start ask.bas
wait_screen "name"
tm send-keys -t t -l "Pe"
tm send-keys -t t BSpace
tm send-keys -t t -l "ter"
tm send-keys -t t Enter
wait_end
wait_screen "hello Pter"
[ "$(cat "$work/status")" = 0 ] || fail "INPUT: the program gave $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after INPUT"
ok "INPUT reads a line with the terminal's own editing and echo"

start ask.bas
wait_screen "name"
tm send-keys -t t C-d
wait_end
[ "$(cat "$work/status")" = 3 ] || fail "the end of input during INPUT gave $(cat "$work/status"), not 3"
wait_screen "The input ended before the program got its answer."
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after the end of input"
ok "Ctrl+D during INPUT ends with 3 and a message"
