#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or $QF_FUZZ_BUILD_DIR) and
# runs each for SECONDS (default 60), seeded from the shipped assets and the scenario scripts.
# Prints each target's executions and coverage; exits 1 when a target found something (the
# input is left in build-fuzz/findings/: make it a regression input under tests/fuzz/NAME/).
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${QF_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_FUZZ=ON >/dev/null
cmake --build "$build" >/dev/null

seed() {  # seed NAME FILE...: copies files into the target's corpus
  local corpus=$build/corpus/$1
  shift
  mkdir -p "$corpus"
  cp "$@" "$corpus/"
}
seed ad_document assets/config/*.json
seed ads_check assets/config/*.json
seed scene_file assets/scenes/*.json assets/resources/*.json
seed animator_file assets/animators/*.json assets/timelines/*.json
mkdir -p "$build/corpus/driver_line"
grep -hv '^#' tests/scenarios/*.qfs | grep . | awk -v dir="$build/corpus/driver_line" '{ print > (dir "/line" NR) }'
if [ ! -s "$build/corpus/prefs_file/prefs.db" ]; then  # a store as the game leaves it
  rm -rf "$build/prefs-seed"
  "$build/quorbek" --headless --frames 30 --data-dir "$build/prefs-seed" --local-config >/dev/null 2>&1 || true
  seed prefs_file "$build/prefs-seed/prefs.db"
fi

mkdir -p "$build/findings"
found=0
for name in ad_document scene_file animator_file driver_line ads_check prefs_file; do
  log=$build/findings/$name.log
  status=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -dict="fuzz/$name.dict" \
    -artifact_prefix="$build/findings/$name-" -print_final_stats=1 "$build/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(awk '/^stat::number_of_executed_units/ {print $2}' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  echo "fuzz $name: ${runs:-?} executions in ${seconds} s, coverage ${cov:-?} edges, ${features:-?} features$([ $status -ne 0 ] && echo ", FOUND a fault (see $log)")"
  [ $status -ne 0 ] && found=1
done
exit $found
