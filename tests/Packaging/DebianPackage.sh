#!/usr/bin/env bash
# Makes the Debian package of a build with cpack and checks what it would put on a system:
# only the bundle's folder, the links into it, the agent's system service file, the manual
# pages, the documentation and the session fragments that put the bundle's data folder last,
# owned by root; no archive type claimed in /usr/share/applications; links that resolve inside the package; programs
# stripped and free of build-tree paths that still run through /usr/bin; desktop entries that
# validate; Depends worked out from the libraries plus what is started by name; an
# Installed-Size that counts the files; no lintian error; no package of another version.
#   DebianPackage.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file readelf; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool missing (scripts/bootstrap.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/corvale_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = corvale ] || fail "Package: $(field Package)"
depends=$(field Depends)
# libqt6svg6, the session bus and xdg-utils are ours; the others only dpkg-shlibdeps puts there.
for package in libqt6svg6 "default-dbus-session-bus | dbus-session-bus" xdg-utils libarchive13 libc6 libqt6core6 libqt6widgets6; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done
[[ ", $depends," != *libarchive-tools* ]] || fail "the programs start no bsdtar, yet Depends names it: $depends"
[[ "$(field Recommends)" == *7zip* ]] || fail "Recommends lacks 7zip: $(field Recommends)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer without an address: $(field Maintainer)"

