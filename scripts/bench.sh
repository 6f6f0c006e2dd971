#!/usr/bin/env bash
# Builds and runs the benchmarks. Arguments go to Google Benchmark (e.g. --benchmark_filter=Prefs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
exec "${QF_BUILD_DIR:-build}/bench/qf_bench" "$@"
