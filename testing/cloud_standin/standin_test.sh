#!/usr/bin/env bash
# The README's way to try the application: the stand-in cloud program prints
# its address, and the executable started on a saved session of its account
# talks to it (the time zone's save and the writer's lease are answered).
#   standin_test.sh <plovern_cloud_standin> <plovern>
set -euo pipefail
standin=$1
exe=$2
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$standin" >"$work/address" &
for _ in $(seq 1 600); do [ -s "$work/address" ] && break; sleep 0.05; done
url=$(head -n 1 "$work/address")
[[ $url =~ ^http://127\.0\.0\.1:[0-9]+$ ]] || fail "no address printed: '$url'"
curl -sf "$url/v1/me" -H 'Authorization: Bearer standin' | grep -q '"email":"ann@example.com"' ||
  fail "the account is not served"

unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
export HOME=$work/home PLOVERN_RUNTIME_DIR=$work/run PLOVERN_CLOUD_URL=$url
data=$HOME/.local/share/net.tamrick.plovern
mkdir -p "$data"
printf '{"token":"standin","org":"o1"}' >"$data/session.json"
printf '{"stage":"moved","copy":null}' >"$data/cloud.json"
"$exe" --hidden >"$work/out" 2>"$work/err" &
answered() { grep -qF "\"message\":\"$1\"" "$data/logs.jsonl" 2>/dev/null; }
for _ in $(seq 1 1200); do
  answered "PUT /v1/orgs/o1/me/settings 200" && answered "POST /v1/orgs/o1/proposals/lease 204" && break
  sleep 0.05
done
answered "PUT /v1/orgs/o1/me/settings 200" || fail "the time zone was not saved: $(cat "$data/logs.jsonl")"
answered "POST /v1/orgs/o1/proposals/lease 204" || fail "the writer did not lease: $(cat "$data/logs.jsonl")"
echo "signed in against $url"
