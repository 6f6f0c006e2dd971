#!/usr/bin/env bash
# Configures and builds the game, its tests and benchmarks into build/ (or $QF_BUILD_DIR).
# Extra arguments go to CMake's configure step, e.g. -DQF_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QF_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -- -j"$(nproc)"
