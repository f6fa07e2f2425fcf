#!/usr/bin/env bash
# The whole way from the preview's call to files on disk, for real: a private session bus
# with its own XDG_DATA_HOME, corvale launched as a user launches it (it registers the
# agent there), calls made as the preview makes them (the bus starts corvale-agent on
# demand, the agent starts corvale with the hand-off, which hands it to the first process),
# and the destination panels answered in that first process, in a real X server, by typing
# the folder as a person would.
#   EndToEnd.sh BUNDLE_DIR [TIMINGS_FILE]
set -euo pipefail
xvfb="$(cd "$(dirname "$0")/../support" && pwd)/with-xvfb.sh"
bundle=$(cd "$1" && pwd)
timings=${2:-}
for tool in Xvfb xdotool dbus-daemon gdbus busctl zip; do
    command -v $tool > /dev/null || { echo "SKIP: $tool missing"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/home" "$work/runtime" "$work/src/docs" "$work/out first" "$work/out second"
chmod 700 "$work/runtime"
echo "top" > "$work/src/top.txt"
echo "read me" > "$work/src/docs/readme.txt"
archive="$work/Q3 & Q4 #1.zip"
(cd "$work/src" && zip -qr "$archive" .)
# 5,000 top-level files with 60-character names: a selection of all of them makes a hand-off
# URL of about 300 KB, more than twice what one program argument may hold.
mkdir -p "$work/holiday" "$work/out holiday"
(cd "$work/holiday" && for i in $(seq -w 0 4999); do : > "$i a photo from the summer holiday with a long name.jpeg"; done && zip -q0r "$work/holiday.zip" .)
cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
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
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_DATA_DIRS="$work/none" XDG_RUNTIME_DIR="$work/runtime"
fail() { echo "FAIL: \$*"; exit 1; }
# xdotool reads window titles through the locale; the programs under test run without one.
xdo() { LC_ALL=C.UTF-8 xdotool "\$@"; }
now() { date +%s.%N; }
# The server may take a moment to answer its first client on a busy machine; a client that
# comes too early fails at once ("could not connect to display").
for _ in \$(seq 100); do xdo getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
agent=R4XN2PQ8LD.com.ostrevan.corvale.agent
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3> "$work/address" &
daemon=\$!
app=""
cleanup() {
    [ -n "\$app" ] && kill \$app 2> /dev/null
    # The agent is the bus's child; it would end by itself after its idle delay.
    agentPid=\$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID \$agent 2> /dev/null | sed -n 's/.*uint32 \([0-9]*\).*/\1/p')
    [ -n "\$agentPid" ] && kill \$agentPid 2> /dev/null
    kill \$daemon 2> /dev/null
    wait 2> /dev/null
}
trap cleanup EXIT
for _ in \$(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=\$(head -1 "$work/address")
[ -n "\$DBUS_SESSION_BUS_ADDRESS" ] || fail "no bus"
bus() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.\$1 "\${@:2}"; }

"$bundle/bin/corvale" > "$work/app.out" 2> "$work/app.err" &
app=\$!
for _ in \$(seq 100); do bus ListActivatableNames | grep -q "\$agent" && break; sleep 0.1; done
bus ListActivatableNames | grep -q "\$agent" || fail "the agent was not registered: \$(cat "$work/app.err")"
grep -q "^Exec=\"$bundle/libexec/corvale/corvale-agent\"\$" "$work/data/dbus-1/services/\$agent.service" || fail "service file: \$(cat "$work/data/dbus-1/services/\$agent.service")"
grep -q "agentRegisteredFor=$bundle#" "$work/config/ostrevan/com.ostrevan.corvale.conf" || fail "no marker stored"
bus NameHasOwner \$agent | grep -q false || fail "the agent ran before anyone called it"

request() {
    gdbus call --session --dest \$agent --object-path /com/ostrevan/corvale/agent \
        --method com.ostrevan.corvale.CorvaleAgentProtocol.RequestExtraction "\$1" "\$2"
}
panel() {
    for _ in \$(seq 200); do
        found=\$(xdo search --all --onlyvisible --pid \$app --name "\$1" 2> /dev/null | head -1)
        [ -n "\$found" ] && { echo \$found; return 0; }
        sleep 0.05
    done
    return 1
}

# Types the folder into a panel as a person would, and waits for the panel to go. On a busy
# machine the focus can arrive after the first keys, so a panel still open after a while is
# answered again, over whatever the field holds.
answer() {
    for _ in 1 2 3; do
        xdo windowfocus --sync "\$1" 2> /dev/null
        sleep 0.3
        xdo key ctrl+a
        xdo type --delay 5 "\$2"
        xdo key Return
        for _ in \$(seq 100); do
            xdo search --all --onlyvisible --pid \$app --name '^Extract ' 2> /dev/null | grep -qx "\$1" || return 0
            sleep 0.1
        done
    done
}

