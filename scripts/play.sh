#!/usr/bin/env bash
# Sets everything up and runs the game. Arguments are passed to the game (quorbek --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec "${QF_BUILD_DIR:-build}/quorbek" "$@"
