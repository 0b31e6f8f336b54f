#!/usr/bin/env bash
# Starts the real executable without a display: it runs headless, sets the
# data folder up, hands a second start over (exit 0) and ends with 0 on
# SIGTERM; the relay modes fail with their line and 1, never starting it.
#   executable_test.sh <plovern>
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
export HOME=$work PLOVERN_RUNTIME_DIR=$work/run
fail() { echo "FAILED: $*" >&2; exit 1; }
data=$work/.local/share/net.tamrick.plovern

# The relay modes come first: nothing of the desktop mode may appear.
code=0; err=$("$exe" --mcp 2>&1 >/dev/null) || code=$?
[ $code = 1 ] && [[ $err == "plovern --mcp: "* ]] || fail "--mcp gave $code: $err"
code=0; err=$("$exe" chrome-extension://abc/ 2>&1 >/dev/null) || code=$?
[ $code = 1 ] && [[ $err == "plovern (chrome host): "* ]] || fail "chrome host gave $code: $err"
[ ! -e "$data" ] || fail "a relay mode made the data folder"

"$exe" --hidden >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 1200); do [ -S "$work/run/net.tamrick.plovern.instance" ] && [ -f "$data/cloud.json" ] && break; sleep 0.05; done
[ -f "$data/cloud.json" ] || fail "set-up did not run: $(cat "$work/err")"
for entry in plovern.db logs.jsonl knowledge/files knowledge/links skills; do
  [ -e "$data/$entry" ] || fail "no $entry"
done
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is not private"
grep -q '"event":"started"' "$data/logs.jsonl" || fail "no started line"
[ -f "$work/.config/autostart/net.tamrick.plovern.desktop" ] || fail "no login item"

timeout 20 "$exe" || fail "a second start ended with $?"
kill -0 $pid || fail "the first instance ended"

kill -TERM $pid
code=0; wait $pid || code=$?
[ $code = 0 ] || fail "SIGTERM ended with $code: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "the desktop process wrote to standard output"
[ ! -e "$work/run/net.tamrick.plovern.instance" ] || fail "the guard's socket was left behind"
echo "executable test passed"