start=\$(now)
request "$archive" "@as []" | grep -q true || fail "the agent did not answer true"
first=\$(panel '^Extract .*Q3 & Q4 #1\.zip') || fail "no destination panel for the first hand-off: \$(cat "$work/app.err")"
cold=\$(echo "\$(now) - \$start" | bc)
# The run's windows name the application's desktop entry and carry its icon.
if command -v xprop > /dev/null; then
    xprop -id \$first WM_CLASS | grep -q '"com.ostrevan.corvale"\$' || fail "the panel's class names no desktop entry: \$(xprop -id \$first WM_CLASS)"
    xprop -id \$first _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the panel carries no icon"
fi
bus NameHasOwner \$agent | grep -q true || fail "the agent was not started on demand"

start=\$(now)
request "$archive" "['docs', 'top.txt']" | grep -q true || fail "the running agent did not answer true"
for _ in \$(seq 200); do
    [ \$(xdo search --all --onlyvisible --pid \$app --name '^Extract .*Q3 & Q4 #1\.zip' 2> /dev/null | wc -l) -ge 2 ] && break
    sleep 0.05
done
warm=\$(echo "\$(now) - \$start" | bc)
second=\$(xdo search --all --onlyvisible --pid \$app --name '^Extract .*Q3 & Q4 #1\.zip' | grep -v "^\$first\$" | head -1)
[ -n "\$second" ] || fail "the second hand-off did not reach the first process"
echo "agent not running: \$cold s; agent running: \$warm s"
[ -n "$timings" ] && echo "\$cold \$warm" >> "$timings"

kill -0 \$app 2> /dev/null || fail "the first process ended with its runs open"

# The second panel first, then the first one.
answer "\$second" "$work/out second"
for _ in \$(seq 300); do [ -f "$work/out second/top.txt" ] && [ -f "$work/out second/docs/readme.txt" ] && break; sleep 0.1; done
[ -f "$work/out second/docs/readme.txt" ] || fail "the selected items did not land: \$(ls -R "$work/out second")"
kill -0 \$app 2> /dev/null || fail "the application ended with a run still open"
answer "\$first" "$work/out first"
for _ in \$(seq 300); do [ -f "$work/out first/Q3 & Q4 #1/docs/readme.txt" ] && break; sleep 0.1; done
[ -f "$work/out first/Q3 & Q4 #1/top.txt" ] || fail "the whole archive did not land: \$(ls -R "$work/out first")"
cmp -s "$work/src/docs/readme.txt" "$work/out first/Q3 & Q4 #1/docs/readme.txt" || fail "contents differ"
sleep 0.5
kill -0 \$app 2> /dev/null || fail "a user launch ended while its window was showing"

# The whole holiday selected, with the application not running: the bus starts it for the
# agent's Open, and the URL travels whole in the message.
kill \$app; wait \$app 2> /dev/null; app=""
for _ in \$(seq 100); do bus NameHasOwner com.ostrevan.corvale | grep -q false && break; sleep 0.1; done
grep -q '^Exec=".*/bin/corvale" "--gapplication-service"\$' "$work/data/dbus-1/services/com.ostrevan.corvale.service" \
    || fail "application service file: \$(cat "$work/data/dbus-1/services/com.ostrevan.corvale.service")"
items=()
for name in "$work/holiday"/*; do items+=("\$(basename "\$name")"); done
[ \${#items[@]} -eq 5000 ] || fail "the fixture has \${#items[@]} files"
start=\$(now)
busctl --address="\$DBUS_SESSION_BUS_ADDRESS" --timeout=120 call \$agent /com/ostrevan/corvale/agent \
    com.ostrevan.corvale.CorvaleAgentProtocol RequestExtraction sas "$work/holiday.zip" \${#items[@]} "\${items[@]}" \
    | grep -qx 'b true' || fail "the agent did not answer true for 5,000 items"
app=\$(bus GetConnectionUnixProcessID com.ostrevan.corvale 2> /dev/null | sed -n 's/.*uint32 \([0-9]*\).*/\1/p')
[ -n "\$app" ] || fail "the bus did not start the application"
holiday=\$(panel '^Extract .*holiday\.zip') || fail "no destination panel for 5,000 items"
echo "5,000 items, application not running: \$(echo "\$(now) - \$start" | bc) s to the panel"
answer "\$holiday" "$work/out holiday"
for _ in \$(seq 600); do [ \$(ls "$work/out holiday" | wc -l) -ge 5000 ] && break; sleep 0.1; done
[ \$(ls "$work/out holiday" | wc -l) -eq 5000 ] || fail "\$(ls "$work/out holiday" | wc -l) of 5,000 items landed"
for _ in \$(seq 100); do kill -0 \$app 2> /dev/null || break; sleep 0.1; done
kill -0 \$app 2> /dev/null && fail "a process the bus started for a hand-off stayed after its run"
app=""
exit 0
SESSION
chmod +x "$work/session.sh"
"$xvfb" 1280x800 "$work/session.sh" | tee "$work/session.out"
grep -q "^FAIL" "$work/session.out" && exit 1
echo "PASS"
