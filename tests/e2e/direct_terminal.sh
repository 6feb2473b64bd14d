#!/usr/bin/env bash
# Direct mode in a real terminal (tmux): lines typed with Readline's editing, Up recalling earlier lines,
# AUTO and EDIT putting their text in the line, Ctrl+C dropping a line and stopping a program, Ctrl+Z and fg
# giving the line back, SAVE, SYSTEM and Ctrl+D ending with 0 and the terminal's settings back.
#   direct_terminal.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)

work=$(mktemp -d)
socket="vokala-direct-$$"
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

# Waits (at most 20 s) until the terminal shows a line that is exactly the text.
wait_line() {
  for _ in $(seq 200); do
    tm capture-pane -p -t t | grep -qxF -- "$1" && return 0
    sleep 0.1
  done
  fail "the terminal never showed the line '$1'"
}
# Counts the terminal's lines that are exactly the text.
count_line() { tm capture-pane -p -t t | grep -cxF -- "$1" || true; }
# Waits until the count of lines that are exactly the text reaches n.
wait_count() {
  for _ in $(seq 200); do
    [ "$(count_line "$2")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the terminal never showed '$2' $1 times"
}
type_line() {
  tm send-keys -t t -l "$1"
  tm send-keys -t t Enter
}
start() {
  rm -f "$work/status" "$work/after"
  type_line "clear; bash -c 'trap : INT; ./vokala --console --quiet; echo \$? >status; stty -g >after'"
}
wait_end() {
  for _ in $(seq 200); do
    [ -s "$work/after" ] && return 0
    sleep 0.1
  done
  fail "direct mode did not end"
}

export ALSOFT_DRIVERS=null
tm new-session -d -x 100 -y 40 -s t -c "$work" "bash --norc --noprofile"
type_line "PS1='$ '; stty -g >before"
for _ in $(seq 100); do [ -s "$work/before" ] && break; sleep 0.1; done
[ -s "$work/before" ] || fail "the shell did not start"

start
wait_line "Ok"
type_line '10 PRINT "hello"'
type_line '20 PRINT "bye"'
type_line "RUN"
wait_line "bye"
# Up twice: the line before RUN; its end changed with the editing keys.
tm send-keys -t t Up Up End BSpace
tm send-keys -t t -l '!"'
tm send-keys -t t Enter
type_line "RUN"
wait_line "bye!"
ok "lines go in, RUN runs them, Up recalls an earlier line to edit"

type_line "AUTO 30"
wait_line "30"
tm send-keys -t t -l 'PRINT "three"'
tm send-keys -t t Enter
wait_line "40"
tm send-keys -t t Enter
type_line "EDIT 10"
wait_line '10 PRINT "hello"'
tm send-keys -t t C-a Right Right Right BSpace BSpace BSpace
tm send-keys -t t -l '5'
tm send-keys -t t Enter
type_line "LIST"
wait_line '30 PRINT "three"'
wait_line '5 PRINT "hello"'
ok "AUTO offers the next numbers until an empty line; EDIT puts the line into the editor"

type_line 'SAVE "greet"'
for _ in $(seq 50); do [ -s "$work/greet.bas" ] && break; sleep 0.1; done
expected=$'5 PRINT "hello"\n10 PRINT "hello"\n20 PRINT "bye!"\n30 PRINT "three"'
[ "$(cat "$work/greet.bas" 2>/dev/null)" = "$expected" ] || fail "greet.bas holds: $(cat "$work/greet.bas" 2>/dev/null)"
ok "SAVE writes the program as text"

type_line "NEW"
type_line "100 A = A + 1: GOTO 100"
type_line "RUN"
sleep 1
tm send-keys -t t C-c
wait_line "Break"
type_line "PRINT A > 0"
wait_line "-1"
tm send-keys -t t -l 'PRINT "dropped"'
tm send-keys -t t C-c
type_line 'PRINT "kept"'
wait_line "kept"
[ "$(count_line "dropped")" = 0 ] || fail "a line dropped with Ctrl+C ran"
ok "Ctrl+C stops a running program with Break and drops a line being typed"

# Ctrl+Z in the middle of a line, fg: the line is there again, and the editing keys still edit it.
tm send-keys -t t -l 'PRINT "sus'
tm send-keys -t t C-z
for _ in $(seq 100); do tm capture-pane -p -t t | grep -q "Stopped" && break; sleep 0.1; done
# The shell takes the terminal back after it has told the stop, and may drop what was typed before that:
# fg is typed again until the shell has echoed it.
for _ in $(seq 10); do
  type_line "fg"
  for _ in $(seq 20); do [ "$(count_line '$ fg')" -ge 1 ] && break 2; sleep 0.1; done
done
sleep 0.5
tm send-keys -t t -l 'pendedX"'
tm send-keys -t t Left BSpace Enter
wait_line "suspended"
ok "Ctrl+Z and fg give the line back with its editing"

type_line "SYSTEM"
wait_end
[ "$(cat "$work/status")" = 0 ] || fail "SYSTEM gave $(cat "$work/status"), not 0"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after SYSTEM"

start
wait_line "Ok"
type_line 'LOAD "greet"'
wait_count 2 "Ok"
type_line "RUN"
wait_line "three"
tm send-keys -t t C-d
wait_end
[ "$(cat "$work/status")" = 0 ] || fail "Ctrl+D gave $(cat "$work/status"), not 0"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings are back after Ctrl+D"
ok "LOAD reads the program back; SYSTEM and Ctrl+D end with 0 and restore the terminal"
