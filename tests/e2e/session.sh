# Sourced by the end-to-end scripts: a virtual display, and waits on the program under test.
# The script sets $work (its folder, with app.out the program's output) and $app (the program's process).

# Starts Xvfb on a display number that the server itself finds free (two sessions never meet on one) and
# waits until it answers; $xvfb is its process.
start_display() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(head -n 1 "$number")
  rm -f "$number"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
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

# Waits for the main window (title "vokala - ...", at most 10 s), sets $window to it and gives it the focus.
wait_main_window() {
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^vokala - " 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the main window did not appear"; cat "$work/app.out"; exit 1; }
  xdotool windowfocus --sync "$window"
}

# Waits until the program has ended (at most 10 s) and checks that it ended cleanly.
wait_ended() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then echo "Exit did not end the program"; exit 1; fi
  if ! wait "$app"; then echo "the program did not end cleanly after Exit"; cat "$work/app.out"; exit 1; fi
  app=
}
