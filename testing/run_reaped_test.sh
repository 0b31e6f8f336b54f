#!/usr/bin/env bash
# What run_reaped.sh (scripts/test's end of each build's tests) ends: the
# programs of the build folder that the run left, however they were started
# (a child, one that forked twice into a session of its own, one with an
# empty environment), with SIGTERM first and SIGKILL for one that ignores it,
# failing the run; and not a program of the build folder started outside the
# run, which it names and leaves running; nor a process that took the id of
# a left-over that ended while it waited.
#   run_reaped_test.sh <plovern_subreaper> <run_reaped.sh>
set -euo pipefail
subreaper=$1 reaped=$2
work=$(mktemp -d)
outside=
trap '[ -z "$outside" ] || kill -KILL "$outside" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The fake build folder's program: a shell running sleeper.sh, which says
# it is ready, then waits for ever; given SIGTERM, it writes its name down
# and ends. Named "stubborn", it ignores SIGTERM. It needs nothing of the
# environment.
build=$work/build
mkdir -p "$build/bin"
cp "$(command -v bash)" "$build/bin/sleeper"
mkfifo "$work/never" "$work/go"
cat >"$work/sleeper.sh" <<'SLEEPER'
name=$1 work=$2
case "$name" in
  stubborn) trap '' TERM ;;
  # Told to end, it ends only once the test lets it.
  reused) trap 'echo "$name" >>"$work/termed"; read -r _ <"$work/go"; exit 0' TERM ;;
  *) trap 'echo "$name" >>"$work/termed"; exit 0' TERM ;;
esac
exec 3<>"$work/never"
echo "$$ $name" >>"$work/ready"
read -r -u 3 _
SLEEPER
export build work
# Starts the sleepers named (child, detached, stripped or stubborn), each its
# own way, and returns once each is ready.
start_sleepers() {
  local name
  for name in "$@"; do
    case "$name" in
      child | stubborn) "$build/bin/sleeper" "$work/sleeper.sh" "$name" "$work" & ;;
      # Its parent gone at once and a session of its own, below a subshell gone too.
      detached) (setsid -f "$build/bin/sleeper" "$work/sleeper.sh" "$name" "$work" &) ;;
      stripped) env -i "$build/bin/sleeper" "$work/sleeper.sh" "$name" "$work" & ;;
      # The child of a shell outside the build folder that reaps it when it ends.
      reused) (setsid -f bash -c '"$build/bin/sleeper" "$work/sleeper.sh" reused "$work" & wait' &) ;;
    esac
  done
  for _ in $(seq 1 600); do
    [ "$(grep -c . "$work/ready" 2>/dev/null)" = "$(($# + 1))" ] && return 0
    sleep 0.05
  done
  echo "the sleepers did not start: $(cat "$work/ready" 2>/dev/null)" >&2
  return 1
}
export -f start_sleepers
pid_of() { awk -v name="$1" '$2 == name {print $1}' "$work/ready"; }
running() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }

# The one started outside the run, beside every case.
"$build/bin/sleeper" "$work/sleeper.sh" outside "$work" &
outside=$!
disown "$outside"
for _ in $(seq 1 600); do [ -s "$work/ready" ] && break; sleep 0.05; done
[ "$(pid_of outside)" = "$outside" ] || fail "the sleeper outside the run did not start"

# Each case: the sleepers the run starts, the command's own status, the
# status run_reaped.sh must end with.
cases=(
  "|0|0"
  "|3|3"
  "child detached stripped stubborn|0|1"
  "child|4|4"
)
for case in "${cases[@]}"; do
  IFS='|' read -r sleepers own expected <<<"$case"
  : >"$work/ready"
  : >"$work/termed"
  echo "$outside outside" >"$work/ready"
  code=0
  "$reaped" "$subreaper" "$build" bash -c "start_sleepers $sleepers && exit $own" >"$work/out" 2>"$work/err" ||
    code=$?
  what="run starting '$sleepers', its command ending with $own"
  [ "$code" = "$expected" ] || fail "$what: ended with $code, not $expected: $(cat "$work/out" "$work/err")"

  # The one outside is named and goes on, never signalled.
  grep -A1 -F "started outside this run (left running)" "$work/out" | grep -q "^  $outside " ||
    fail "$what: the program outside the run is not named: $(cat "$work/out")"
  running "$outside" || fail "$what: the program outside the run was ended"
  ! grep -qx outside "$work/termed" || fail "$what: the program outside the run was sent SIGTERM"

  if [ -z "$sleepers" ]; then
    [ ! -s "$work/err" ] || fail "$what: reported $(cat "$work/err")"
    continue
  fi
  for name in $sleepers; do
    pid=$(pid_of "$name")
    sed -n '/left these programs/,/^[^ ]/p' "$work/err" | grep -q "^  $pid " ||
      fail "$what: the $name sleeper $pid is not named: $(cat "$work/err")"
    ! running "$pid" || fail "$what: the $name sleeper $pid still runs"
    if [ "$name" = stubborn ]; then
      grep -F "after SIGTERM (ended with SIGKILL)" "$work/err" | grep -qw "$pid" ||
        fail "$what: the sleeper that ignores SIGTERM is not named as killed: $(cat "$work/err")"
    else
      grep -qx "$name" "$work/termed" || fail "$what: the $name sleeper was not sent SIGTERM first"
    fi
  done
  if [[ " $sleepers " != *" stubborn "* ]] && grep -qF SIGKILL "$work/err"; then
    fail "$what: a sleeper that ends on SIGTERM was killed: $(cat "$work/err")"
  fi
done
# A left-over that ends while the run's end waits for it frees its id; a
# process started elsewhere that takes the id is left alone. In a PID
# namespace of its own, whose next id can be set, with the run's end paused
# while the left-over ends and its id is taken.
reused_id() {
  set -euo pipefail
  : >"$work/ready"
  : >"$work/termed"
  echo "0 outside" >"$work/ready"
  "$reaped" "$subreaper" "$build" bash -c "start_sleepers reused" >"$work/out" 2>"$work/err" &
  local reaper=$! code=0
  for _ in $(seq 1 600); do grep -qx reused "$work/termed" && break; sleep 0.05; done
  grep -qx reused "$work/termed" || fail "the left-over was not sent SIGTERM: $(cat "$work/err")"
  local left
  left=$(pid_of reused)
  kill -STOP "$reaper"
  echo >"$work/go"
  for _ in $(seq 1 600); do [ -e "/proc/$left" ] || break; sleep 0.05; done
  [ ! -e "/proc/$left" ] || fail "the left-over $left did not end"
  echo $((left - 1)) >/proc/sys/kernel/ns_last_pid
  sleep 600 &
  local taker=$!
  [ "$taker" = "$left" ] || fail "the id $left was not taken again (by $taker)"
  kill -CONT "$reaper"
  wait "$reaper" || code=$?
  [ "$code" = 1 ] || fail "a run that left a program ended with $code: $(cat "$work/out" "$work/err")"
  running "$taker" || fail "the process that took the id $left of a left-over was killed: $(cat "$work/err")"
  ! grep -F SIGKILL "$work/err" | grep -qw "$left" || fail "the id $left is named as killed: $(cat "$work/err")"
  kill "$taker"
}
export reaped subreaper
export -f reused_id fail pid_of running
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  unshare --pid --fork --mount-proc bash -c reused_id
else
  echo "no PID namespace of its own to be had here: the reuse of a left-over's id is not tried"
fi

echo "the run's programs were ended and reported, the one outside it and the one that took a left-over's id left running"
