#!/usr/bin/env bash
# Soak benchmark: plays N autoplay levels headless (default 1000) in a fresh data folder and
# prints levels a second, the resident memory after the first tenth of the levels, the peak
# and the final one. Memory is read from /proc once a second.
#   scripts/soak.sh [N] [SEED]      (QF_BUILD_DIR picks the build, default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-1000}
seed=${2:-}
game=${QF_BUILD_DIR:-build}/quorbek
[ -x "$game" ] || { echo "soak: $game is not built (scripts/build.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--autoplay --levels "$levels" --data-dir "$work/data" --fresh-data --local-config)
[ -n "$seed" ] && args+=(--seed "$seed")

start=$(date +%s.%N)
"$game" "${args[@]}" >"$work/levels.log" 2>&1 &
pid=$!
early="" final="" peak=0
while kill -0 "$pid" 2>/dev/null; do
  if status=$(cat "/proc/$pid/status" 2>/dev/null); then
    rss=$(awk '/^VmRSS:/ {print $2}' <<<"$status")
    hwm=$(awk '/^VmHWM:/ {print $2}' <<<"$status")
    [ -n "$rss" ] && final=$rss
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    played=$(grep -c '^level ' "$work/levels.log" || true)
    [ -z "$early" ] && [ -n "$rss" ] && [ "$played" -ge $((levels / 10)) ] && early=$rss
  fi
  sleep 1
done
status=0
wait "$pid" || status=$?
end=$(date +%s.%N)

played=$(grep -c '^level ' "$work/levels.log" || true)
given_up=$(grep -c '^level .*: timed out' "$work/levels.log" || true)
echo "$(tail -n 1 "$work/levels.log"); $given_up given up at the time limit"
awk -v n="$played" -v s="$start" -v e="$end" -v early="${early:-0}" -v final="${final:-0}" -v peak="$peak" 'BEGIN {
  printf "soak: %d levels in %.0f s: %.2f levels/s; RSS after a tenth %.1f MB, peak %.1f MB, final %.1f MB\n",
         n, e - s, n / (e - s), early / 1024, peak / 1024, final / 1024 }'
if [ "$status" -ne 0 ] || [ "$played" -lt "$levels" ]; then
  echo "soak: the run stopped after $played of $levels levels (exit status $status)" >&2
  tail -n 5 "$work/levels.log" >&2
  exit 1
fi
