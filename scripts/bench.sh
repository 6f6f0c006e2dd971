#!/usr/bin/env bash
# Builds and runs the benchmarks. Arguments go to Google Benchmark (e.g. --benchmark_filter=Prefs).
# With --table, runs the figures that have a floor QF_BENCH_RUNS times (default 5) and prints
# each as min / median / max beside its floor from the same runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
bench="${QF_BUILD_DIR:-build}/bench/qf_bench"
if [[ "${1:-}" != --table ]]; then exec "$bench" "$@"; fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bench" --benchmark_filter='PlainVirtual|FrameUpdate10k|ScheduleAndFire/0|ComponentInvoke|RawHeap|RoutineResume|RawCoroutine|GameplayFrame/|BotLevel|BootToAdController|SpawnTrue|FirstDriverAnswer|EmptyMain' \
  --benchmark_repetitions="${QF_BENCH_RUNS:-5}" --benchmark_report_aggregates_only=false \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 scripts/bench_table.py "$out"
