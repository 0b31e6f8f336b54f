#!/usr/bin/env bash
# Starts the real executable without a display: it runs headless, sets the
# data folder up, serves MCP on its socket to the relay modes, hands a second
# start over (exit 0), also one given another runtime folder, refuses one
# when it cannot hand over (exit 101) and ends with 0 on SIGTERM.
#   executable_test.sh <plovern>
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
export HOME=$work PLOVERN_RUNTIME_DIR=$work/run
fail() { echo "FAILED: $*" >&2; exit 1; }
data=$work/.local/share/net.tamrick.plovern

"$exe" --hidden >"$work/out" 2>"$work/err" &
pid=$!
login_item=$work/.config/autostart/net.tamrick.plovern.desktop
# The login item is written a step after the data folder is set up.
for _ in $(seq 1 1200); do [ -S "$work/run/net.tamrick.plovern.instance" ] && [ -f "$data/cloud.json" ] && [ -f "$login_item" ] && break; sleep 0.05; done
[ -f "$data/cloud.json" ] || fail "set-up did not run: $(cat "$work/err")"
for entry in plovern.db logs.jsonl knowledge/files knowledge/links skills; do
  [ -e "$data/$entry" ] || fail "no $entry"
done
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is not private"
grep -q '"event":"started"' "$data/logs.jsonl" || fail "no started line"
[ -f "$login_item" ] || fail "no login item"

sock=$work/run/net.tamrick.plovern.mcp.$(id -un)
for _ in $(seq 1 200); do [ -S "$sock" ] && break; sleep 0.05; done
[ "$(stat -c %a "$sock")" = 600 ] || fail "the MCP socket is not private"
# The bridge ends when its input does, so the input stays open for the answer.
answer=$({ printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}}'; sleep 2; } |
  timeout 20 "$exe" --mcp) || fail "--mcp ended with $?"
[[ $answer == *'"serverInfo":{"name":"plovern"'* ]] || fail "--mcp answered: $answer"
timeout 20 "$exe" chrome-extension://abc/ </dev/null || fail "the Chrome host ended with $?"
[ "$(ls "$work/run" | grep -c '\.instance$')" = 1 ] || fail "a relay started a second application"

timeout 20 "$exe" || fail "a second start ended with $?"
kill -0 $pid || fail "the first instance ended"

# One data folder has one instance, whatever runtime folder a start is given:
# the start is handed over through the socket the data folder's lock names.
[ "$(stat -c %a "$data/instance.lock")" = 600 ] || fail "the data folder's lock is not private"
mkdir -p "$work/run-2" "$work/run-3"
PLOVERN_RUNTIME_DIR=$work/run-2 timeout 20 "$exe" --hidden 2>"$work/err-2" ||
  fail "a start with another runtime folder ended with $?: $(cat "$work/err-2")"
[ -z "$(ls -A "$work/run-2")" ] || fail "a start with another runtime folder ran: $(ls "$work/run-2")"
kill -0 $pid || fail "the first instance ended"
# With the first's socket out of reach (its runtime folder removed at
# log-out), a start says so and stops; the first runs on.
mv "$work/run/net.tamrick.plovern.instance" "$work/hand-over-socket"
code=0
PLOVERN_RUNTIME_DIR=$work/run-3 timeout 30 "$exe" --hidden 2>"$work/err-3" || code=$?
mv "$work/hand-over-socket" "$work/run/net.tamrick.plovern.instance"
[ $code = 101 ] || fail "an unreachable instance's data folder: ended with $code: $(cat "$work/err-3")"
refusal="Plovern is already running with the data folder $data (process $pid) but did not answer; end it, then start Plovern again."
[ "$(cat "$work/err-3")" = "error while building the application: $refusal" ] || fail "the refusal said: $(cat "$work/err-3")"
grep -qF '"level":"error","event":"start-failed","message":"'"$refusal"'"' "$data/logs.jsonl" ||
  fail "the refusal is not in the log"
[ -z "$(ls -A "$work/run-3")" ] || fail "a refused start ran: $(ls "$work/run-3")"
kill -0 $pid || fail "the first instance ended"

kill -TERM $pid
code=0; wait $pid || code=$?
[ $code = 0 ] || fail "SIGTERM ended with $code: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "the desktop process wrote to standard output"
[ ! -e "$work/run/net.tamrick.plovern.instance" ] || fail "the guard's socket was left behind"
[ ! -e "$sock" ] || fail "the MCP socket was left behind"
echo "executable test passed"
