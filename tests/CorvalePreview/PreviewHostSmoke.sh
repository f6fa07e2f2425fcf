#!/usr/bin/env bash
# Starts the real corvale-preview in a real X server on archives made by the packaged tools:
# the window must come up with the plug-in loaded, switch files with the arrow keys, close on
# Escape; without a display the same program must print `corvale-cli tree`'s listing.
#   PreviewHostSmoke.sh BUNDLE_DIR
set -euo pipefail
xvfb="$(cd "$(dirname "$0")/../support" && pwd)/with-xvfb.sh"
bundle=$1
host="$bundle/bin/corvale-preview"
cli="$bundle/bin/corvale-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without a runtime folder of the session's (su, cron, a container) Qt would make
# /tmp/runtime-$USER and leave it there.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$work/src/docs"
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo hello > "$work/src/readme.txt"
head -c 20000 /dev/zero > "$work/src/docs/zeros.bin"
# The packaged tools get a UTF-8 locale, which a minimal system lacks; our programs run in
# whatever locale there is.
(export LC_ALL=C.UTF-8; cd "$work/src" && zip -qr "$work/made-by-zip.zip" . && 7zz a -bso0 -bsp0 "$work/made-by-7zz.7z" . && bsdtar -cf "$work/made-by-bsdtar.tar" .)

fail() { echo "FAIL: $*" >&2; exit 1; }

# No display: a note on stderr, the listing on stdout.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$host" "$work/made-by-zip.zip" > "$work/listing.txt" 2> "$work/listing.err" \
    || fail "terminal listing failed: $(cat "$work/listing.err")"
grep -q "no display" "$work/listing.err" || fail "no note about the missing display"
"$cli" tree "$work/made-by-zip.zip" > "$work/cli.txt"
cmp -s "$work/listing.txt" "$work/cli.txt" || fail "listing differs from corvale-cli tree"

command -v Xvfb > /dev/null || { echo "SKIP: Xvfb missing"; exit 0; }
command -v xdotool > /dev/null || { echo "SKIP: xdotool missing"; exit 0; }

cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
unset QT_QPA_PLATFORM
# The server may take a moment to answer its first client on a busy machine; a client that
# comes too early fails at once ("could not connect to display").
for _ in \$(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
"$host" "$work/made-by-zip.zip" "$work/made-by-7zz.7z" "$work/made-by-bsdtar.tar" > "$work/host.out" 2> "$work/host.err" &
pid=\$!
window=""
for _ in \$(seq 100); do
    window=\$(xdotool search --name "made-by-zip.zip" 2> /dev/null | head -1) && [ -n "\$window" ] && break
    sleep 0.1
done
[ -n "\$window" ] || { echo "no window"; kill \$pid; exit 1; }
sleep 0.5
xdotool windowfocus --sync "\$window" 2> /dev/null || true
xdotool key Right
for _ in \$(seq 50); do xdotool search --name "made-by-7zz.7z" > /dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name "made-by-7zz.7z" > /dev/null || { echo "Right did not switch to the 7z"; kill \$pid; exit 1; }
xdotool key Right
for _ in \$(seq 50); do xdotool search --name "made-by-bsdtar.tar" > /dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name "made-by-bsdtar.tar" > /dev/null || { echo "Right did not switch to the tar"; kill \$pid; exit 1; }
sleep 0.5
xdotool key Escape
for _ in \$(seq 50); do kill -0 \$pid 2> /dev/null || break; sleep 0.1; done
if kill -0 \$pid 2> /dev/null; then echo "Escape did not close the window"; kill \$pid; exit 1; fi
wait \$pid
SESSION
chmod +x "$work/session.sh"
"$xvfb" 1280x800 "$work/session.sh" || fail "window session: $(cat "$work/host.err" 2>/dev/null)"
if grep -q "cannot load" "$work/host.err"; then fail "$(cat "$work/host.err")"; fi
echo "PASS"
