#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the panel.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev lld
  qt6-base-dev qt6-serialport-dev qt6-svg-dev
  qt6-httpserver-dev
  qt6-websockets-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth x11-utils xdotool imagemagick openbox
  iproute2 socat time libxcb-damage0-dev
  g++-mingw-w64-x86-64-posix mingw-w64 wine64 googletest
  man-db lintian
  chromium chromium-driver python3-selenium
)

# Node and npm run the independent TSL client library the gateway's tests send
# with. Some images bring a newer Node of their own, with npm inside it: Debian's
# packages are added only where the commands are missing.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
