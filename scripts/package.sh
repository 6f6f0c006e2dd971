#!/usr/bin/env bash
# Builds the game as a Debian package with CPack: build/quorbek-fight_VERSION_ARCH.deb (or in
# $QF_BUILD_DIR). Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${QF_BUILD_DIR:-build}
scripts/build.sh -DCMAKE_INSTALL_PREFIX=/usr "$@"
cd "$build"
cpack -G DEB
ls -1 ./*.deb
