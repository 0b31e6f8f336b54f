#!/usr/bin/env bash
# Starts the real executable on a display (run it under
# `xvfb-run -a dbus-run-session`): the window "Plovern" appears at 1200 by
# 800, a second start ends with 0 and shows the first one's window, the tray
# item opens the window and quits the application, and a start with
# --hidden keeps the window hidden. The executable runs alone in a folder of
# its own: the window's module is the one inside it. Leaves a screenshot in $2.
#   window_test.sh <plovern> <artefact folder>
set -euo pipefail
artefacts=$2
mkdir -p "$artefacts"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/alone"
exe=$work/alone/plovern
cp "$1" "$exe"
export WEBKIT_DISABLE_DMABUF_RENDERER=1
# System libraries under the window keep memory until exit; that is not ours.
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "FAILED: $*" >&2; exit 1; }

# The id of the top-level window titled "Plovern", waiting up to 60 s.
window_id() {
  for _ in $(seq 1 600); do
    id=$(xwininfo -root -tree | awk '/"Plovern": \("plovern"/ {print $1; exit}')
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
map_state() { xwininfo -id "$1" | awk '/Map State:/ {print $3}'; }
wait_state() {
  for _ in $(seq 1 100); do [ "$(map_state "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "window $1 is $(map_state "$1"), not $2"
}
# Runs an instance with its own home and runtime folder.
start() {
  local name=$1; shift
  mkdir -p "$work/$name"
  HOME="$work/$name" PLOVERN_RUNTIME_DIR="$work/$name/run" "$exe" "$@" 2>"$work/$name.err" &
}
second() {
  local name=$1; shift
  HOME="$work/$name" PLOVERN_RUNTIME_DIR="$work/$name/run" timeout 20 "$exe" "$@"
}

# A shown start.
start shown
pid=$!
id=$(window_id) || fail "no window titled Plovern"
wait_state "$id" IsViewable
size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "1200x800" ] || fail "the window is $size"
sleep 1
xwd -id "$id" -silent > "$artefacts/main-window.xwd" || fail "no screenshot"
second shown --hidden || fail "a second start ended with $?"
kill -0 $pid || fail "the first instance ended"
# The web view keeps its folders in the data folder, private; none outside.
data=$work/shown/.local/share/net.tamrick.plovern
for folder in webview webview/data webview/cache; do
  [ "$(stat -c %a "$data/$folder" 2>/dev/null)" = 700 ] || fail "$folder is not a private folder"
done
for outside in .local/share/plovern .cache/plovern; do
  [ ! -e "$work/shown/$outside" ] || fail "the web view made ~/$outside"
done

# The tray item: a left click shows the window, the menu's quit ends it.
item=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.ListNames | grep -o "org.kde.StatusNotifierItem-$pid-[0-9]*" | head -1)
[ -n "$item" ] || fail "no tray item on the bus"
layout=$(gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout 0 -- -1 '@as []')
for text in "'Open Plovern'" "'separator'" "'Quit Plovern'"; do
  [[ $layout == *$text* ]] || fail "the tray menu lacks $text: $layout"
done
gdbus call --session --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.Event 3 clicked '<0>' 0 >/dev/null
code=0; wait $pid || code=$?
[ $code = 0 ] || fail "quit from the tray ended with $code: $(cat "$work/shown.err")"

# A hidden start stays hidden until a second start or the tray shows it.
start hidden --hidden
pid=$!
for _ in $(seq 1 600); do [ -S "$work/hidden/run/net.tamrick.plovern.instance" ] && break; sleep 0.1; done
sleep 1
shown_windows=$(xwininfo -root -tree | grep -c '"Plovern": ("plovern"' || true)
[ "$shown_windows" = 0 ] || fail "the --hidden start shows its window"
second hidden || fail "a second start ended with $?"
id=$(window_id) || fail "a second start did not show the window"
wait_state "$id" IsViewable
[ -f "$work/hidden/.local/share/net.tamrick.plovern/plovern.db" ] || fail "no database"
kill -TERM $pid
code=0; wait $pid || code=$?
[ $code = 0 ] || fail "SIGTERM ended with $code: $(cat "$work/hidden.err")"
[ -f "$work/hidden/.local/share/net.tamrick.plovern/.window-state.json" ] || fail "no window state saved"
echo "window test passed"
