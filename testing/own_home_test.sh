#!/usr/bin/env bash
# A command run through own_home.sh gets a fresh home holding its runtime
# folder and its temporary folder (TMPDIR), both 0700, and all of it is gone
# once the command ends; the application started there makes its prompt
# files' folder in that temporary folder, not in the one of whoever runs the
# tests.
#   own_home_test.sh <own_home.sh> <plovern>
set -euo pipefail
fail() { echo "FAILED: $*" >&2; exit 1; }

# The part run inside own_home.sh: what it was given, line by line, into
# the report file.
if [ "${1:-}" = inside ]; then
  exe=$2 report=$3
  printf '%s\n%s\n%s\n' "$HOME" "${TMPDIR:-}" "${XDG_RUNTIME_DIR:-}" >"$report"
  [ -n "${TMPDIR:-}" ] || fail "TMPDIR is not set"
  for folder in "$TMPDIR" "$XDG_RUNTIME_DIR"; do
    [[ $folder == "$HOME"/* ]] || fail "$folder is not in the home $HOME"
    [ -d "$folder" ] && [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is not a private folder"
  done
  unset DISPLAY WAYLAND_DISPLAY
  export ASAN_OPTIONS=detect_leaks=0
  prompts=$TMPDIR/plovern-prompts-$(id -u)
  PLOVERN_RUNTIME_DIR=$XDG_RUNTIME_DIR "$exe" --hidden >"$HOME/out" 2>"$HOME/err" &
  pid=$!
  # Start-up makes the folder before it clears what a killed run left in it.
  while kill -0 "$pid" 2>/dev/null && [ ! -d "$prompts" ]; do sleep 0.1; done
  [ -d "$prompts" ] || fail "the application ended without making $prompts: $(cat "$HOME/err")"
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  [ $code = 0 ] || fail "the application ended with $code: $(cat "$HOME/err")"
  echo "$prompts" >>"$report"
  exit 0
fi

own_home=$1 exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$own_home" "$0" inside "$exe" "$work/report" || fail "the command in its own home failed"
mapfile -t seen <"$work/report"
[ ${#seen[@]} = 4 ] || fail "the command reported: ${seen[*]}"
[ ! -e "${seen[0]}" ] || fail "the home ${seen[0]} was left"
