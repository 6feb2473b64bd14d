#!/usr/bin/env bash
# The program's own Braille output on a display that brltty drives: a virtual X display and a session bus
# of its own, then brltty_check.py, which starts brltty on a pseudo-terminal standing for the display.
#   brltty.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BRLTTY_SESSION_INNER:-}" ]; then
  export BRLTTY_SESSION_INNER=1
  exec dbus-run-session -- "$0" "$build"
fi
for tool in brltty Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "brltty.sh: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
app=
. "$here/session.sh"
start_display
/usr/bin/python3 "$here/brltty_check.py" "$build"
