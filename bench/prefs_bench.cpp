#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "bench_folder.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"

namespace {

// A store the size of a player's real one, so the map and the table are not trivially small.
void Fill(qf::PrefStore& store) {
  for (int i = 0; i < 500; ++i) store.SetInt("progress.level" + std::to_string(i), i);
  store.Save();
}

void BM_PrefsGetExistingInt(benchmark::State& state) {
  BenchFolder folder;
  qf::PrefStore store(folder.file("prefs.db"));
  Fill(store);
  store.SetInt("audio.music_volume", 80);
  store.Save();
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("audio.music_volume"));
}
BENCHMARK(BM_PrefsGetExistingInt);

void BM_PrefsCommitFrameOf10Keys(benchmark::State& state) {
  BenchFolder folder;
  qf::PrefStore store(folder.file("prefs.db"));
  Fill(store);
  std::vector<std::string> keys;
  for (int i = 0; i < 10; ++i) keys.push_back("frame.key" + std::to_string(i));
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (const std::string& key : keys) store.SetInt(key, value);
    store.CommitFrame();
  }
}
BENCHMARK(BM_PrefsCommitFrameOf10Keys);

// Opening a store of 10,000 rows of which one does not fit its kind: the check of the file,
// every row read, the bad one reported and left as it is.
void BM_PrefsOpen10000RowsWithOneBadRow(benchmark::State& state) {
  BenchFolder folder;
  const std::string path = folder.file("prefs.db");
  {
    qf::PrefStore store(path);
    for (int i = 0; i < 10000; ++i) store.SetInt("progress.key" + std::to_string(i), i);
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "UPDATE prefs SET value = 'text' WHERE key = 'progress.key5000'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  qf::Log::SetEcho(false);
  for (auto _ : state) {
    qf::PrefStore store(path);
    benchmark::DoNotOptimize(store.GetInt("progress.key9999"));
    if (store.HasKey("progress.key5000") || !store.HasKey("progress.key4999")) state.SkipWithError("rows read wrongly");
    qf::Log::Clear();
  }
}
BENCHMARK(BM_PrefsOpen10000RowsWithOneBadRow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace
