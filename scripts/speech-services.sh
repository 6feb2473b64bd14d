#!/bin/sh
# Starts (start) or stops (stop) the sound server and Speech Dispatcher that the real-engine speech tests
# use: PulseAudio with a null sink, so that it runs without a sound card, and the speech-dispatcher daemon.
# Idempotent; works as root on a machine without a display. The tests must run with the same HOME and
# XDG_RUNTIME_DIR as this script (both daemons put their sockets there). stop ends only what start began.
set -u

SPEECHD_DIR="${XDG_RUNTIME_DIR:-$HOME/.cache}/speech-dispatcher"
SPEECHD_PIDFILE="$SPEECHD_DIR/pid/speech-dispatcher.pid"
STATE_DIR="${TMPDIR:-/tmp}/vokala-speech-services-$(id -u)"

pulse_running() { pactl info >/dev/null 2>&1; }

speechd_pid() {
    [ -r "$SPEECHD_PIDFILE" ] || return 1
    pid=$(cat "$SPEECHD_PIDFILE" 2>/dev/null)
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

speechd_running() { speechd_pid >/dev/null && [ -S "$SPEECHD_DIR/speechd.sock" ]; }

wait_for() {
    i=0
    while ! "$@" && [ $i -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    "$@"
}

start() {
    if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ ! -d "$XDG_RUNTIME_DIR" ]; then
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    fi
    mkdir -p "$STATE_DIR"
    for tool in pulseaudio pactl speech-dispatcher; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "speech-services: $tool is not installed" >&2
            return 1
        fi
    done
    if ! pulse_running; then
        # -n: no default script (it wants real devices); the null sink stands in for a sound card.
        pulseaudio --daemonize=yes --exit-idle-time=-1 --system=no -n \
            --load=module-native-protocol-unix --load="module-null-sink sink_name=vokala_null" \
            --load=module-always-sink >/dev/null 2>&1
        if ! wait_for pulse_running; then
            echo "speech-services: PulseAudio did not start" >&2
            return 1
        fi
        touch "$STATE_DIR/pulse"
    fi
    if ! speechd_running; then
        # -t 0: the daemon stays up however long the tests leave it idle.
        speech-dispatcher -d -t 0 >/dev/null 2>&1
        if ! wait_for speechd_running; then
            echo "speech-services: speech-dispatcher did not start" >&2
            return 1
        fi
        touch "$STATE_DIR/speechd"
    fi
    echo "speech-services: PulseAudio and speech-dispatcher are running"
}

stop() {
    if [ -e "$STATE_DIR/speechd" ]; then
        pid=$(speechd_pid) && kill "$pid" 2>/dev/null
        # Its output modules end with it; they must be gone before the sound server goes.
        wait_for sh -c "! kill -0 ${pid:-0} 2>/dev/null" >/dev/null
        rm -f "$STATE_DIR/speechd"
    fi
    if [ -e "$STATE_DIR/pulse" ]; then
        pulse_running && pulseaudio --kill >/dev/null 2>&1
        rm -f "$STATE_DIR/pulse"
    fi
    echo "speech-services: stopped"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
