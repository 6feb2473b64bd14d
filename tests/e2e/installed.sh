#!/usr/bin/env bash
# The installed program: an install into a temporary prefix; its menu entry, metainfo and manual page checked
# by their validators; its command line without a display; then a game played from another folder under a
# virtual display, after which the settings and the memory image are in the user's folders, the working
# folder is empty and nothing was written into the prefix.
#   installed.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session.sh"

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL $*"
  echo "files kept in $work"
  trap - EXIT
  cleanup
  exit 1
}
ok() { echo "ok   $*"; }

prefix=$work/prefix
id=org.vokala.VokalaBasic
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/vokala share/vokala/sounds.dat share/vokala/czech.vbt share/vokala/czech.vkt share/vokala/english.vkt \
  share/vokala/slovak.vkt share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man6/vokala.6.gz share/man/man1/vokala-bank.1.gz \
  share/doc/vokala/copyright share/doc/vokala/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "the install holds $f"
done
for f in "$here"/../../examples/*.bas; do
  [ -e "$f" ] || continue
  [ -f "$prefix/share/vokala/examples/$(basename "$f")" ] || fail "the install holds the example $(basename "$f")"
done
ok "the install holds the program, its data, examples, menu entry, metainfo, icon, manual pages and licence"

desktop=$prefix/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
! grep -E "error|warning" <<<"$out" || fail "desktop-file-validate complains: $out"
for key in 'Name\[cs\]' 'Name\[sk\]' 'Comment=' 'Comment\[cs\]' 'Comment\[sk\]' 'Keywords=.*blind' \
  'Categories=.*Game;' 'Categories=.*Education;' 'Exec=vokala %f$' "Icon=$id\$"; do
  grep -q "^$key" "$desktop" || fail "the desktop entry has $key"
done
ok "desktop-file-validate passes; Name and Comment in cs, en, sk; Game and Education; Keywords"
out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
ok "appstreamcli validate passes"
[ "$(MANPATH=$prefix/share/man man -w 6 vokala)" = "$prefix/share/man/man6/vokala.6.gz" ] || fail "man 6 vokala finds the page"
[ "$(MANPATH=$prefix/share/man man -w 1 vokala-bank)" = "$prefix/share/man/man1/vokala-bank.1.gz" ] ||
  fail "man 1 vokala-bank finds the page"
for page in man6/vokala.6.gz man1/vokala-bank.1.gz; do
  out=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$prefix/share/man/$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "the manual page $page has no troff warnings: $out"
done
ok "man 6 vokala and man 1 vokala-bank find pages without warnings"

# The command line answers without any display.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/vokala" "$@"; }
out=$(nodisplay --help) || fail "--help exits with 0"
grep -q -- "--version" <<<"$out" || fail "--help lists --version: $out"
[ "$(nodisplay --version)" = "vokala $(sed -n 's/^project(vokala VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")" ] ||
  fail "--version prints the version"
set +e
err=$(nodisplay --bogus 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" = 2 ] && grep -q "Unknown option 'bogus'" <<<"$err" || fail "an unknown option says so and exits with 2 ($rc: $err)"
ok "--help and --version exit with 0 without a display; an unknown option exits with 2"

# Everything the prefix holds, to see afterwards that the program wrote nothing there.
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/elsewhere"
start_display
export QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null VOKALA_SPEECH_LOG=$work/speech.log
# A new user on a Slovak desktop: with no settings file yet, the interface is Slovak.
(cd "$work/elsewhere" && exec env -u LC_ALL -u LC_MESSAGES LANG=sk_SK.UTF-8 "$prefix/bin/vokala") >"$work/app.out" 2>&1 &
app=$!
wait_main_window
title=$(xdotool getwindowname "$window")
[ "$title" = "vokala - Prekladač Vokala Basicu" ] || fail "the window's title ($title)"
ok "the window opens with its title in the desktop's language"

xdotool key ctrl+s
wait_for "$VOKALA_SPEECH_LOG" "chceš pravidlá"
xdotool key space
wait_for "$VOKALA_SPEECH_LOG" "základný program; hraj!"
xdotool key k
wait_for "$VOKALA_SPEECH_LOG" "to bola otočka, že?"
# The keypad's "+": under Xvfb, xdotool's Shift+= for "+" did not reach the program.
xdotool key KP_Add
wait_for "$VOKALA_SPEECH_LOG" "hotovo"
ok "Start plays the game (its texts spoken, 'k' the turn sound, '+' the farewell)"
xdotool key alt+p
sleep 0.5
xdotool key e
wait_ended
ok "Exit ends the program cleanly"

grep -qi '^voiceallowed=' "$XDG_CONFIG_HOME/vokala/vokala.ini" || fail "the settings are in XDG_CONFIG_HOME/vokala"
ok "the settings file is XDG_CONFIG_HOME/vokala/vokala.ini"
[ "$(stat -c %s "$XDG_DATA_HOME/vokala/ram.dat")" = 65536 ] || fail "the memory image is in XDG_DATA_HOME/vokala"
ok "the memory image is XDG_DATA_HOME/vokala/ram.dat"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the working folder stays empty: $(ls -A "$work/elsewhere")"
[ "$(snapshot)" = "$before" ] || fail "nothing is written into the prefix: $(diff <(echo "$before") <(snapshot))"
ok "nothing was written into the working folder or the prefix"
rm -rf "$work"
