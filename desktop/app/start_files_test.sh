#!/usr/bin/env bash
# Starts the real executable without a display over a table of bad and
# special files in the places start-up reads (a FIFO, a link to /dev/zero, a
# file far past any cap): each start finishes set-up, stays small and ends
# with 0 on SIGTERM. Then: leftovers of interrupted replacements, downloads
# and prompt files are removed, the folders made are private, a database
# that cannot be opened fails the start with one line and a log entry, and a
# newer database is logged.
#   start_files_test.sh <plovern>
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME
export ASAN_OPTIONS=detect_leaks=0
fail() { echo "FAILED: $*" >&2; exit 1; }
data_of() { echo "$1/.local/share/net.tamrick.plovern"; }

# Starts an instance in its own home; its pid in $started.
start() {
  local home=$1; shift
  mkdir -p "$home/run"
  HOME=$home PLOVERN_RUNTIME_DIR=$home/run "$exe" --hidden >"$home/out" 2>"$home/err" &
  started=$!
}
# Waits up to 90 s for set-up to have written the marker (a small regular
# "cloud.json"), then a moment more; or for the process to end. What set-up
# reads later is reached before it answers SIGTERM, which `stop` checks.
wait_set_up() {
  local home=$1 pid=$2 marker
  marker="$(data_of "$1")/cloud.json"
  for _ in $(seq 1 900); do
    kill -0 "$pid" 2>/dev/null || return 0
    if [ -S "$home/run/net.tamrick.plovern.instance" ] && [ -f "$marker" ] &&
      [ "$(stat -c %s "$marker")" -lt 1000 ]; then
      sleep 1
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Ends an instance with SIGTERM; fails unless it ends with 0 within 20 s.
stop() {
  local home=$1 pid=$2 what=$3
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fail "$what: SIGTERM did not end it"; fi
  local code=0
  wait "$pid" || code=$?
  [ $code = 0 ] || fail "$what: ended with $code: $(cat "$home/err")"
}

# Where start-up reads, relative to the home folder.
places=(
  .local/share/net.tamrick.plovern/logs.jsonl
  .local/share/net.tamrick.plovern/session.json
  .local/share/net.tamrick.plovern/cloud.json
  .config/Claude/claude_desktop_config.json
  .config/user-dirs.dirs
  .config/autostart/net.tamrick.plovern.desktop
)
kinds=(fifo zero huge)
make_special() {
  local path=$1 kind=$2
  mkdir -p "$(dirname "$path")"
  case $kind in
    fifo) mkfifo "$path" ;;
    zero) ln -s /dev/zero "$path" ;;
    huge) truncate -s 2G "$path" ;;  # sparse
  esac
}

for kind in "${kinds[@]}"; do
  pids=() homes=() names=()
  for i in "${!places[@]}"; do
    place=${places[$i]}
    home=$work/$kind-$i
    data=$(data_of "$home")
    mkdir -p "$data"
    # A saved marker of a finished move, so that the session is read, not forgotten.
    [[ $place == */cloud.json ]] || printf '{"stage":"moved","copy":null}' >"$data/cloud.json"
    make_special "$home/$place" "$kind"
    start "$home"
    pids+=("$started") homes+=("$home") names+=("$kind $place")
  done
  for i in "${!pids[@]}"; do
    pid=${pids[$i]} home=${homes[$i]} name=${names[$i]}
    wait_set_up "$home" "$pid" || fail "$name: set-up did not end: $(cat "$home/err")"
    kill -0 "$pid" 2>/dev/null || fail "$name: the start failed: $(cat "$home/err")"
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    [ "$peak" -lt 1500000 ] || fail "$name: the process grew to $peak kB"
    stop "$home" "$pid" "$name"
    data=$(data_of "$home")
    case ${places[$i]} in
      */logs.jsonl)
        grep -q "^the log can't be opened: .*put aside as $data/logs.jsonl.unreadable" "$home/err" ||
          fail "$name: no word of the log put aside: $(cat "$home/err")"
        grep -q '"event":"started"' "$data/logs.jsonl" || fail "$name: no fresh log" ;;
      */session.json)
        grep -q "^the session file .*session.json failed: " "$home/err" || fail "$name: no word of the session: $(cat "$home/err")" ;;
      */cloud.json)
        [ "$(cat "$data/cloud.json")" = '{"stage":"needed","copy":null}' ] || fail "$name: the marker was not rewritten" ;;
    esac
    grep -q '"event":"started"' "$data/logs.jsonl" || fail "$name: no log"
  done
done

