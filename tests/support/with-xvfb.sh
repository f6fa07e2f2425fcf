#!/usr/bin/env bash
# Runs a command in an X server of its own. Xvfb picks a display that nothing holds
# (-displayfd) and says which once it accepts clients. xvfb-run -a guesses the number from the
# lock files in /tmp instead: two guesses made at the same moment, or a server in another
# mount namespace (a chroot, a container) whose lock file is not visible here, give a session
# a display that is someone else's and goes away under it.
#   with-xvfb.sh WIDTHxHEIGHT COMMAND [ARG…]
set -euo pipefail
geometry=$1
shift
state=$(mktemp -d)
server=""
stop() {
    if [ -n "$server" ]; then
        kill "$server" 2> /dev/null || true
        wait "$server" 2> /dev/null || true
    fi
    rm -rf "$state"
}
trap stop EXIT
# Abstract sockets only: a socket folder under /tmp would stay behind. -noreset: by default the
# server resets whenever its last client leaves, and a session that starts one program after
# another then meets a server that refuses it for that moment ("could not connect to display").
Xvfb -displayfd 3 -noreset -nolisten tcp -nolisten unix -screen 0 "${geometry}x24" 3> "$state/display" 2> "$state/server.log" &
server=$!
for _ in $(seq 600); do
    # The number comes with its newline once the server accepts clients.
    [ "$(wc -l < "$state/display")" -ge 1 ] && break
    kill -0 "$server" 2> /dev/null || { echo "Xvfb did not start: $(cat "$state/server.log")" >&2; server=""; exit 1; }
    sleep 0.1
done
display=$(head -1 "$state/display")
[ -n "$display" ] || { echo "Xvfb named no display within a minute: $(cat "$state/server.log")" >&2; exit 1; }
set +e
DISPLAY=":$display" "$@"
status=$?
set -e
exit $status
