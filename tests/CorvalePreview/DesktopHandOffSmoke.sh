#!/usr/bin/env bash
# Runs DesktopHandOffTests in a real X server with a session bus of its own, as the desktop's
# default application and GNOME Files need one.
#   DesktopHandOffSmoke.sh TEST_PROGRAM
set -euo pipefail
program=$1
command -v xvfb-run > /dev/null || { echo "SKIP: xvfb-run missing"; exit 0; }
command -v dbus-run-session > /dev/null || { echo "SKIP: dbus-run-session missing"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt and GTK keep sockets and caches in the runtime folder; without one of the session's they
# would make /tmp/runtime-$USER and leave it there.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
# Abstract sockets only: a socket folder under /tmp would stay behind.
xvfb-run -a -s "-screen 0 1800x900x24 -nolisten unix" dbus-run-session -- "$program"
