#!/usr/bin/env bash
# The console mode's processor use while a program waits for a key (INKEY$ in a loop): from a terminal
# (tmux) and from a pipe that stays open. Prints processor time over wall time for each, of the whole process
# and of its main thread.
#   bench/console_idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
work=$(mktemp -d)
socket="vokala-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "${feeder:-}" ] && kill "$feeder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/ready/." "$work/"
printf '[voice]\nvoiceallowed=0\n' >"$work/vokala.ini"
printf '10 K$ = INKEY$: IF K$ = "" THEN 10\n' >"$work/wait.bas"
export ALSOFT_DRIVERS=null

ticks() { awk '{ print $14 + $15 }' "$1"; }
# Processor time over wall time of the whole process and of its main thread (the runtime and its waits;
# the rest is mostly the sound device's mixer), over the given seconds after a second to settle.
measure() {
  sleep 1
  local all=/proc/$1/stat main=/proc/$1/task/$1/stat a0 m0 w0 a1 m1 w1
  a0=$(ticks "$all")
  m0=$(ticks "$main")
  w0=$(date +%s.%N)
  sleep "$seconds"
  a1=$(ticks "$all")
  m1=$(ticks "$main")
  w1=$(date +%s.%N)
  awk -v a="$((a1 - a0))" -v m="$((m1 - m0))" -v hz="$(getconf CLK_TCK)" -v w="$w0" -v w1="$w1" \
    'BEGIN { printf "process %.4f, main thread %.4f (processor over wall time, %.1f s)\n", a / hz / (w1 - w), m / hz / (w1 - w), w1 - w }'
}

tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 -c "$work" "./vokala --console --quiet wait.bas"
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
printf 'terminal: '
measure "$pid"
tmux -L "$socket" kill-server

cd "$work"
sleep 3600 | ./vokala --console --quiet wait.bas &
app=$!
feeder=$(pgrep -P $$ -x sleep | head -1)
printf 'pipe:     '
measure "$app"
kill "$app" "$feeder"
wait 2>/dev/null || true # the memory image is saved before the folder goes
