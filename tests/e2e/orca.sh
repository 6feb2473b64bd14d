#!/usr/bin/env bash
# A desktop session of its own with the Orca screen reader running beside the real program: a virtual
# display and window manager, a session bus with the accessibility bus, PulseAudio, Speech Dispatcher and
# Orca, each with its own HOME and XDG_RUNTIME_DIR. Runs COMMAND inside it (default: the end-to-end check
# orca_check.py); the command finds the session in the environment (ORCA_LOG, ORCA_PID, VOKALA_BUILD).
#   orca.sh BUILD_DIR [COMMAND ARGS...]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ORCA_SESSION_INNER:-}" ]; then
  # The session's own HOME and XDG_RUNTIME_DIR before its bus starts: the services that the bus starts
  # (the accessibility bus, dconf, which stores the screen-reader setting) keep their state there too.
  ORCA_SESSION_DIR=$(mktemp -d)
  chmod 700 "$ORCA_SESSION_DIR"
  mkdir -m 700 "$ORCA_SESSION_DIR/home" "$ORCA_SESSION_DIR/run"
  export ORCA_SESSION_INNER=1 ORCA_SESSION_DIR HOME=$ORCA_SESSION_DIR/home XDG_RUNTIME_DIR=$ORCA_SESSION_DIR/run
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
  exec dbus-run-session -- "$0" "$build" "$@"
fi
if [ $# -eq 0 ]; then set -- /usr/bin/python3 "$here/orca_check.py"; fi

for tool in orca Xvfb openbox xset xdotool pulseaudio speech-dispatcher; do
  command -v "$tool" >/dev/null || { echo "orca.sh: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

session=$ORCA_SESSION_DIR
case "$HOME" in "$session"/*) ;; *) echo "orca.sh: HOME is not the session's own"; exit 1 ;; esac
pids=()
cleanup() {
  # Orca ignores SIGTERM while idle; everything here is ended by its own process id only.
  [ -n "${ORCA_PID:-}" ] && kill -KILL "$ORCA_PID" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  sleep 0.3
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  if [ "${ORCA_KEEP:-0}" = 1 ] || [ "${status:-1}" != 0 ]; then echo "orca session files: $session"; else rm -rf "$session"; fi
}
trap 'status=$?; cleanup' EXIT

# Waits (at most 20 s) until the command succeeds.
until_ok() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "orca.sh: timed out waiting for: $*"
  return 1
}

for d in $(seq 100 140 | shuf); do
  [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || { display=:$d; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$session/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
until_ok xdotool getdisplaygeometry
# Held keys must not repeat: a key typed by xdotool is one press.
xset r off

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$session/atspi.log" 2>&1 &
pids+=($!)
until_ok dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress

# Two null sinks: Orca's voice and the program's could be recorded apart with parec -d SINK.monitor.
pulseaudio --daemonize=no --exit-idle-time=-1 --system=no -n --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=orca_voice" --load="module-null-sink sink_name=program_voice" \
  >"$session/pulse.log" 2>&1 &
pids+=($!)
until_ok pactl info
pactl set-default-sink orca_voice >/dev/null

speech-dispatcher -s -t 0 >"$session/speechd.log" 2>&1 &
pids+=($!)
until_ok test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"

openbox >"$session/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# The desktop's "screen reader on" setting, as a desktop sets it when it starts its screen reader (Orca 43
# itself sets only IsEnabled); the program's auto mode reads it.
status_property() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties."$@"
}
status_property Set string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
until_ok sh -c "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:ScreenReaderEnabled | grep -q 'boolean true'"

export ORCA_LOG=$session/orca-debug.log
/usr/bin/python3 "$here/orca_launch.py" "$ORCA_LOG" >"$session/orca.out" 2>&1 &
export ORCA_PID=$!
# Orca is ready when it has said that it runs.
until_ok grep -q 'SPEECH OUTPUT' "$ORCA_LOG"

export VOKALA_BUILD=$build PULSE_SINK=program_voice
status=0
"$@" || status=$?
exit $status
