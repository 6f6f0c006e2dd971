#!/usr/bin/env bash
# Builds and runs the benchmarks. Arguments go to Google Benchmark (e.g. --benchmark_filter=Prefs).
# With --table, runs the figures that have a floor QF_BENCH_RUNS times (default 5) and prints
# each as min / median / max beside its floor from the same runs; the window's rows run at
# 1920x1080 under Xvfb with llvmpipe at four rasteriser threads (skipped without xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
bench="${QF_BUILD_DIR:-build}/bench/qf_bench"
if [[ "${1:-}" != --table ]]; then exec "$bench" "$@"; fi
out=$(mktemp)
window=$(mktemp)
trap 'rm -f "$out" "$window"' EXIT
"$bench" --benchmark_filter='PlainVirtual|FrameUpdate10k|ScheduleAndFire/0|ComponentInvoke|RawHeap|RoutineResume|RawCoroutine|GameplayFrame/|BotLevel|BootToAdController|SpawnTrue|FirstDriverAnswer|EmptyMain' \
  --benchmark_repetitions="${QF_BENCH_RUNS:-5}" --benchmark_report_aggregates_only=false \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
echo '{"benchmarks": []}' > "$window"
if command -v xvfb-run > /dev/null; then
  LP_NUM_THREADS=4 xvfb-run -a -s '-screen 0 1920x1080x24' "$bench" --benchmark_filter='WindowGameplayFrame|WindowClearSwap' \
    --benchmark_repetitions="${QF_BENCH_RUNS:-5}" --benchmark_report_aggregates_only=false \
    --benchmark_format=json --benchmark_out="$window" --benchmark_out_format=json >/dev/null
fi
python3 scripts/bench_table.py "$out" "$window"
