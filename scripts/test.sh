#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite (unit tests and driver scenarios).
# The suite needs no network: where a user namespace can be made, ctest runs in one with only
# loopback (unshare -rn), so a test that tried to reach the outside fails instead of passing
# because some host happened not to answer. Set-up and build come first, outside it: they may
# need the network for packages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
(
  cd "${QF_BUILD_DIR:-build}"
  ctest=(ctest --output-on-failure -j"$(nproc)")
  if command -v ip >/dev/null && unshare -rn ip link set lo up 2>/dev/null; then
    echo "test.sh: the suite runs without network (unshare -rn, loopback only)"
    exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "${ctest[@]}"
  fi
  echo "test.sh: no user namespace here (unshare -rn); the suite runs with the host's network"
  exec "${ctest[@]}"
)
# A short smoke run of each fuzz target (3 s each), when clang is there to build them.
if command -v clang++ >/dev/null; then scripts/fuzz.sh 3; fi
