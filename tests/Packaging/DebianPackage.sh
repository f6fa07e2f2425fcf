#!/usr/bin/env bash
# Makes the Debian package of a build with cpack and checks what it would put on a system:
# only the bundle's folder and the links into it, owned by root; links that resolve inside the
# package; programs stripped and free of build-tree paths that still run through /usr/bin;
# desktop entries that validate; Depends worked out from the libraries plus the tool engine.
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
# libarchive-tools and libqt6svg6 are ours; the others only dpkg-shlibdeps puts there.
for package in libarchive-tools libqt6svg6 libarchive13 libc6 libqt6core6 libqt6widgets6; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package: $depends"
done
[[ "$(field Recommends)" == *7zip* ]] || fail "Recommends lacks 7zip: $(field Recommends)"

dpkg-deb -c "$deb" > "$work/contents.txt"
while read -r mode owner _ _ _ path rest; do
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
    case "$path" in
        ./usr/ | ./usr/bin/ | ./usr/lib/ | ./usr/share/ | ./usr/lib/corvale/* | ./usr/share/applications/* | ./usr/share/icons/*) ;;
        ./usr/bin/*) [ "${mode:0:1}" = l ] || fail "$path is not a link" ;;
        *) fail "$path is outside the bundle's folder and its links" ;;
    esac
done < "$work/contents.txt"

root="$work/root"
dpkg-deb -x "$deb" "$root"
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
grep -q '^MimeType=application/zip;' "$apps/com.ostrevan.corvale.preview.desktop" || fail "the preview takes no archives"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/com.ostrevan.corvale.svg" ] || fail "no icon in hicolor"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$apps"/*.desktop || fail "desktop entries do not validate"
fi
echo PASS
