#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite (unit tests and driver scenarios).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
cd "${QF_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)"
