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
# lie below this process: their ids into `ours` and `theirs`. Zombies and
# the processes of other users, whose programs can't be read, are left out.
scan() {
  ours=() theirs=()
  local proc pid stat state parent exe
  local -A parent_of=() in_build=() below=()
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    read -r stat 2>/dev/null <"$proc/stat" || continue
    # The program's name, in parentheses, may hold anything.
    read -r state parent _ <<<"${stat##*) }"
    [ "$state" != Z ] || continue
    parent_of[$pid]=$parent
    exe=$(readlink "$proc/exe" 2>/dev/null) || continue
    case "$exe" in "$build"/*) in_build[$pid]=1 ;; esac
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

# "pid command line", each on a line, of the given processes.
describe() {
  local pid
  for pid in "$@"; do
    echo "  $pid $(tr '\0\n' '  ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-200)"
  done
}

# Whether a process has ended (a zombie has: its parent has yet to reap it).
ended() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  stat=${stat##*) }
  [ "${stat:0:1}" = Z ]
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
if [ ${#theirs[@]} -gt 0 ]; then
  echo "$me: these programs of $build run, started outside this run (left running):"
  describe "${theirs[@]}"
fi
if [ ${#ours[@]} -gt 0 ]; then
  echo "$me: the run left these programs of $build running (ended with SIGTERM):" >&2
  describe "${ours[@]}" >&2
  kill -TERM "${ours[@]}" 2>/dev/null
  read -r -a stubborn <<<"$(still_running "${ours[@]}")"
  if [ ${#stubborn[@]} -gt 0 ]; then
    echo "$me: still running ten seconds after SIGTERM (ended with SIGKILL): ${stubborn[*]}" >&2
    kill -KILL "${stubborn[@]}" 2>/dev/null
    still_running "${stubborn[@]}" >/dev/null
  fi
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
