#!/usr/bin/env bash
# What `cmake --install` leaves: the bundle, and links to its programs, the application's
# desktop entry and icon that resolve; each entry's Exec program found on the installed PATH;
# the application's entry taking corvale: URLs as its one argument; the preview's entry only in
# the bundle's data folder, which every session puts last in XDG_DATA_DIRS, so that an archive
# manager elsewhere stays GLib's default and the preview is offered for every archive type.
#   InstallLayout.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cmake --install "$build" --prefix "$prefix" > /dev/null
for link in "$prefix"/bin/corvale "$prefix"/bin/corvale-preview "$prefix"/bin/corvale-cli \
            "$prefix"/share/applications/com.ostrevan.corvale.desktop \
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
for entry in "$prefix"/share/applications/*.desktop "$prefix"/lib/corvale/share/applications/*.desktop; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -1)
    PATH="$prefix/bin" command -v "$program" > /dev/null || fail "$entry: $program is not on the installed PATH"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -e "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry: no icon $icon"
done

# The preview's entry is not beside the others, where update-desktop-database would list it with
# every archive manager in the order of their names; it is in the bundle's data folder, with the
# cache of its types that GLib reads there.
data="$prefix/lib/corvale/share"
[ ! -e "$prefix/share/applications/com.ostrevan.corvale.preview.desktop" ] || fail "the preview's entry is in the shared applications folder"
preview="$data/applications/com.ostrevan.corvale.preview.desktop"
[ -f "$preview" ] || fail "no preview entry in the bundle's data folder"
cache="$data/applications/mimeinfo.cache"
[ "$(head -n 1 "$cache")" = "[MIME Cache]" ] || fail "the bundle's mimeinfo.cache has no [MIME Cache] group"
for type in $(sed -n 's/^MimeType=//p' "$preview" | tr ';' ' '); do
    grep -qx "$type=com.ostrevan.corvale.preview.desktop;" "$cache" || fail "mimeinfo.cache does not list the preview for $type"
done
[ "$(grep -c '=' "$cache")" = "$(( $(sed -n 's/^MimeType=//p' "$preview" | tr ';' '\n' | grep -c .) + 1 ))" ] \
    || fail "mimeinfo.cache lists other types than the entries': $(cat "$cache")"

# The session fragments that put the folder last, under this prefix: shell (login shells and X
# sessions) and systemd's environment.d.
profile="$prefix/etc/profile.d/corvale.sh"
for fragment in "$profile" "$prefix/etc/X11/Xsession.d/70corvale" "$prefix/lib/environment.d/990-corvale.conf"; do
    grep -q ":$data\"*$" "$fragment" || fail "$fragment does not append $data"
done
cmp -s "$profile" "$prefix/etc/X11/Xsession.d/70corvale" || fail "the login shell and the X session get different fragments"
# What a session's XDG_DATA_DIRS becomes: "-" for unset. Sourced as Xsession does (set -e),
# twice, as a login shell inside an X session would.
dirs_after() {
    if [ "$1" = - ]; then
        env -u XDG_DATA_DIRS sh -ec ". '$profile'; . '$profile'; echo \"\${XDG_DATA_DIRS-unset}\""
    else
        XDG_DATA_DIRS=$1 sh -ec ". '$profile'; . '$profile'; echo \"\${XDG_DATA_DIRS-unset}\""
    fi
}
while IFS='|' read -r before after; do
    got=$(dirs_after "$before") || fail "the fragment fails under set -e for XDG_DATA_DIRS=$before"
    [ "$got" = "$after" ] || fail "XDG_DATA_DIRS=$before became $got, not $after"
done <<CASES
-|/usr/local/share:/usr/share:$data
|/usr/local/share:/usr/share:$data
/usr/share/gnome:/usr/local/share/:/usr/share/|/usr/share/gnome:/usr/local/share/:/usr/share/:$data
/opt/a:$data:/usr/share|/opt/a:$data:/usr/share
$data|$data
CASES
# Removed but not purged, the fragments stay and add nothing.
mv "$data/applications" "$data/applications.away"
got=$(dirs_after /usr/share) || fail "the fragment fails under set -e once the bundle is gone"
mv "$data/applications.away" "$data/applications"
[ "$got" = /usr/share ] || fail "without the bundle the fragment still made XDG_DATA_DIRS $got"
# systemd's user manager reads environment.d through its generator, which also honours the
# user's folder: the fragment there, with nothing else of the user's, must expand the same way.
generator=/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator
if [ -x "$generator" ]; then
    mkdir -p "$prefix/home/.config/environment.d"
    cp "$prefix/lib/environment.d/990-corvale.conf" "$prefix/home/.config/environment.d/"
    got=$(env -i HOME="$prefix/home" "$generator" | sed -n 's/^XDG_DATA_DIRS=//p')
    [[ "$got" == *:/usr/share:"$data" || "$got" == *:/usr/share/:"$data" ]] || fail "systemd's generator made XDG_DATA_DIRS \"$got\""
fi

# What GLib makes of it: an archive manager in an earlier folder stays the default for its
# types, although its name sorts after ours; the preview is still offered for them, and is the
# default for a type nothing else takes, and for every type where no archive manager is.
if command -v gio > /dev/null; then
    system="$prefix/system"
    mkdir -p "$system/applications" "$prefix/empty"
    cat > "$system/applications/org.example.Archiver.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Archiver
Exec=true %F
MimeType=application/zip;application/x-7z-compressed;
ENTRY
    printf '[MIME Cache]\napplication/x-7z-compressed=org.example.Archiver.desktop;\napplication/zip=org.example.Archiver.desktop;\n' \
        > "$system/applications/mimeinfo.cache"
    session() { # XDG_DATA_DIRS before the fragment, then gio's arguments
        local dirs=$1
        shift
        env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$prefix/empty" XDG_DATA_HOME="$prefix/empty" XDG_CONFIG_HOME="$prefix/empty" \
            XDG_CONFIG_DIRS="$prefix/empty" XDG_DATA_DIRS="$dirs" sh -c ". '$profile'; exec gio \"\$@\"" gio "$@" 2>&1
    }
    default_of() {
        local out
        out=$(session "$1" mime "$2")
        sed -n '1s/.*: //p' <<< "$out"
    }
    while IFS='|' read -r dirs type expected; do
        got=$(default_of "$dirs" "$type")
        [ "$got" = "$expected" ] || fail "with $dirs first, the default for $type is \"$got\", not $expected"
    done <<CASES
$system|application/zip|org.example.Archiver.desktop
$system|application/x-7z-compressed|org.example.Archiver.desktop
$system|application/x-cpio|com.ostrevan.corvale.preview.desktop
$prefix/empty|application/x-7z-compressed|com.ostrevan.corvale.preview.desktop
CASES
    offered=$(session "$system" mime application/x-7z-compressed)
    grep -qx "$(printf '\t')com.ostrevan.corvale.preview.desktop" <<< "$offered" || fail "the preview is not offered for 7z beside the archive manager: $offered"
fi
echo PASS
