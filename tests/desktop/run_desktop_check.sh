#!/usr/bin/env bash
# The application on a desktop with a window manager, started the way a user
# starts it: scripts/run.sh with a picture, in the prefix for running. In an
# Xvfb display of its own, with openbox as the window manager:
#   - the window is the manager's: in its client list (what task bars show),
#     inside the manager's frame with a title bar, not skipped by task bars;
#   - the picture given on the command line loads ("Load image");
#   - the manager moves it (its title bar dragged with the mouse, and by a
#     request to the manager), minimises and restores it; a screenshot of the
#     screen is kept;
#   - the manager closes it, and the program ends with exit code 0;
#   - glyphwright-cli gives the same glyph masks and the same art in the
#     running prefix as in the tests' prefix;
#   - the desktop entry is written and valid.
#
#   tests/desktop/run_desktop_check.sh     (the desktop stage of scripts/test.sh)
#
# Everything stays in build/desktop/: XDG_DATA_HOME points there, so the
# running prefix and the desktop entry are made there and not in $HOME.
# screenshot.png is the screen with the loaded picture, run.log what
# scripts/run.sh printed, *-at-failure.png the screen when a step fails.
set -uo pipefail
GW_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$GW_REPO/scripts/common.sh"
. "$GW_REPO/scripts/prefix-settings.sh"

work=$GW_BUILD/desktop
export XDG_DATA_HOME=$work/data
unset GW_RUN_WINEPREFIX
running_prefix=$(gw_running_prefix)
test_prefix=${GW_WINEPREFIX:-$GW_BUILD/wineprefix}
picture=$work/photo.jpg
wm_pid='' run_pid='' started=$SECONDS

for tool in Xvfb openbox xdotool wmctrl xprop xwininfo import compare desktop-file-validate; do
  command -v "$tool" > /dev/null || gw_die "desktop check: $tool is missing (scripts/setup.sh installs it)"
done

step() { gw_log "desktop: $* ($((SECONDS - started)) s)"; }
fail() {
  echo "desktop check FAILED: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/$(date +%H%M%S)-at-failure.png" 2> /dev/null
  exit 1
}
cleanup() {
  if [ -n "$run_pid" ] && kill -0 "$run_pid" 2> /dev/null; then
    kill "$run_pid" 2> /dev/null
    wait "$run_pid" 2> /dev/null
  fi
  # Ends what is left of the Wine processes of the check's own prefix.
  (GW_WINEPREFIX=$running_prefix && . "$GW_REPO/scripts/wine-env.sh" &&
    "$WINESERVER" -k 2> /dev/null && timeout 20 "$WINESERVER" -w)
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2> /dev/null
    wait "$wm_pid" 2> /dev/null
  fi
  gw_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# Prints "x y" of the top-left corner of window $1, absolute on the screen.
window_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    END { print x, y }'
}
window_state() { xprop -id "$1" WM_STATE 2> /dev/null | sed -n 's/.*window state: //p'; }
is_state() { [ "$(window_state "$1")" = "$2" ]; }
# The client window's origin at "x y" (within 2 pixels: a manager may round).
origin_near() {
  local x y
  read -r x y < <(window_origin "$1")
  [ $((x - $2)) -ge -2 ] && [ $((x - $2)) -le 2 ] && [ $((y - $3)) -ge -2 ] && [ $((y - $3)) -le 2 ]
}
app_window() { xdotool search --name '^Glyphwright$' 2> /dev/null | head -n 1; }
window_differs_from() { # window, picture of it before
  import -window "$1" "$work/now.png" 2> /dev/null &&
    [ "$(compare -metric AE "$2" "$work/now.png" null: 2>&1)" != 0 ]
}