# A normal start: leftovers of interrupted replacements go, other files stay,
# and the folders made are private.
home=$work/normal
data=$(data_of "$home")
mkdir -p "$data" "$home/.config/autostart"
leftovers=(
  "$data/cloud.json.tmp-0123456789abcdef"
  "$data/.window-state.json.tmp-fedcba9876543210"
  "$home/.config/autostart/net.tamrick.plovern.desktop.tmp-00000000deadbeef"
  "$data/run.tmp-0123456789abcdef"
  "$data/session.json.partial"
)
kept=("$data/cloud.json.tmp-mine" "$data/notes.tmp-0123456789abcdef")
# Half-written downloads and prompt files of killed runs go too; a user's
# look-alikes and links stay.
downloads=$home/Downloads prompts=$home/tmp/plovern-prompts-$(id -u)
mkdir -p "$downloads" && mkdir -m 700 -p "$home/tmp" "$prompts"
leftovers+=(
  "$downloads/deck.pdf.0123456789abcdef.partial"
  "$downloads/.env.fedcba9876543210.partial"
  "$prompts/plovern-prompt-1b4e28ba-2fa1-41d2-883f-0016d3cca427.md"
)
kept+=(
  "$downloads/report.partial" "$downloads/x.abc.partial" "$downloads/x.0123456789ABCDEF.partial"
  "$downloads/deck.pdf" "$prompts/plovern-prompt-notes.md"
  # Named like a temporary, but no run of this data folder left it: a
  # finished download's saved name, or the user's own file.
  "$downloads/report.0123456789abcdef.partial" "$downloads/Quarterly report.pdf.89abcdef01234567.partial"
)
for f in "${leftovers[@]}" "${kept[@]}"; do echo x >"$f"; done
# A killed run's temporaries are known by the marks it left.
mkdir -m 700 -p "$data/partial-downloads"
for f in "$downloads/deck.pdf.0123456789abcdef.partial" "$downloads/.env.fedcba9876543210.partial"; do
  printf '%s %s\n%s\n' "$(stat -c %d "$f")" "$(stat -c %i "$f")" "$f" >"$data/partial-downloads/$(basename "$f").mark"
done
echo x >"$home/linked"
ln -s "$home/linked" "$downloads/link.0123456789abcdef.partial"
kept+=("$downloads/link.0123456789abcdef.partial" "$home/linked")
outer_tmp=${TMPDIR-}
export TMPDIR=$home/tmp
start "$home"
# The later starts use the test's own temporary folder again, not the system's.
if [ -n "$outer_tmp" ]; then export TMPDIR=$outer_tmp; else unset TMPDIR; fi
pid=$started
wait_set_up "$home" "$pid" || fail "normal: set-up did not end"
stop "$home" "$pid" normal
for f in "${leftovers[@]}"; do [ ! -e "$f" ] || fail "the leftover $f was not removed"; done
[ -z "$(ls -A "$data/partial-downloads")" ] || fail "marks were left: $(ls -A "$data/partial-downloads")"
for f in "${kept[@]}"; do [ -e "$f" ] || fail "$f was removed"; done
for folder in . knowledge knowledge/files knowledge/links skills; do
  [ "$(stat -c %a "$data/$folder")" = 700 ] || fail "$folder is $(stat -c %a "$data/$folder")"
done

# A database of a later build starts, saying so in the log.
python3 -c "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('PRAGMA user_version = 99'); c.commit()" \
  "$data/plovern.db"
start "$home"
pid=$started
wait_set_up "$home" "$pid" || fail "newer: set-up did not end"
kill -0 "$pid" 2>/dev/null || fail "a newer database stopped the start: $(cat "$home/err")"
stop "$home" "$pid" newer
newer=$(grep -c '"level":"warn","event":"database-newer","message":"plovern.db is at version 99, newer than this build.s last migration 58"' "$data/logs.jsonl" || true)
[ "$newer" = 1 ] || fail "$newer warnings of the newer database: $(grep database "$data/logs.jsonl" || true)"
good_db=$work/good.db
cp "$data/plovern.db" "$good_db"

# A database that cannot be opened fails the start: 101, one line, logged.
# SQLite's own files as FIFOs would hang its open for ever.
for bad in garbage cut-short folder fifo fifo-journal fifo-wal; do
  home=$work/db-$bad
  data=$(data_of "$home")
  mkdir -p "$data"
  case $bad in
    garbage) head -c 8192 /dev/urandom >"$data/plovern.db" ;;
    cut-short) head -c 6000 "$good_db" >"$data/plovern.db" ;;
    folder) mkdir "$data/plovern.db" ;;
    fifo) mkfifo "$data/plovern.db" ;;
    fifo-journal) cp "$good_db" "$data/plovern.db" && mkfifo "$data/plovern.db-journal" ;;
    fifo-wal) cp "$good_db" "$data/plovern.db" && mkfifo "$data/plovern.db-wal" ;;
  esac
  code=0
  HOME=$home PLOVERN_RUNTIME_DIR=$home/run timeout 60 "$exe" --hidden >"$home/out" 2>"$home/err" || code=$?
  [ $code = 101 ] || fail "$bad database: ended with $code: $(cat "$home/err")"
  [ "$(wc -l <"$home/err")" = 1 ] || fail "$bad database: $(cat "$home/err")"
  case $bad in
    fifo*) grep -q "the database can't be opened: .* is not a regular file" "$home/err" ||
      fail "$bad database: $(cat "$home/err")" ;;
  esac
  grep -q '"level":"error","event":"set-up-failed"' "$data/logs.jsonl" ||
    fail "$bad database: not logged: $(cat "$data/logs.jsonl")"
done
echo "start files test passed"
