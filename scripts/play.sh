#!/usr/bin/env bash
# Sets everything up and runs the game. Arguments are passed to the game (quorbek --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
# With no display and nothing asked for, the autoplay bot plays the levels and tells how it went.
if [[ $# -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  set -- --autoplay --levels 12
fi
exec "${QF_BUILD_DIR:-build}/quorbek" "$@"
