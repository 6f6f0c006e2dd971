// The boot of the game with its shipped ad configuration, as a player's launch costs it: the
// whole process, from spawn to exit, headless, through the creation of the dispatcher's object
// ("AdController", 2.5 s of game time after the start) and half a second more; and the first
// answer of a driven session. Beside them, their floors: spawning /bin/true, and an empty main
// linked with the libraries the game loads at start (and one with every library it used to
// link before the window's, sound's, video's and web's were opened at first use).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "game_process.h"

namespace {

void BM_BootToAdControllerLocal(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string script = folder.file("boot.qfs");
  std::ofstream(script) << "wait 3\nexpect get AdController tag == \"UI\"\nquit\n";
  const std::vector<std::string> args = {QF_GAME_BINARY, "--script", script, "--assets", QF_SOURCE_DIR "/assets",
                                         "--data-dir", folder.file("data"), "--fresh-data", "--local-config"};
  for (auto _ : state) {
    if (RunGame(args) != 0) {
      state.SkipWithError("the boot script failed");
      return;
    }
  }
}
BENCHMARK(BM_BootToAdControllerLocal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// From spawn to the driver's answer to its first command, the game's start included.
void BM_FirstDriverAnswer(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::vector<std::string> args = {QF_GAME_BINARY, "--driver", "--assets", QF_SOURCE_DIR "/assets",
                                         "--data-dir", folder.file("data"), "--fresh-data", "--local-config"};
  for (auto _ : state) {
    double seconds = SecondsToFirstAnswer(args, "scene");
    if (seconds < 0) {
      state.SkipWithError("the driven session did not answer");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_FirstDriverAnswer)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

// Floors: an empty main with the game's start libraries, and with all it linked before.
void BM_EmptyMain(benchmark::State& state, const char* binary) {
  for (auto _ : state)
    if (RunGame({binary}) != 0) {
      state.SkipWithError("the empty main failed");
      return;
    }
}
BENCHMARK_CAPTURE(BM_EmptyMain, StartLibraries, QF_EMPTY_MAIN)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EmptyMain, FormerLibraries, QF_EMPTY_MAIN_FORMER)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a whole process: spawning /bin/true and waiting for it.
void BM_SpawnTrue(benchmark::State& state) {
  for (auto _ : state)
    if (RunGame({"/bin/true"}) != 0) {
      state.SkipWithError("/bin/true failed");
      return;
    }
}
BENCHMARK(BM_SpawnTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
