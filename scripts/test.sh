#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite (unit tests and driver scenarios).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
(cd "${QF_BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)")
# A short smoke run of each fuzz target (3 s each), when clang is there to build them.
if command -v clang++ >/dev/null; then scripts/fuzz.sh 3; fi
