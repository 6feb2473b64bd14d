#!/usr/bin/env bash
# How quickly the window answers while a program runs, as a user meets it: the real program in a session of
# its own (Xvfb, openbox, the accessibility bus), keys typed through the X server. Prints medians and maxima:
# Ctrl+Break to "Break in line N" on the screen (a tight loop, a long tone), Alt+P to an open menu (idle and
# while a program pauses), and Alt+F4 to the end of the process (idle, a tight loop, a long tone, the input
# dialog, the review), with its exit status and the memory image it wrote.
#   bench/window_response.sh [BUILD_DIR] [REPETITIONS] [stop] [menu] [close]   (default: build, 7, all three)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
repetitions=${2:-7}
shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${WINDOW_RESPONSE_INNER:-}" ]; then
  export WINDOW_RESPONSE_INNER=1
  exec dbus-run-session -- "$0" "$build" "$repetitions" "$@"
fi
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null ||
    { echo "window_response.sh: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
cleanup() {
  [ -n "${openbox:-}" ] && kill "$openbox" 2>/dev/null || true
  [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  if [ "${status:-1}" = 0 ]; then rm -rf "$work"; else echo "session files: $work"; fi
}
trap 'status=$?; cleanup' EXIT

. "$here/../tests/e2e/session.sh"
start_display
# A key typed by xdotool is one press, however long the window takes to read it.
xset r off 2>/dev/null || true
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
bus=$!
# Alt+F4 is the window manager's key: without one it would reach the program as a plain key.
openbox >"$work/openbox.log" 2>&1 &
openbox=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox did not start"; exit 1; }

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 ALSOFT_DRIVERS=null
/usr/bin/python3 -u "$here/window_response.py" "$build/ready" "$repetitions" "$work" "$@"
