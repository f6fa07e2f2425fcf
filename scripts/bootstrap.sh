#!/usr/bin/env bash
# Installs whatever the build, the tests and the programs need and is missing (Debian 12),
# then configures and builds into BUILD_DIR (default: build).
#   scripts/bootstrap.sh [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  libarchive-dev zlib1g-dev
  libisal-dev liblzma-dev libzstd-dev    # the fast decoders in front of libarchive
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n    # lupdate/lrelease, their CMake commands, Qt's own catalogues
  libxcb1-dev                         # answering drop targets that Qt's X11 drag leaves unanswered
  xdg-utils                           # xdg-open: the desktop's application for an opened member
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip 7zip libarchive-tools
  cpio xorriso xz-utils zstd bzip2 python3    # other tools' archives that extraction is compared on
  fonts-dejavu-core adwaita-icon-theme
  dbus-daemon xvfb xauth xdotool bc time openssl
  clang libclang-rt-14-dev llvm
  dpkg-dev file desktop-file-utils lintian    # making the Debian package and checking it
  x11-utils                           # xprop: what the windows tell the desktop
  libglib2.0-bin                      # gio: which application a desktop opens a type with
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    # A minimal Debian, or one installed with a root password, has no sudo: say what root
    # must run instead of failing with "sudo: command not found".
    if ! command -v sudo >/dev/null 2>&1; then
      {
        echo "These packages are missing: ${missing[*]}"
        echo "Installing them needs root, and sudo is not installed. Run this as root, then try again:"
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
      } >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
