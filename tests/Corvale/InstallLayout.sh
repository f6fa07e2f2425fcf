#!/usr/bin/env bash
# What `cmake --install` leaves: the bundle, and links to its programs, desktop entries and
# icon that resolve; each entry's Exec program found on the installed PATH; the application's
# entry taking corvale: URLs as its one argument.
#   InstallLayout.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake --install "$build" --prefix "$prefix" > /dev/null
for link in "$prefix"/bin/corvale "$prefix"/bin/corvale-preview "$prefix"/bin/corvale-cli \
            "$prefix"/share/applications/com.ostrevan.corvale.desktop "$prefix"/share/applications/com.ostrevan.corvale.preview.desktop \
            "$prefix"/share/icons/hicolor/scalable/apps/com.ostrevan.corvale.svg; do
    [ -L "$link" ] && [ -e "$link" ] || fail "$link is missing or dangling"
done
[ -x "$prefix/lib/corvale/libexec/corvale/corvale-agent" ] || fail "no agent in the bundle"
[ -f "$prefix/lib/corvale/share/corvale/com.ostrevan.corvale.agent.plist" ] || fail "no job description"
[ -f "$prefix/lib/corvale/share/corvale/Info.json" ] || fail "no information file"
grep -qx "Exec=$prefix/lib/corvale/libexec/corvale/corvale-agent" "$prefix/share/dbus-1/services/R4XN2PQ8LD.com.ostrevan.corvale.agent.service" \
    || fail "the agent's service file does not name the installed agent"
for page in corvale corvale-preview corvale-cli; do
    [ -f "$prefix/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
done
app="$prefix/share/applications/com.ostrevan.corvale.desktop"
grep -qx 'MimeType=x-scheme-handler/corvale;' "$app" || fail "the application does not take corvale: URLs"
grep -qx 'Exec=corvale %u' "$app" || fail "the application's Exec line"
grep -qx 'DBusActivatable=true' "$app" || fail "the application is not D-Bus activatable"
[ -f "$prefix/lib/corvale/share/corvale/com.ostrevan.corvale.service" ] || fail "no application service description in the bundle"
service="$prefix/share/dbus-1/services/com.ostrevan.corvale.service"
grep -qx 'Name=com.ostrevan.corvale' "$service" || fail "the installed application service: $(cat "$service")"
grep -qx "Exec=$prefix/lib/corvale/bin/corvale --gapplication-service" "$service" || fail "the installed service's Exec: $(cat "$service")"
for entry in "$prefix"/share/applications/*.desktop; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -1)
    PATH="$prefix/bin" command -v "$program" > /dev/null || fail "$entry: $program is not on the installed PATH"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -e "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry: no icon $icon"
done
echo PASS
