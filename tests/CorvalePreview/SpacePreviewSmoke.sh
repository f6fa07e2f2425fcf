#!/usr/bin/env bash
# Space in GNOME Files, in a real X server on a private session bus: after
# --enable-space-preview the bus starts the real corvale-preview for the file manager's call;
# the window belongs to the calling window (the window manager keeps it above and places it
# over that window), its arrow keys go back to the file manager as selection events, the next
# call switches the file, a second Space closes it, and a window handle that names no window
# is no obstacle.
#   SpacePreviewSmoke.sh BUNDLE_DIR
set -euo pipefail
xvfb="$(cd "$(dirname "$0")/../support" && pwd)/with-xvfb.sh"
bundle=$1
host="$bundle/bin/corvale-preview"
for tool in Xvfb xdotool xprop dbus-daemon gdbus zip; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool missing"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Everything the programs keep goes to the scratch folder.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/data" "$work/config" "$work/cache" "$work/home" "$work/bus" "$work/src/docs"
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo hello > "$work/src/readme.txt"
echo inner > "$work/src/docs/inner.txt"
(export LC_ALL=C.UTF-8; cd "$work/src" && zip -qr "$work/caller.zip" . && zip -qr "$work/first.zip" . && zip -qr "$work/second.zip" readme.txt)

# The bus looks for services in the user's folder alone, so that no previewer of the system's
# answers in our place.
cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/data/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
unset QT_QPA_PLATFORM
fail() { echo "FAIL: \$*"; exit 1; }
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3> "$work/address" 2> "$work/bus.log" &
daemon=\$!
caller=""
served=""
cleanup() {
    [ -n "\$served" ] && kill "\$served" 2> /dev/null
    [ -n "\$caller" ] && kill "\$caller" 2> /dev/null
    kill "\$daemon" 2> /dev/null
    wait 2> /dev/null
}
trap cleanup EXIT
for _ in \$(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=\$(head -1 "$work/address")
previewer() { gdbus call --session --dest org.gnome.NautilusPreviewer --object-path /org/gnome/NautilusPreviewer "\$@"; }
visibleWindow() { xdotool search --onlyvisible --name "^\$1\\\$" 2> /dev/null | head -1; }
waitFor() { for _ in \$(seq 100); do eval "\$1" && return 0; sleep 0.1; done; return 1; }

# The server may take a moment to answer its first client on a busy machine; a client that
# comes too early fails at once ("could not connect to display").
for _ in \$(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
"$host" --enable-space-preview > "$work/enable.out" || fail "enable: \$(cat "$work/enable.out")"

# Another window of ours stands in for the file manager's.
"$host" "$work/caller.zip" > /dev/null 2> "$work/caller.err" &
caller=\$!
waitFor '[ -n "\$(visibleWindow caller.zip)" ]' || fail "no caller window: \$(cat "$work/caller.err")"
callerWindow=\$(visibleWindow caller.zip)
handle=\$(printf 'x11:%x' "\$callerWindow")

gdbus monitor --session --dest org.gnome.NautilusPreviewer > "$work/signals" 2>&1 &
monitor=\$!
previewer --method org.gnome.NautilusPreviewer2.ShowFile "file://$work/first.zip" "\$handle" true > /dev/null || fail "ShowFile"
waitFor '[ -n "\$(visibleWindow first.zip)" ]' || fail "ShowFile opened no window"
served=\$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.gnome.NautilusPreviewer | tr -dc '0-9\n' | head -c 12)
shown=\$(visibleWindow first.zip)

xprop -id "\$shown" WM_TRANSIENT_FOR | grep -qi "\$(printf '0x%x' "\$callerWindow")" \
    || fail "not transient for the calling window: \$(xprop -id "\$shown" WM_TRANSIENT_FOR)"
xprop -id "\$shown" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG \
    || fail "no dialog, which a window manager would place over its window: \$(xprop -id "\$shown" _NET_WM_WINDOW_TYPE)"
# The desktop matches the window to the preview's entry by its class, and shows its icon.
xprop -id "\$shown" WM_CLASS | grep -q '"com.ostrevan.corvale.preview"\$' \
    || fail "the class names no desktop entry: \$(xprop -id "\$shown" WM_CLASS)"
xprop -id "\$shown" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the window carries no icon"

sleep 0.5
xdotool windowfocus --sync "\$shown" 2> /dev/null || true
xdotool key --window "\$shown" Right
waitFor 'grep -q "SelectionEvent (uint32 5,)" "$work/signals"' || fail "Right sent no selection event: \$(cat "$work/signals")"
xdotool key --window "\$shown" Up
waitFor 'grep -q "SelectionEvent (uint32 2,)" "$work/signals"' || fail "Up sent no selection event"

# The file manager answers with the file it selected.
previewer --method org.gnome.NautilusPreviewer2.ShowFile "file://$work/second.zip" "\$handle" false > /dev/null
waitFor '[ -n "\$(visibleWindow second.zip)" ]' || fail "the update did not switch the file"
previewer --method org.freedesktop.DBus.Properties.Get org.gnome.NautilusPreviewer2 Visible | grep -q true || fail "not Visible"

previewer --method org.gnome.NautilusPreviewer2.ShowFile "file://$work/second.zip" "\$handle" true > /dev/null
waitFor '[ -z "\$(visibleWindow second.zip)" ]' || fail "Space again did not close the window"
previewer --method org.freedesktop.DBus.Properties.Get org.gnome.NautilusPreviewer2 Visible | grep -q false || fail "still Visible"
kill "\$monitor" 2> /dev/null

previewer --method org.gnome.NautilusPreviewer2.ShowFile "file://$work/first.zip" "x11:1fffff0" true > /dev/null
waitFor '[ -n "\$(visibleWindow first.zip)" ]' || fail "a handle of no window kept the preview from opening"
previewer --method org.gnome.NautilusPreviewer2.Close > /dev/null
waitFor '[ -z "\$(visibleWindow first.zip)" ]' || fail "Close did not close the window"

"$host" --disable-space-preview > "$work/disable.out" || fail "disable: \$(cat "$work/disable.out")"
[ ! -e "$work/data/dbus-1/services/org.gnome.NautilusPreviewer.service" ] || fail "service file left"
echo ok
SESSION
chmod +x "$work/session.sh"
result=$("$xvfb" 1600x1000 "$work/session.sh" 2>&1) || { echo "$result" >&2; cat "$work/bus.log" >&2; exit 1; }
echo "$result" | grep -q '^ok$' || { echo "$result" >&2; exit 1; }
echo "PASS"
