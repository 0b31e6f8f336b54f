#!/usr/bin/env bash
# The README's way to try the application: the stand-in cloud program prints
# its address, and the executable started on a saved session of its account
# talks to it (the time zone's save and the writer's and the differ's leases
# are answered). Then the stand-in is started on a port asked for: the one it
# had, once it is free again; a port another server holds is refused.
#   standin_test.sh <plovern_cloud_standin> <plovern>
set -euo pipefail
standin=$1
exe=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# Starts the stand-in with the given arguments; its address in $url, its
# process in $pid.
start_standin() {
  rm -f "$work/address"
  "$standin" "$@" >"$work/address" &
  pid=$!
  for _ in $(seq 1 600); do [ -s "$work/address" ] && break; sleep 0.05; done
  url=$(head -n 1 "$work/address")
}

start_standin
first=$pid
[[ $url =~ ^http://127\.0\.0\.1:([0-9]+)$ ]] || fail "no address printed: '$url'"
port=${BASH_REMATCH[1]}
curl -sf "$url/v1/me" -H 'Authorization: Bearer standin' | grep -q '"email":"ann@example.com"' ||
  fail "the account is not served"

unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
export HOME=$work/home PLOVERN_RUNTIME_DIR=$work/run PLOVERN_CLOUD_URL=$url
data=$HOME/.local/share/net.tamrick.plovern
mkdir -p "$data"
printf '{"token":"standin","org":"o1"}' >"$data/session.json"
printf '{"stage":"moved","copy":null}' >"$data/cloud.json"
"$exe" --hidden >"$work/out" 2>"$work/err" &
app=$!
answered() { grep -qF "\"message\":\"$1\"" "$data/logs.jsonl" 2>/dev/null; }
expected=("PUT /v1/orgs/o1/me/settings 200" "POST /v1/orgs/o1/proposals/lease 204"
  "POST /v1/orgs/o1/diffs/lease 204")
all_answered() { for m in "${expected[@]}"; do answered "$m" || return 1; done; }
for _ in $(seq 1 1200); do all_answered && break; sleep 0.05; done
for m in "${expected[@]}"; do answered "$m" || fail "no '$m': $(cat "$data/logs.jsonl")"; done
if grep -F '"api-failed"' "$data/logs.jsonl" | grep -qF '/lease'; then
  fail "a lease was refused: $(grep -F '"api-failed"' "$data/logs.jsonl")"
fi
echo "signed in against $url"

# A port another server holds is refused, with a sentence and no address.
if "$standin" --port "$port" >"$work/taken" 2>"$work/taken.err"; then fail "port $port was taken twice"; fi
[ ! -s "$work/taken" ] || fail "an address was printed for a taken port: $(cat "$work/taken")"
grep -qF "could not listen on port $port" "$work/taken.err" || fail "no reason given: $(cat "$work/taken.err")"
for bad in "--port abc" "--port -1" "--port 65536" "--port" "--host 1"; do
  # shellcheck disable=SC2086
  if "$standin" $bad >/dev/null 2>"$work/bad.err"; then fail "'$bad' was taken"; fi
  grep -qF "usage: plovern_cloud_standin [--port N]" "$work/bad.err" || fail "'$bad': $(cat "$work/bad.err")"
done

kill "$app" "$first"
wait "$app" "$first" 2>/dev/null || true
start_standin --port "$port"
[ "$url" = "http://127.0.0.1:$port" ] || fail "--port $port printed '$url'"
curl -sf "$url/v1/orgs" -H 'Authorization: Bearer standin' | grep -q '"id":"o1"' || fail "port $port serves nothing"
start_standin --port 0
[[ $url =~ ^http://127\.0\.0\.1:[1-9][0-9]*$ ]] || fail "--port 0 printed '$url'"
echo "served on port $port as asked"
