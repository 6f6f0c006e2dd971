// Two real game processes on one data folder: the second says so and exits before it touches
// anything; the first plays on and keeps its progress; once it has quit, a new copy starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

// Runs the game binary as a child process with pipes for its input and output, then starts a
// second copy on the same data folder and checks that it is turned away. GameArgs gives both the
// same --data-dir, which is what makes them collide. The first copy has to answer a command before
// the second starts, or it would not be certain which one holds the folder.
extern char** environ;

namespace {

using qf::test::TempDir;

std::vector<std::string> GameArgs(const TempDir& dir) {
  return {qf::test::GameBinary(), "--assets", qf::test::TestAssets(), "--data-dir", dir.file("data"),
          "--local-config", "--scene", "MainMenu"};
}

// A game driven over a pipe, line by line.
class DrivenGame {
 public:
  explicit DrivenGame(std::vector<std::string> args) {
    args.push_back("--driver");
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers refer into args, which must stay unchanged until the spawn call returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // If this process kept the child's writing end open, reading the answers would never reach end
    // of file after the child quits.
    close(out[1]);
    input_ = fdopen(in[1], "w");
    output_ = fdopen(out[0], "r");
  }
  ~DrivenGame() {
    if (input_) fclose(input_);
    if (output_) fclose(output_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // One command and its answer line.
  std::string Send(const std::string& line) {
    fprintf(input_, "%s\n", line.c_str());
    // A stream on a pipe is buffered, so without the flush the command could stay here while fgets
    // waits for its answer.
    fflush(input_);
    char answer[4096] = {};
    return fgets(answer, sizeof answer, output_) ? answer : "";
  }
  // Gives the exit code, or -1 if a signal ended the child. Clearing input_ and pid_ keeps the
  // destructor from closing or waiting twice.
  int Wait() {
    fclose(input_);
    input_ = nullptr;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

qf::test::CommandRun RunScript(const TempDir& dir, std::vector<std::string> args, const std::string& script) {
  std::ofstream(dir.file("second.qfs")) << script;
  std::string command;
  for (const std::string& a : args) command += "'" + a + "' ";
  return qf::test::RunCommand(command + "--script " + dir.file("second.qfs") + " 2>&1");
}

TEST(OneGamePerDataFolderTest, ASecondCopySaysSoAndExitsWithoutTouchingTheProgress) {
  TempDir dir;
  const std::string coins = "prefs get TotalCoins";
  {
    DrivenGame first(GameArgs(dir));
    ASSERT_NE(first.Send("prefs set TotalCoins 5000").find("\"ok\":true"), std::string::npos);
    first.Send("frames 2");

    qf::test::CommandRun second = RunScript(dir, GameArgs(dir), "prefs set TotalCoins 50\nframes 2\n");
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.out.find("another copy of Quorbek Fight is running on " + dir.file("data")), std::string::npos)
        << second.out;

    EXPECT_NE(first.Send(coins).find("\"value\":5000"), std::string::npos);
    first.Send("quit");
    EXPECT_EQ(first.Wait(), 0);
  }
  // The first game has ended by now, so this copy may start. It must read the saved 5000, not the
  // refused copy's 50.
  qf::test::CommandRun later = RunScript(dir, GameArgs(dir), "expect " + coins + " == {\"kind\":\"int\",\"value\":5000}\n");
  EXPECT_EQ(later.status, 0) << later.out;
}

}  // namespace
