#!/usr/bin/env bash
# Runs one test in a home of its own, removed after it: whatever the test
# starts (GTK, WebKit, dconf, the accessibility bus, the application itself)
# writes its caches, settings and sockets there, never into the home of
# whoever runs the tests, and two tests side by side never share them. The
# XDG folders are left unset, so that they lie in that home as they do by
# default; the runtime folder is a folder of its own, 0700, as it must be.
# Every CTest test runs through this (see the top CMakeLists.txt).
#   own_home.sh <command> [arguments...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/plovern-home.XXXXXX") || exit 1
# A test may leave a folder it made unreadable; it goes all the same.
trap 'chmod -R u+rwx "$home" 2>/dev/null; rm -rf "$home"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 700 "$home/run" || exit 1
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
export HOME=$home XDG_RUNTIME_DIR=$home/run
"$@"