rm -f "$work"/*-at-failure.png
mkdir -p "$work"
cp "$GW_BUILD/deps/src/libjpeg-turbo/testimages/testorig.jpg" "$picture" 2> /dev/null ||
  convert -size 227x149 gradient:white-black "$picture" || fail "no picture to load"

# --- The desktop entry ------------------------------------------------------------
entry=$XDG_DATA_HOME/applications/glyphwright.desktop
"$GW_REPO/scripts/run.sh" --install-desktop-entry > /dev/null || fail "the desktop entry was not written"
desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
grep -qxF "Exec=\"$GW_REPO/scripts/run.sh\" %f" "$entry" || fail "$entry does not start scripts/run.sh with %f"
grep -qx 'Categories=Graphics;.*' "$entry" || fail "$entry is not in the Graphics category"

# --- A desktop: Xvfb and openbox --------------------------------------------------
gw_start_xvfb || fail "Xvfb did not start"
openbox --sm-disable > "$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 20 wmctrl -m > /dev/null 2>&1 || fail "openbox did not start (log: $work/openbox.log)"

# --- The application, started by scripts/run.sh ----------------------------------
step "starting scripts/run.sh $picture"
"$GW_REPO/scripts/run.sh" "$picture" > "$work/run.log" 2>&1 &
run_pid=$!
# Sets w; gives up at once when run.sh has ended.
window_shown() {
  kill -0 "$run_pid" 2> /dev/null || fail "run.sh ended before a window appeared (log: $work/run.log)"
  w=$(app_window) && [ -n "$w" ] && is_state "$w" Normal
}
w=
# The first run prepares the prefix: it takes a while.
wait_for 240 window_shown || fail "no Glyphwright window appeared (log: $work/run.log)"
grep -q 'no window manager' "$work/run.log" && fail "run.sh did not see the window manager"
[ -f "$running_prefix/.gw-prepared" ] || fail "the running prefix is not at $running_prefix"
step "window $w shown"

wmctrl -l | grep -q "^$(printf '0x%08x' "$w") " || fail "the manager does not list the window"
xprop -id "$w" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "the window is kept out of task bars"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
parent=$(xwininfo -tree -id "$w" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$parent" ] && [ "$parent" != "$root" ] || fail "the window was not put into a frame"
read -r left right top bottom < <(xprop -id "$w" _NET_FRAME_EXTENTS |
  sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p')
[ "${top:-0}" -ge 10 ] || fail "the manager's frame has no title bar (extents: ${left:-} ${right:-} ${top:-} ${bottom:-})"
step "managed, in a frame with extents $left $right $top $bottom"

# "Load image" loads the picture given on the command line.
wmctrl -i -a "$w"
import -window "$w" "$work/before-load.png" 2> /dev/null || fail "no picture of the window"
xdotool mousemove --window "$w" 49 373 click 1
wait_for 20 window_differs_from "$w" "$work/before-load.png" || fail "'Load image' changed nothing"
sleep 1
[ -z "$(xdotool search --name '^Error$' 2> /dev/null)" ] || fail "the picture did not load: an error box"

# Moved with the mouse: the title bar dragged by (-300, -100).
read -r x y < <(window_origin "$w")
tx=$((x + 100)) ty=$((y - top / 2))
xdotool mousemove "$tx" "$ty" mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove "$((tx - 30 * i))" "$((ty - 10 * i))"
  sleep 0.05
done
xdotool mouseup 1
wait_for 10 origin_near "$w" $((x - 300)) $((y - 100)) ||
  fail "dragging the title bar from ($x, $y) left the window at ($(window_origin "$w"))"
step "dragged from ($x, $y) to ($(window_origin "$w"))"

# Moved by a request to the manager: the frame's corner to (100, 80)
# (gravity 1, NorthWest: the position is the frame's, not the window's).
wmctrl -i -r "$w" -e 1,100,80,-1,-1
wait_for 10 origin_near "$w" $((100 + left)) $((80 + top)) ||
  fail "the manager did not move the window to (100, 80): at ($(window_origin "$w"))"

xdotool windowminimize "$w"
wait_for 10 is_state "$w" Iconic || fail "the manager did not minimise the window: $(window_state "$w")"
wmctrl -i -a "$w"
wait_for 10 is_state "$w" Normal || fail "the manager did not restore the window: $(window_state "$w")"
step "moved, minimised and restored"
sleep 1
import -window root "$work/screenshot.png" || fail "no screenshot"

# Closed through the manager: the program ends by itself, with exit code 0.
wmctrl -i -c "$w"
program_ended() { ! kill -0 "$run_pid" 2> /dev/null; }
wait_for 30 program_ended || fail "the program did not end after the manager closed it"
wait "$run_pid"
rc=$?
run_pid=
[ $rc -eq 0 ] || fail "the program ended with exit code $rc after the manager closed it (log: $work/run.log)"
step "closed by the manager, exit code 0"

# --- The same glyphs and art in both prefixes ----------------------------------------
GW_WINEPREFIX=$test_prefix "$GW_REPO/scripts/wine-prefix.sh" > /dev/null || fail "the test prefix is not ready"
cli() { # prefix, output file, cli arguments...
  local prefix=$1 out=$2
  shift 2
  env -u DISPLAY GW_WINEPREFIX="$prefix" "$GW_REPO/scripts/wine-run.sh" \
    "$GW_BUILD/win64/glyphwright-cli.exe" "$@" > "$out" || fail "glyphwright-cli $* failed in $prefix"
}
for prefix in running test; do
  p=$running_prefix
  [ $prefix = test ] && p=$test_prefix
  cli "$p" "$work/masks-$prefix.txt" masks
  cli "$p" "$work/art-$prefix.txt" convert "$picture"
done
[ -s "$work/masks-running.txt" ] || fail "no masks from the running prefix"
cmp "$work/masks-running.txt" "$work/masks-test.txt" || fail "the glyph masks differ between the prefixes"
cmp "$work/art-running.txt" "$work/art-test.txt" || fail "the art differs between the prefixes"
step "the same masks ($(wc -l < "$work/masks-test.txt") lines) and art in both prefixes"

step "passed; screenshot: $work/screenshot.png"
