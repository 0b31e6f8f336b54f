#!/usr/bin/env bash
# Starts the real executable with its folders on bindfs mounts that refuse
# every mode change, as a FAT or exFAT stick does, or answer it with success
# and change nothing, as vfat's `quiet` does, and show their own modes:
#  - the data folder a link onto one that gives the user alone access, and
#    the data folder itself such a mount: it starts, answers a client through
#    the relay, ends with 0, and every file it wrote there is the user's alone;
#  - the knowledge and skills folders links onto one that gives the user
#    alone access, and onto one that lets others read: it starts and answers,
#    the latter told in the log;
#  - the data folder a link onto one that lets others read the folder, or
#    only the files made in it: the start ends with 101 and the sentence
#    naming the folder and its mode, having written nothing there but the lock;
#  - the data folder a link onto one that makes every new file readable by
#    all, whatever mode it is made with, but lets modes change: every file
#    it wrote there is the user's alone; and onto one that also ignores mode
#    changes, over the lock and the log an earlier start left: the start ends
#    with 101 and the sentence, the log as it was.
# Each case with a mount that refuses and with one that ignores, but the data
# folder mounted itself, which one that refuses stands for.
# Where bindfs cannot mount (no FUSE, not permitted), it says so and skips.
#   refusing_mounts_test.sh <plovern>
set -euo pipefail
exe=$1
skipped=77
work=$(mktemp -d)
# The mounts made, and the pid of the bindfs that serves each: run in the
# foreground as a job, so that it is ended with its mount.
mounts=() daemons=()
is_mounted() { awk -v at="$1" '$2 == at { found = 1 } END { exit !found }' /proc/self/mounts; }
unmount_all() {
  local i
  for i in "${!mounts[@]}"; do
    fusermount -u "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}" 2>/dev/null || true
    kill -TERM "${daemons[$i]}" 2>/dev/null || true
    wait "${daemons[$i]}" 2>/dev/null || true
  done
  mounts=() daemons=()
}
finish() {
  # The programs first, so that no mount is busy; then the mounts.
  local pid
  for pid in $(jobs -p); do
    [[ " ${daemons[*]} " == *" $pid "* ]] || kill -KILL "$pid" 2>/dev/null || true
  done
  unmount_all
  # Nothing is removed through a mount that is still there.
  if grep -qF " $work/" /proc/self/mounts; then
    echo "a mount under $work was left behind" >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "FAILED: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit $skipped; }

# How the mounts made next keep their modes: `deny` refuses every change,
# `ignore` answers it with success and makes none, `normal` makes it; and
# what they add to the mode of each file made, if anything.
keeping=deny made_with=
# Mounts <source> at <mount point>, keeping its modes as $keeping says and
# showing the modes <perms> gives (none: its own); fails (or with `skip`,
# skips) when it cannot.
mount_stick() {
  local source=$1 at=$2 perms=$3 cannot=${4:-fail}
  mkdir -p "$source" "$at"
  chmod 700 "$source"
  bindfs -f --chmod-$keeping ${perms:+"--perms=$perms"} ${made_with:+"--create-with-perms=$made_with"} \
    "$source" "$at" 2>"$work/bindfs-err" &
  mounts+=("$at") daemons+=($!)
  for _ in $(seq 1 300); do
    is_mounted "$at" && return 0
    kill -0 $! 2>/dev/null || break
    sleep 0.1
  done
  $cannot "bindfs could not mount $at: $(cat "$work/bindfs-err")"
}
command -v bindfs >/dev/null || skip "bindfs is not installed"
[ -c /dev/fuse ] || skip "there is no /dev/fuse"
command -v fusermount >/dev/null || skip "fusermount is not installed"
mount_stick "$work/probe/source" "$work/probe/stick" og-rwx skip
touch "$work/probe/stick/file"
if chmod 600 "$work/probe/stick/file" 2>/dev/null; then fail "the bindfs mount let a mode change through"; fi
unmount_all
keeping=ignore
mount_stick "$work/probe/source" "$work/probe/ignoring" a+rX
chmod 600 "$work/probe/ignoring/file" || fail "the ignoring bindfs mount refused a mode change"
[ "$(stat -c %a "$work/probe/ignoring/file")" = 644 ] || fail "the ignoring bindfs mount made a mode change"
unmount_all
keeping=deny

owner_only=og-rwx
readable=og-rwx:a+r
files_readable=og-rwx:gf+r:of+r

# A home of its own for each case: $home, its data folder $data.
new_home() {
  home=$work/$1
  data=$home/.local/share/net.tamrick.plovern
  mkdir -p "$home/.local/share"
  mkdir -m 700 "$home/run"
  here
}
# The command that runs a program in $home; env, so that a job's pid is the
# program's. Signed out it asks the cloud nothing; were it to, a closed
# local port answers.
here() { here=(env HOME="$home" PLOVERN_RUNTIME_DIR="$home/run" PLOVERN_CLOUD_URL=http://127.0.0.1:9); }

# Starts the instance of $home, waits for its set-up (the marker written and
# the MCP socket listening) and asks its tools through the relay, keeping
# the relay's input open until the answer came; then ends it with SIGTERM.
start_and_ask() {
  local what=$1 pid relay sock=$home/run/net.tamrick.plovern.mcp.$(id -un)
  "${here[@]}" "$exe" --hidden >"$home/out" 2>"$home/err" &
  pid=$!
  for _ in $(seq 1 1200); do
    kill -0 $pid 2>/dev/null || fail "$what: the start ended: $(cat "$home/err")"
    [ -S "$sock" ] && [ -f "$data/cloud.json" ] && break
    sleep 0.1
  done
  [ -S "$sock" ] || fail "$what: set-up did not end: $(cat "$home/err")"
  mkfifo "$home/to-relay"
  "${here[@]}" timeout 60 "$exe" --mcp <"$home/to-relay" >"$home/relay-out" 2>"$home/relay-err" &
  relay=$!
  exec 7>"$home/to-relay"
  printf '%s\n' \
    '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}}' \
    '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
    '{"jsonrpc":"2.0","id":2,"method":"tools/list"}' >&7
  for _ in $(seq 1 600); do
    grep -q '"id":2' "$home/relay-out" && break
    kill -0 $relay 2>/dev/null || break
    sleep 0.1
  done
  exec 7>&-
  wait $relay || true
  grep '"id":2' "$home/relay-out" | grep -q '"tools":\[{' ||
    fail "$what: tools/list answered: $(cat "$home/relay-out") $(cat "$home/relay-err")"
  kill -TERM $pid
  local code=0
  wait $pid || code=$?
  [ $code = 0 ] || fail "$what: SIGTERM ended it with $code: $(cat "$home/err")"
}

# The files the instance wrote in the data folder at <place>, and that they
# are all the user's alone, as the mount shows them.
check_written() {
  local what=$1 place=$2 entry
  for entry in instance.lock plovern.db logs.jsonl cloud.json; do
    [ -f "$place/$entry" ] || fail "$what: no $entry in the data folder"
  done
  local open
  open=$(find "$place/" -not -type l -perm /077 -printf '%P %m\n')
  [ -z "$open" ] || fail "$what: others may open $open"
  [ "$(find "$place/" -not -user "$(id -u)" | wc -l)" = 0 ] || fail "$what: files of another user"
  ! grep -q '"event":"start-failed"\|"event":"set-up-failed"' "$place/logs.jsonl" || fail "$what: $(cat "$place/logs.jsonl")"
}

# The data folder a link onto a stick that gives the user alone access.
for keeping in deny ignore; do
  new_home "data-link-$keeping"
  mount_stick "$home/source" "$home/stick" $owner_only
  mkdir "$home/stick/data"
  ln -s "$home/stick/data" "$data"
  start_and_ask "data folder linked ($keeping)"
  check_written "data folder linked ($keeping)" "$home/stick/data"
  [ -L "$data" ] || fail "$keeping: the link to the data folder went"
  unmount_all
done

# The data folder itself such a mount.
keeping=deny
new_home data-mount
mount_stick "$work/data-mount-source" "$data" $owner_only
start_and_ask "data folder mounted"
check_written "data folder mounted" "$data"
unmount_all

# The knowledge and skills folders links onto a stick that gives the user
# alone access, and onto one that lets others read.
for perms in $owner_only $readable; do
  new_home "folders-${perms//[:+]/-}"
  mount_stick "$home/source" "$home/stick" "$perms"
  mkdir -p "$data" "$home/stick/knowledge" "$home/stick/skills"
  for folder in knowledge skills; do ln -s "$home/stick/$folder" "$data/$folder"; done
  start_and_ask "knowledge and skills on $perms"
  for folder in knowledge/files knowledge/links; do
    [ -d "$data/$folder" ] || fail "$perms: no $folder"
  done
  if [ "$perms" = $readable ]; then
    for folder in knowledge skills; do
      grep -q '"event":"folder-mode-kept".*"folder":"'"$data/$folder"'"' "$data/logs.jsonl" ||
        fail "$perms: no word of $folder in the log: $(cat "$data/logs.jsonl")"
    done
  fi
  check_written "knowledge and skills on $perms" "$data"
  unmount_all
done

# The data folder a link onto a stick that lets others read it, or only the
# files made in it: the start stops, and writes nothing there but the lock.
for keeping in deny ignore; do for perms in $readable $files_readable; do
  new_home "refused-$keeping-${perms//[:+]/-}"
  mount_stick "$home/source" "$home/stick" "$perms"
  mkdir "$home/stick/data"
  ln -s "$home/stick/data" "$data"
  code=0
  "${here[@]}" timeout 60 "$exe" --hidden >"$home/out" 2>"$home/err" || code=$?
  [ $code = 101 ] || fail "$keeping $perms: the start ended with $code: $(cat "$home/err")"
  if [ "$perms" = $readable ]; then
    has="The data folder $data has the mode 744"
    left=""
  else
    has="The data folder $data gives the files made in it the mode 644 (instance.lock)"
    left="instance.lock"
  fi
  said="error while building the application: $has, which its file system keeps and which lets other users in: another user could read the saved session there. Mount it for this user alone or choose another data folder, then start Plovern again."
  [ "$(cat "$home/err")" = "$said" ] || fail "$keeping $perms: the start said: $(cat "$home/err")"
  [ "$(ls -A "$home/source/data")" = "$left" ] ||
    fail "$keeping $perms: written there: $(ls -A "$home/source/data")"
  [ -z "$(ls -A "$home/run")" ] ||
    fail "$keeping $perms: the refused start took the runtime folder: $(ls -A "$home/run")"
  unmount_all
done; done
# The data folder a link onto a stick that makes new files readable by all
# and lets their modes change: each file written there is made private.
keeping=normal made_with=a+r
new_home data-link-made-readable
mount_stick "$home/source" "$home/stick" ""
mkdir "$home/stick/data"
ln -s "$home/stick/data" "$data"
start_and_ask "files made readable"
check_written "files made readable" "$home/stick/data"
unmount_all
# The same stick ignoring mode changes, where an earlier start left the lock
# and the log (0600): the start stops before its trim would write the log
# anew, readable by all, and leaves it as it was.
keeping=ignore made_with=a+r
new_home old-log-ignoring
mount_stick "$home/source" "$home/stick" ""
mkdir -m 700 "$home/source/data"
(
  umask 077
  : >"$home/source/data/instance.lock"
  printf '%s\n' '{"at":1,"level":"info","event":"left","message":"","context":{}}' 'not an entry' \
    >"$home/source/data/logs.jsonl"
)
cp -p "$home/source/data/logs.jsonl" "$home/log-before"
ln -s "$home/stick/data" "$data"
code=0
"${here[@]}" timeout 60 "$exe" --hidden >"$home/out" 2>"$home/err" || code=$?
[ $code = 101 ] || fail "an old log on files made readable: the start ended with $code: $(cat "$home/err")"
said="error while running application: The data folder $data gives the files made in it the mode 644 (logs.jsonl), which its file system keeps and which lets other users in: another user could read the saved session there. Mount it for this user alone or choose another data folder, then start Plovern again."
[ "$(cat "$home/err")" = "$said" ] || fail "an old log on files made readable: the start said: $(cat "$home/err")"
cmp -s "$home/log-before" "$home/source/data/logs.jsonl" ||
  fail "an old log on files made readable: the log was rewritten: $(cat "$home/source/data/logs.jsonl")"
[ "$(stat -c %a "$home/source/data/logs.jsonl")" = 600 ] ||
  fail "an old log on files made readable: the log's mode is $(stat -c %a "$home/source/data/logs.jsonl")"
[ "$(ls -A "$home/source/data" | tr '\n' ' ')" = "instance.lock logs.jsonl " ] ||
  fail "an old log on files made readable: written there: $(ls -A "$home/source/data")"
unmount_all
keeping=deny made_with=

echo "refusing mounts test passed"
