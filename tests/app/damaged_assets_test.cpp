// The real program on a copy of the shipped assets with one file damaged: a number beyond a
// double (1e400) or nesting 20,000 deep. Whichever file it is and however it is read (the boot,
// the loading screen's background load, the ad sandbox's profile), the game says which file and
// goes on, or refuses to start; it never aborts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "support/test_support.h"

namespace qf::test {
namespace {

struct GameRun {
  bool exited = false;  // false: killed by a signal (an abort, a stack overflow)
  int status = -1;
  std::string output;
};

GameRun RunGame(const std::string& arguments) {
  GameRun run;
  FILE* pipe = popen((GameBinary() + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

// The damage goes in front of the file's first entry, so the rest of the file is as shipped.
std::string Damaged(std::string text, const std::string& value) {
  const auto open = text.find_first_of("{[");
  if (open == std::string::npos) return value;
  text.insert(open + 1, (text[open] == '{' ? "\"damage\": " : "") + value + ", ");
  return text;
}

// The menus to the first level: the loading screen loads the gameplay scene in the background.
constexpr const char* kToTheLevel = R"(wait 4
click Canvas/MainMenuPanel/Content/PlayButton
wait 1
click Canvas/VehicleSelectionPanel/PlayButton
wait 1
click Canvas/LevelSelectionPanel/Levels/Level1
wait 6
)";

struct Case {
  const char* name;
  const char* file;    // under assets/
  std::string script;  // empty: the run refuses to start
};

struct Value {
  const char* name;
  std::string text;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Value& v, std::ostream* os) { *os << v.name; }

class DamagedAssetTest : public ::testing::TestWithParam<std::tuple<Case, Value>> {};

TEST_P(DamagedAssetTest, TheGameNamesTheFileAndNeverAborts) {
  const auto& [c, value] = GetParam();
  TempDir dir;
  std::filesystem::copy(SourceDir() + "/assets", dir.file("assets"), std::filesystem::copy_options::recursive);
  const std::string target = dir.file("assets") + "/" + c.file;
  {
    std::ifstream in(target, std::ios::binary);
    const std::string text = Damaged({std::istreambuf_iterator<char>(in), {}}, value.text);
    std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
  }
  std::ofstream(dir.file("run.qfs")) << c.script << "expect logged " << c.file << "\n";

  std::string arguments = "--assets " + dir.file("assets") + " --data-dir " + dir.file("data") + " --local-config";
  if (std::string(c.file).rfind("config/ads-sandbox", 0) == 0) arguments += " --ads-sandbox " + target;
  // A run that should not start is still given an end, in case it does.
  arguments += c.script.empty() ? " --frames 60" : " --script " + dir.file("run.qfs");
  const GameRun run = RunGame(arguments);

  ASSERT_TRUE(run.exited) << run.output;
  EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
  if (c.script.empty()) EXPECT_EQ(run.status, 1) << run.output;
  else EXPECT_EQ(run.status, 0) << run.output;  // every line of the script, the log's error included
}

const Case kCases[] = {
    {"BuildList", "scenes/build.json", ""},
    {"AdSandboxProfile", "config/ads-sandbox.json", ""},
    {"BootResource", "resources/AdController.json", "wait 4\nexpect scene == \"Boot\"\n"},
    {"MenuScene", "scenes/MainMenu.json", "wait 4\nexpect scene == \"Boot\"\n"},
    {"GameplayScene", "scenes/Gameplay.json", std::string(kToTheLevel) + "expect scene == \"MainMenu\"\n"},
    {"FighterAnimator", "animators/fighter.json", std::string(kToTheLevel) + "expect scene == \"MainMenu\"\n"},
};

const Value kValues[] = {{"NumberBeyondDouble", "1e400"},
                         {"NestedTooDeep", std::string(20000, '[') + std::string(20000, ']')}};

INSTANTIATE_TEST_SUITE_P(Files, DamagedAssetTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kValues)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace qf::test
