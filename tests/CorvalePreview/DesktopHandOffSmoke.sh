#!/usr/bin/env bash
# Runs DesktopHandOffTests in a real X server with a session bus of its own, as the desktop's
# default application and GNOME Files need one.
#   DesktopHandOffSmoke.sh TEST_PROGRAM
set -euo pipefail
xvfb="$(cd "$(dirname "$0")/../support" && pwd)/with-xvfb.sh"
program=$1
command -v Xvfb > /dev/null || { echo "SKIP: Xvfb missing"; exit 0; }
command -v dbus-run-session > /dev/null || { echo "SKIP: dbus-run-session missing"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt and GTK keep sockets and caches in the runtime folder; without one of the session's they
# would make /tmp/runtime-$USER and leave it there.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
"$xvfb" 1800x900 dbus-run-session -- "$program"
