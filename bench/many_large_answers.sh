#!/bin/sh
# By hand: the application under an address-space cap, against clients that
# each ask for several ~21 MB `list_tags` answers at once (110,000 tags from
# the stand-in cloud), read or never read. Says whether the application
# stayed up, and what it let go of the clients it disconnected.
#
#   bench/many_large_answers.sh BUILD [CLIENTS=24] [CALLS=6] [never|read|slow] [AS_BYTES=4000000000] [small|small-list]
#
# (`slow` clients read 4 KiB a second; `small` ones first read a small
# answer, as many clients do, `small-list` a small answer of the same tool;
# see many_large_answers.mjs.)
#
# BUILD is a build folder with desktop/plovern and testing/plovern_cloud_standin
# (a Release build: sanitizers do not run under an address-space cap).
set -eu
build=$1 clients=${2:-24} calls=${3:-6} mode=${4:-never} cap=${5:-4000000000} first=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
try=$(mktemp -d /tmp/plovern-large-XXXXXX)
export HOME=$try/home PLOVERN_RUNTIME_DIR=$try/run TMPDIR=$try/tmp
unset XDG_DATA_HOME XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY
data=$HOME/.local/share/net.tamrick.plovern
(umask 077; mkdir -p "$data" "$TMPDIR" "$PLOVERN_RUNTIME_DIR" &&
  printf '{"token":"standin","org":"o1"}' > "$data/session.json" &&
  printf '{"stage":"moved","copy":null}' > "$data/cloud.json")

PLOVERN_STANDIN_TAGS=110000 "$build/testing/plovern_cloud_standin" > "$try/standin.out" 2> "$try/standin.err" &
standin=$!
trap 'kill $standin 2>/dev/null || true; [ -n "${app:-}" ] && kill $app 2>/dev/null || true' EXIT
while [ ! -s "$try/standin.out" ]; do sleep 0.1; done
export PLOVERN_CLOUD_URL=$(head -1 "$try/standin.out")

prlimit --as="$cap" "$build/desktop/plovern" --hidden > "$try/app.out" 2> "$try/app.err" &
app=$!
socket=
while [ -z "$socket" ]; do
  sleep 0.2
  socket=$(ls "$PLOVERN_RUNTIME_DIR"/net.tamrick.plovern.mcp.* 2>/dev/null | head -1 || true)
  kill -0 $app 2>/dev/null || { echo "the application ended before it listened"; cat "$try/app.err"; exit 1; }
done

node "$here/many_large_answers.mjs" "$socket" "$clients" "$calls" "$mode" $first > "$try/clients.out" || echo "the clients ended with status $?"
if kill -0 $app 2>/dev/null; then
  echo "the application is up; its most resident memory: $(awk '/^VmHWM/ {print $2, $3}' /proc/$app/status)"
else
  wait $app && status=0 || status=$?
  echo "the application ENDED, status $status:"
  tail -5 "$try/app.err"
fi
echo "clients: $(grep -c '' "$try/clients.out"), lines received: $(awk '{s+=$3} END {print s}' "$try/clients.out"), error results: $(grep -o '([0-9]* error' "$try/clients.out" | awk -F'[( ]' '{s+=$2} END {print s}')"
echo "let go (bytes unsent when disconnected):"
grep '"mcp-dropped"' "$data/logs.jsonl" | grep -o '"unsent":[0-9]*' | sort -t: -k2 -n | tail -3 || true
echo "most unsent: $(grep '"mcp-dropped"' "$data/logs.jsonl" | grep -o '"unsent":[0-9]*' | cut -d: -f2 | sort -n | tail -1)"
echo "task-failed: $(grep -c '"task-failed"' "$data/logs.jsonl" || true)"
echo "folder: $try"
