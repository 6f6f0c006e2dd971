#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_folder.h"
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

}  // namespace
