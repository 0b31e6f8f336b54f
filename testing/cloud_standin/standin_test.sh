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

# Starts the stand-in with the given arguments; its address in $url (empty
# when it ended without one), its process in $pid.
start_standin() {
  rm -f "$work/address"
  "$standin" "$@" >"$work/address" &
  pid=$!
  for _ in $(seq 1 600); do
    [ -s "$work/address" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.05
  done
  url=$(head -n 1 "$work/address")
}

# Starts the stand-in on the port $1 a server just let go, once it is free:
# again while it says it could not listen there, for up to 20 seconds, as
# another program may hold the port a moment.
take_port_again() {
  local until=$((SECONDS + 20))
  while :; do
    start_standin --port "$1" 2>"$work/again.err"
    [ -z "$url" ] || return 0
    wait "$pid" 2>/dev/null || true
    grep -qF "could not listen on port $1" "$work/again.err" && [ "$SECONDS" -lt "$until" ] || return 0
    sleep 0.2
  done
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

# A connection kept open while the stand-in ends, so that the stand-in
# closes it first and its end waits out TIME_WAIT on the port: that keeps
# the port from the programs beside the test that take any free one (on a
# loaded machine, another test's server or connection took it between the
# two stand-ins), and must not keep it from the stand-in asking for it. The
# answer is read whole: a connection closed with bytes unread ends with a
# reset instead, which leaves nothing waiting.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer standin\r\n\r\n' >&3
read -r -t 60 status_line <&3 || fail "no answer on a kept connection"
[[ $status_line == "HTTP/1.1 200"* ]] || fail "a kept connection was answered '$status_line'"
length=0
while IFS= read -r -t 60 line <&3 && [ "$line" != $'\r' ]; do
  [[ ${line,,} =~ ^content-length:\ *([0-9]+) ]] && length=${BASH_REMATCH[1]}
done
body=
read -r -t 60 -N "$length" body <&3 || true
[[ $body == *ann@example.com* ]] || fail "a kept connection was answered '$body'"
kill "$app" "$first"
wait "$app" "$first" 2>/dev/null || true
cat <&3 >/dev/null
exec 3>&-
take_port_again "$port"
[ "$url" = "http://127.0.0.1:$port" ] || fail "--port $port printed '$url': $(cat "$work/again.err")"
curl -sf "$url/v1/orgs" -H 'Authorization: Bearer standin' | grep -q '"id":"o1"' || fail "port $port serves nothing"
start_standin --port 0
[[ $url =~ ^http://127\.0\.0\.1:[1-9][0-9]*$ ]] || fail "--port 0 printed '$url'"
echo "served on port $port as asked"
