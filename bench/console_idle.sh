#!/usr/bin/env bash
# The console mode's processor use while a program waits for a key (INKEY$ in a loop): from a terminal
# (tmux) and from a pipe that stays open. Prints processor time over wall time for each.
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

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Processor time over wall time of the process, over the given seconds after a second to settle.
measure() {
  sleep 1
  local t0 w0 t1 w1
  t0=$(ticks "$1")
  w0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks "$1")
  w1=$(date +%s.%N)
  awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v w0="$w0" -v w1="$w1" \
    'BEGIN { printf "%.4f (%.2f s of processor in %.1f s)\n", t / hz / (w1 - w0), t / hz, w1 - w0 }'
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
kill "$app"
