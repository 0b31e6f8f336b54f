#!/usr/bin/env bash
# Runs a test run's command (scripts/test: CTest on one build folder), then
# ends what the run left running of the build folder's programs, and only
# that.
#
# The run's processes are told by descent, not by a mark in the environment:
# the MCP SDK starts `plovern --mcp` with an environment of its own, and the
# relay starts the application in turn. So this script runs itself as a child
# subreaper (plovern_subreaper, tools/subreaper.cpp): whatever the command
# starts stays below this process, even once its parent is gone, in a
# session of its own or with its environment dropped; no process started
# elsewhere can come below it. After the command:
# - a program of the build folder still running below it was left by the
#   run: it is named and ended, with SIGTERM and, if it is still there ten
#   seconds later, SIGKILL, and the run fails;
# - a program of the build folder running anywhere else (the application
#   started by hand, a benchmark or a test run in another terminal) is named
#   and left running.
# Only the processes listed are signalled, and those that have ended by the
# time they are named are not: each is known by its id and its start time,
# so an id that a listed process freed and another took is left alone.
# Its status is the command's, or 1 when the command passed but left a
# program of the build folder running.
#   run_reaped.sh <plovern_subreaper> <build folder> <command> [arguments...]
set -u
if [ $# -lt 3 ]; then
  echo "usage: run_reaped.sh <plovern_subreaper> <build folder> <command> [arguments...]" >&2
  exit 2
fi
subreaper=$1 build=$2
shift 2
# The subreaper keeps this process's id through both exec calls.
if [ "${PLOVERN_REAPER:-}" != "$$" ]; then
  exec env PLOVERN_REAPER=$$ "$subreaper" "$BASH" "$0" "$subreaper" "$build" "$@"
fi
unset PLOVERN_REAPER
build=$(cd "$build" && pwd -P) || exit 2
me="run_reaped.sh"

status=0
"$@" || status=$?

# The processes running a program of the build folder, split by whether they
# lie below this process: their ids into `ours` and `theirs`, their start
# times into `started`. Zombies and the processes of other users, whose
# programs can't be read, are left out.
declare -A started=()
scan() {
  ours=() theirs=()
  local proc pid stat exe
  local -a fields
  local -A parent_of=() in_build=() below=()
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    read -r stat 2>/dev/null <"$proc/stat" || continue
    # The program's name, in parentheses, may hold anything; the fields
    # after it start at the state, the third.
    read -r -a fields <<<"${stat##*) }"
    [ "${fields[0]}" != Z ] || continue
    parent_of[$pid]=${fields[1]}
    exe=$(readlink "$proc/exe" 2>/dev/null) || continue
    case "$exe" in "$build"/*) in_build[$pid]=1 started[$pid]=${fields[19]} ;; esac
  done
  # A process is below this one when its chain of parents reaches it.
  below[$$]=1
  local chain p
  for pid in "${!in_build[@]}"; do
    chain=() p=$pid
    while [ -n "$p" ] && [ -z "${below[$p]+x}" ] && [ "$p" != 0 ] && [ "$p" != 1 ]; do
      chain+=("$p")
      p=${parent_of[$p]:-}
    done
    if [ -n "$p" ] && [ -n "${below[$p]+x}" ] && [ "${below[$p]}" = 1 ]; then
      for p in "${chain[@]}"; do below[$p]=1; done
      ours+=("$pid")
    else
      for p in "${chain[@]}"; do below[$p]=0; done
      theirs+=("$pid")
    fi
  done
}

# Whether the process listed with this id still runs: not a zombie (its
# parent has yet to reap it), and the same process, by its start time.
runs() {
  local stat
  local -a fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${stat##*) }"
  [ "${fields[0]}" != Z ] && [ "${fields[19]}" = "${started[$1]}" ]
}
ended() { ! runs "$1"; }

# Of the given processes, those still running: their ids into `named`, and
# "pid command line" of each into `lines`.
describe() {
  named=() lines=()
  local pid command
  for pid in "$@"; do
    command=$(tr '\0\n' '  ' 2>/dev/null <"/proc/$pid/cmdline") || continue
    # Read before this check, the command line was the listed process's.
    runs "$pid" || continue
    named+=("$pid")
    lines+=("  $pid ${command:0:200}")
  done
}

# Sends the signal (a number) to those of the listed processes that still
# run; never to a process that took the id of one that ended.
signal() {
  local number=$1 pid
  shift
  local -a listed=()
  for pid in "$@"; do listed+=("$pid:${started[$pid]}"); done
  "$subreaper" --signal "$number" "${listed[@]}"
}

# Those of the given processes that are still running, after waiting up to
# ten seconds for them to end.
still_running() {
  local pid left
  for _ in $(seq 1 100); do
    left=()
    for pid in "$@"; do ended "$pid" || left+=("$pid"); done
    [ ${#left[@]} -gt 0 ] || return 0
    sleep 0.1
  done
  echo "${left[@]}"
}

scan
describe "${theirs[@]}"
if [ ${#named[@]} -gt 0 ]; then
  echo "$me: these programs of $build run, started outside this run (left running):"
  printf '%s\n' "${lines[@]}"
fi
describe "${ours[@]}"
if [ ${#named[@]} -gt 0 ]; then
  echo "$me: the run left these programs of $build running (ended with SIGTERM):" >&2
  printf '%s\n' "${lines[@]}" >&2
  signal 15 "${named[@]}"
  read -r -a stubborn <<<"$(still_running "${named[@]}")"
  if [ ${#stubborn[@]} -gt 0 ]; then
    echo "$me: still running ten seconds after SIGTERM (ended with SIGKILL): ${stubborn[*]}" >&2
    signal 9 "${stubborn[@]}"
    still_running "${stubborn[@]}" >/dev/null
  fi
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
