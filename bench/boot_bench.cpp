// The boot of the game with its shipped ad configuration, as a player's launch costs it: the
// whole process, from spawn to exit, headless, through the creation of the dispatcher's object
// ("AdController", 2.5 s of game time after the start) and half a second more.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"

extern char** environ;

namespace {

// Runs the game to the end of `script`; its exit status, or -1 when it did not run or exit.
int RunGame(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int exitCode = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  return exitCode;
}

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
