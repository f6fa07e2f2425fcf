#!/usr/bin/env bash
# Starts the real corvale of the bundle in a real X server as an Italian session starts it
# (LANGUAGE=it, LANG=it_IT.UTF-8) and as an English one, with a hand-off: the destination
# panel's title must be in the session's language, which the program found in its own bundle.
#   ItalianLaunchSmoke.sh BUNDLE_DIR
set -euo pipefail
xvfb="$(cd "$(dirname "$0")/../support" && pwd)/with-xvfb.sh"
bundle=$1
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool missing (scripts/bootstrap.sh installs it)"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A session of its own: settings, service files and runtime folder in the work folder, and a
# bus address that names no bus, so that no session bus of the user's is claimed or started.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_DATA_DIRS="$work/none" XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
unset QT_QPA_PLATFORM LC_ALL LC_MESSAGES LANGUAGE LANG
for _ in \$(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
# title LANGUAGE LANG: waits for the panel of a run of sparito.zip titled so.
expect_title() {
    env \${2:+LANGUAGE=\$2} \${3:+LANG=\$3} "$bundle/bin/corvale" "corvale://extract?archive=$work/sparito.zip" > "$work/app.out" 2> "$work/app.err" &
    local pid=\$! window=""
    for _ in \$(seq 600); do
        window=\$(xdotool search --name "sparito.zip" 2> /dev/null | head -1) && [ -n "\$window" ] && break
        sleep 0.1
    done
    local title=""
    [ -n "\$window" ] && title=\$(xdotool getwindowname "\$window")
    kill \$pid 2> /dev/null; wait \$pid 2> /dev/null
    [ "\$title" = "\$1" ] || { echo "with LANGUAGE=\$2 LANG=\$3 the panel is titled '\$title', not '\$1'"; cat "$work/app.err"; exit 1; }
}
expect_title "Estrai “sparito.zip”" it it_IT.UTF-8
expect_title "Estrai “sparito.zip”" "" it_IT.UTF-8
expect_title "Extract “sparito.zip”" "" ""
expect_title "Extract “sparito.zip”" de de_DE.UTF-8
echo PASS
SESSION
chmod +x "$work/session.sh"
"$xvfb" 1280x800 "$work/session.sh"