dpkg-deb -c "$deb" > "$work/contents.txt"
while read -r mode owner _ _ _ path rest; do
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
    case "$path" in
        ./ | ./usr/ | ./usr/bin/ | ./usr/lib/ | ./usr/share/ | ./usr/lib/corvale/* | ./usr/share/applications/* | ./usr/share/icons/*) ;;
        ./usr/share/dbus-1/ | ./usr/share/dbus-1/services/ | ./usr/share/dbus-1/services/R4XN2PQ8LD.com.ostrevan.corvale.agent.service | ./usr/share/dbus-1/services/com.ostrevan.corvale.service) ;;
        ./usr/share/man/ | ./usr/share/man/man1/ | ./usr/share/man/man1/corvale*.1.gz) ;;
        ./usr/share/doc/ | ./usr/share/doc/corvale/ | ./usr/share/doc/corvale/copyright | ./usr/share/doc/corvale/changelog.gz) ;;
        ./etc/ | ./etc/profile.d/ | ./etc/profile.d/corvale.sh | ./etc/X11/ | ./etc/X11/Xsession.d/ | ./etc/X11/Xsession.d/70corvale) ;;
        ./usr/lib/environment.d/ | ./usr/lib/environment.d/990-corvale.conf) ;;
        ./usr/bin/*) [ "${mode:0:1}" = l ] || fail "$path is not a link" ;;
        *) fail "$path is outside the bundle's folder and its links" ;;
    esac
done < "$work/contents.txt"

root="$work/root"
dpkg-deb -x "$deb" "$root"
# What apt shows before installing, in KiB: the files, not the files and the package together.
files=$(find "$root" -mindepth 1 \( -type f -printf '%s\n' \) -o \( -printf '1024\n' \) | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
[ "$(field Installed-Size)" = "$files" ] || fail "Installed-Size $(field Installed-Size) KiB, the files take $files KiB"
for page in corvale corvale-preview corvale-cli; do
    manual="$root/usr/share/man/man1/$page.1.gz"
    [ -f "$manual" ] || fail "no manual page for $page"
    zcat "$manual" | grep -q "^\.TH .* \"corvale $version\"" || fail "$page.1 does not name version $version"
done
zcat "$root/usr/share/doc/corvale/changelog.gz" | head -1 | grep -qx "corvale ($version) stable; urgency=medium" || fail "the changelog's first line"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/usr/share/doc/corvale/copyright" || fail "copyright not machine-readable"
# The bus starts the installed agent for the preview's first Extract, before the application ever ran.
agent_service="$root/usr/share/dbus-1/services/R4XN2PQ8LD.com.ostrevan.corvale.agent.service"
grep -qx 'Name=R4XN2PQ8LD.com.ostrevan.corvale.agent' "$agent_service" || fail "agent service: $(cat "$agent_service")"
grep -qx 'Exec=/usr/lib/corvale/libexec/corvale/corvale-agent' "$agent_service" || fail "agent service: $(cat "$agent_service")"
for program in corvale corvale-preview corvale-cli; do
    [ "$(readlink "$root/usr/bin/$program")" = "../lib/corvale/bin/$program" ] || fail "/usr/bin/$program -> $(readlink "$root/usr/bin/$program")"
done
# Every link stays inside the package: none may depend on what the build machine had.
while read -r link; do
    target=$(readlink -f "$link")
    [[ "$target" == "$root"/* && -e "$target" ]] || fail "${link#"$root"} -> $(readlink "$link") does not resolve in the package"
done < <(find "$root" -type l)
# What the programs look for beside themselves: the host its plug-in, the agent the bundle
# information file three folders up.
bundle="$root/usr/lib/corvale"
[ -f "$bundle/lib/plugins/libCorvalePreview.so" ] || fail "no preview plug-in at bin/../lib/plugins"
[ -f "$bundle/libexec/corvale/../../share/corvale/Info.json" ] || fail "no bundle information file for the agent"
while read -r program; do
    file -b "$program" | grep -q '^ELF' || continue
    ! readelf -d "$program" | grep -Eq 'RPATH|RUNPATH' || fail "${program#"$root"} has a run path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
    ! readelf -S "$program" | grep -q '\.debug_info' || fail "${program#"$root"} is not stripped"
done < <(find "$bundle" -type f)

# Through the link, as a user starts them: the same listing as the build's own program.
sample="$build/sample/Sample.zip"
"$root/usr/bin/corvale-cli" tree "$sample" > "$work/installed.txt" || fail "installed corvale-cli tree failed"
"$build/Corvale.app/bin/corvale-cli" tree "$sample" > "$work/built.txt"
cmp -s "$work/installed.txt" "$work/built.txt" || fail "installed corvale-cli lists the sample differently"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/corvale-preview" "$sample" > "$work/preview.txt" 2> /dev/null \
    || fail "installed corvale-preview failed to list the sample without a display"
cmp -s "$work/preview.txt" "$work/built.txt" || fail "installed corvale-preview lists the sample differently"

apps="$root/usr/share/applications"
grep -qx 'MimeType=x-scheme-handler/corvale;' "$apps/com.ostrevan.corvale.desktop" || fail "the application does not take corvale: URLs"
# Nothing of ours in the system's applications folder claims an archive type: there the
# preview would be listed with the archive managers in the order of the names and could become
# the default. Its entry is in the bundle's data folder, which the session fragments (kept as
# configuration files) put after every other one.
! grep -h '^MimeType=' "$apps"/*.desktop | grep -v -x 'MimeType=x-scheme-handler/corvale;' || fail "an entry in /usr/share/applications takes archives"
data="$bundle/share/applications"
grep -q '^MimeType=application/zip;' "$data/com.ostrevan.corvale.preview.desktop" || fail "the preview takes no archives"
grep -qx 'application/zip=com.ostrevan.corvale.preview.desktop;' "$data/mimeinfo.cache" || fail "the bundle's mimeinfo.cache does not list the preview"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = "$(printf '/etc/profile.d/corvale.sh\n/etc/X11/Xsession.d/70corvale')" ] \
    || fail "conffiles: $(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)"
for fragment in etc/profile.d/corvale.sh etc/X11/Xsession.d/70corvale usr/lib/environment.d/990-corvale.conf; do
    grep -q ':/usr/lib/corvale/share"*$' "$root/$fragment" || fail "/$fragment does not append /usr/lib/corvale/share"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/com.ostrevan.corvale.svg" ] || fail "no icon in hicolor"
for entry in "$apps"/*.desktop "$data"/*.desktop; do
    grep -qx "StartupWMClass=$(basename "$entry" .desktop)" "$entry" || fail "$(basename "$entry"): StartupWMClass does not name the entry"
done
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$apps"/*.desktop "$data"/*.desktop || fail "desktop entries do not validate"
fi
# The programs say the version the package carries, and the package carries no other.
for program in corvale corvale-preview corvale-cli; do
    [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] || fail "$program --version: $("$root/usr/bin/$program" --version)"
done
if cpack --config "$build/CPackConfig.cmake" -D CPACK_PACKAGE_VERSION=9.8.7 -B "$work/other" > "$work/other.log" 2>&1 || ls "$work/other"/*.deb > /dev/null 2>&1; then
    fail "cpack made a package of version 9.8.7 from programs of version $version"
fi
grep -q -- "-DCORVALE_VERSION=9.8.7" "$work/other.log" || fail "the refusal does not say how to set the version: $(cat "$work/other.log")"

if command -v lintian > /dev/null; then
    # lintian leaves a temporary file of its own (mldbm-elf-*) behind: in our scratch folder, not in /tmp.
    TMPDIR="$work" lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || true
    ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian errors: $(grep '^E: ' "$work/lintian.txt")"
fi
echo PASS
