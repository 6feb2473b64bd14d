#!/usr/bin/env bash
# Prints how long after a Tab Orca announces the focus in the voice dialog and in the sounds dialog, with
# the program's screen-reader mode off and auto, in a desktop session of its own with Orca running.
#   bench/orca_focus_delay.sh BUILD_DIR [READY_DIR ...]   (READY_DIRs: other builds to compare)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift || true
exec "$here/../tests/e2e/orca.sh" "$build" /usr/bin/python3 "$here/orca_focus_delay.py" "$@"
