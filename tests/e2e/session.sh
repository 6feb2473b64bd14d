# Sourced by the end-to-end scripts: a virtual display, and waits on the program under test.
# The script sets $work (its folder, with app.out the program's output) and $app (the program's process).

# Starts Xvfb on a display number that no other session holds (neither its lock nor its socket exists),
# trying another number when the server does not come up, and waits until it answers; $xvfb is its process,
# $xvfb_log its output (in the script's $work when it has one). The server does not reset when its last
# client leaves (-noreset): a reset closes every connection, the one of a client that came in at that moment
# too, and the window then cannot open ("could not connect to display" while the display answers).
start_display() {
  local d
  if [ -n "${work:-}" ]; then xvfb_log=$work/xvfb.log; else xvfb_log=$(mktemp); fi
  for d in $(seq 150 199 | shuf); do
    [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] && continue
    Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$xvfb_log" 2>&1 &
    xvfb=$!
    export DISPLAY=:$d
    export VOKALA_QT_LOG=1 # Qt's own reason, should the window not open
    for _ in $(seq 100); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
  done
  echo "no virtual display could be started"
  exit 1
}

# Waits until a log holds at least n lines (default 1) matching the pattern (at most 90 s).
wait_for() {
  local file=$1 pattern=$2 n=${3:-1}
  for _ in $(seq 900); do
    [ "$(grep -c -- "$pattern" "$file" 2>/dev/null)" -ge "$n" ] && return 0
    kill -0 "$app" 2>/dev/null || { echo "the program ended early"; cat "$work/app.out"; exit 1; }
    sleep 0.1
  done
  echo "timed out waiting for $n lines '$pattern' in $(basename "$file")"
  tail -n 20 "$file" 2>/dev/null || true
  exit 1
}

# Waits for the main window (title "vokala - ..." or "PROGRAM.bas - Vokala Basic", at most 30 s: a loaded machine), sets $window to it and gives it the focus.
wait_main_window() {
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "^vokala - |[.]bas - Vokala Basic$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || {
    echo "the main window did not appear"
    cat "$work/app.out"
    if kill -0 "$xvfb" 2>/dev/null; then echo "Xvfb on $DISPLAY is running"; else echo "Xvfb on $DISPLAY has ended"; fi
    xdotool getdisplaygeometry >/dev/null 2>&1 && echo "and answers" || echo "and does not answer"
    echo "its output:"
    tail -n 20 "$xvfb_log"
    exit 1
  }
  xdotool windowfocus --sync "$window"
}

# Waits (at most $1 tenths of a second) for the input dialog "Enter Data" and gives it the focus; $2 says what
# did not appear when it never comes.
focus_input_dialog() {
  local tries=$1 what=$2 dialog=
  for _ in $(seq "$tries"); do
    dialog=$(xdotool search --onlyvisible --name "^Enter Data\$" 2>/dev/null | head -n 1) && [ -n "$dialog" ] && break
    kill -0 "$app" 2>/dev/null || { echo "the program ended early"; cat "$work/app.out"; exit 1; }
    sleep 0.1
  done
  [ -n "$dialog" ] || { echo "$what did not appear"; exit 1; }
  xdotool windowfocus --sync "$dialog"
}

# Waits until the program has ended (at most 10 s) and checks that it ended cleanly.
wait_ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then echo "Exit did not end the program"; exit 1; fi
  if ! wait "$app"; then echo "the program did not end cleanly after Exit"; cat "$work/app.out"; exit 1; fi
  app=
}
