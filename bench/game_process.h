#pragma once
// Runs the built game as a process of its own, output discarded, as a player's launch costs it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <string>
#include <vector>

extern char** environ;

// The game's exit status, or -1 when it did not run or exit; `usage` receives what the
// process cost (its peak resident size among it) when given.
inline int RunGame(std::vector<std::string> args, rusage* usage = nullptr) {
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
    rusage ignored{};
    if (wait4(pid, &status, 0, usage ? usage : &ignored) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  return exitCode;
}

// Seconds from the spawn of a driven session (`args` with --driver) until its answer to `line`
// arrives on its stdout; then its stdin closes and it is waited for. Negative when it did not
// run or did not answer.
inline double SecondsToFirstAnswer(std::vector<std::string> args, const std::string& line) {
  int toGame[2], fromGame[2];
  if (pipe2(toGame, O_CLOEXEC) != 0) return -1;
  if (pipe2(fromGame, O_CLOEXEC) != 0) {
    close(toGame[0]);
    close(toGame[1]);
    return -1;
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toGame[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromGame[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(toGame[0]);
  close(fromGame[1]);
  double seconds = -1;
  if (spawned) {
    const std::string command = line + "\n";
    bool sent = write(toGame[1], command.data(), command.size()) == ssize_t(command.size());
    char c = 0;
    while (sent && read(fromGame[0], &c, 1) == 1)
      if (c == '\n') {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        break;
      }
  }
  close(toGame[1]);
  close(fromGame[0]);
  int status = 0;
  if (spawned && (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) seconds = -1;
  return seconds;
}
