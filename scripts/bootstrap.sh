#!/usr/bin/env bash
# Installs whatever the build, the tests and the programs need and is missing (Debian 12),
# then configures and builds into BUILD_DIR (default: build).
#   scripts/bootstrap.sh [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  libarchive-dev zlib1g-dev
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip 7zip libarchive-tools
  fonts-dejavu-core adwaita-icon-theme
  dbus-daemon xvfb xauth xdotool bc time openssl
  clang libclang-rt-14-dev llvm
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
