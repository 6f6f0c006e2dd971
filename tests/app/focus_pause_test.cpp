// The game in the background: the window's focus loss or minimising, as SDL reports them,
// stops a level and tells the ad framework of the platform's pause; the foreground resumes
// both, and the dispatcher's delay after a resume applies.
#include <gtest/gtest.h>

#include <fstream>

#include "support/test_support.h"

namespace {

constexpr const char* kScript = R"(wait 5
expect scene == "MainMenu"
load Gameplay
frames 1
click Canvas/SkipButton
click Canvas/ObjectivePanel/OkButton
expect frames 1 == 302
window focus-lost
expect frames 60 == 302
expect logged the window went to the background: paused
window focus-gained
expect frames 1 == 303
expect logged the window came back: resumed
log
set AdConstants.currentState OnPause
call @AdController ChangeState
expect logged ad not served due to time delay
window minimise
expect frames 30 == 303
window restore
expect frames 1 == 304
)";

TEST(FocusPause, LosingTheWindowPausesALevelAndTheAdFrameworkUntilItComesBack) {
  qf::test::TempDir run;
  std::ofstream(run.file("focus.qfs")) << kScript;
  std::string game = qf::test::GameBinary() + " --window --script " + run.file("focus.qfs") + " --offline" +
                     " --assets " + qf::test::SourceDir() + "/assets --data-dir " + run.file("data") + " --fresh-data";
  std::string command = qf::test::WithDisplay(game);
  if (command.empty()) GTEST_SKIP() << "no display and no xvfb-run";
  auto result = qf::test::RunCommand(command);
  if (result.status != 0 && result.err.find("--window:") != std::string::npos) GTEST_SKIP() << result.err;
  EXPECT_EQ(result.status, 0) << result.out << result.err;
}

}  // namespace
