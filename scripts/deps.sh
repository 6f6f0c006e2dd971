#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and be tested. Safe to run again:
# it installs only what is missing, and refreshes the package lists once, only then.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libimgui-dev libstb-dev
  libtweeny-dev libbullet-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  fonts-dejavu-core fonts-wqy-microhei xvfb xauth sox ffmpeg python3-aiosmtpd openssl ccache iproute2
  desktop-file-utils appstream dpkg-dev man-db
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
