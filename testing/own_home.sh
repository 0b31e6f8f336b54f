#!/usr/bin/env bash
# Runs one test in a home of its own, removed after it: whatever the test
# starts (GTK, WebKit, dconf, the accessibility bus, the application itself)
# writes its caches, settings, sockets and temporary files there, never into
# the home or the temporary folder of whoever runs the tests, and two tests
# side by side never share them. The XDG folders are left unset, so that they
# lie in that home as they do by default; the runtime folder and the
# temporary folder (TMPDIR) are folders of their own in it, 0700: a folder
# the application makes in the temporary folder, such as its prompt files',
# is then the test's alone, as is what the test itself makes with mktemp.
# Every CTest test runs through this (see the top CMakeLists.txt).
#   own_home.sh <command> [arguments...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/plovern-home.XXXXXX") || exit 1
# A test may leave a folder it made unreadable; it goes all the same.
trap 'chmod -R u+rwx "$home" 2>/dev/null; rm -rf "$home"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 700 "$home/run" "$home/tmp" || exit 1
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
# A development build takes its runtime folder (the single-instance guard, the
# MCP socket) from PLOVERN_RUNTIME_DIR, and otherwise finds the user's own from
# the uid alone: a test that names none still gets the home's.
export HOME=$home XDG_RUNTIME_DIR=$home/run TMPDIR=$home/tmp PLOVERN_RUNTIME_DIR=$home/run
"$@"
