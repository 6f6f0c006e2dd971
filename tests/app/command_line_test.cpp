// The programs' command lines as a player or a packager meets them: help, version, wrong
// options, the log level of ordinary play, and an error told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "app/options.h"
#include "support/test_support.h"

namespace {

using qf::test::RunCommand;

// Starts the built programs as separate processes and checks exit status, stdout and stderr for
// help, version, wrong options, log levels and missing game data. Count tells a message printed
// once from one repeated. The help test also feeds the printed options back into the parser in
// this process, so the help text and the parser cannot drift apart unnoticed.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
  // in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CommandLine, HelpListsOneOptionALineOnStdoutAndSucceeds) {
  auto run = RunCommand(qf::test::GameBinary() + " --help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Each option line names one option the parser knows, with a value where it takes one.
  std::istringstream lines(run.out);
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    ++options;
    std::istringstream words(line);
    std::string option, value;
    words >> option >> value;
    std::vector<std::string> args = {"quorbek", option};
    // The word after the option counts as a value placeholder when it is all capitals, with x
    // allowed for WxH; "DIR" passes, while a description word such as "Show" does not. The sample
    // must suit the option: a size for WxH, a number for N, any text otherwise.
    if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return std::isupper(c) || c == 'x'; }))
      args.push_back(value == "WxH" ? "640x480" : value == "N" ? "3" : "x");
    // These pointers lead into the strings of args, so args must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::string error;
    // The result is ignored, since an option alone may be refused for other reasons, such as
    // --levels without --autoplay. Only the error text matters: the name must be known and its
    // value accepted as present.
    qf::ParseOptions(int(argv.size()), argv.data(), error);
    EXPECT_EQ(error.find("unknown option"), std::string::npos) << line;
    EXPECT_NE(error.rfind(option + " needs ", 0), 0u) << "the value it takes: " << line;
  }
  // Without a lower bound, a change in the help's indentation would make the loop check nothing
  // and still pass.
  EXPECT_GE(options, 20);
  for (const char* option : {"--offline", "--quiet", "--verbose", "--version", "--window-size WxH", "--data-dir DIR"})
    EXPECT_NE(run.out.find("  " + std::string(option) + " "), std::string::npos) << option;
}

TEST(CommandLine, BothProgramsTellTheProjectVersion) {
  EXPECT_EQ(RunCommand(qf::test::GameBinary() + " --version").out, std::string("quorbek ") + QF_VERSION + "\n");
  EXPECT_EQ(RunCommand(qf::test::AdsToolBinary() + " --version").out, std::string("quorbek-ads ") + QF_VERSION + "\n");
}

TEST(CommandLine, AWrongCommandLineIsAUsageErrorOnStderr) {
  // One line for each kind of mistake: an unknown option, an option without the one it depends on,
  // two that contradict each other, and a malformed value. Status 2 sets these apart from a failed
  // start, which exits with 1.
  for (const char* args : {" --nope", " --levels 3", " --quiet --verbose", " --window-size huge"}) {
    auto run = RunCommand(qf::test::GameBinary() + args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_EQ(run.err.rfind("quorbek: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: quorbek"), std::string::npos) << run.err;
  }
}

// Without a display the game warns once that it runs headless and logs its start as
// information, which ordinary play does not print.
TEST(CommandLine, OrdinaryPlayPrintsWarningsAndErrorsOnlyUnlessToldOtherwise) {
  qf::test::TempDir data;
  const std::string game = qf::test::GameBinary() + " --frames 3 --scene MainMenu --offline --data-dir " +
                           data.file("data") + " --fresh-data";
  struct Case {
    const char* environment;
    const char* options;
    bool warnings, information;
  };
  // An option beats the environment variable: in the last row QF_LOG_LEVEL=error alone would hide
  // everything, yet --verbose brings back both warnings and information.
  const Case cases[] = {
      {"", "", true, false},
      {"", " --verbose", true, true},
      {"", " --quiet", false, false},
      {"QF_LOG_LEVEL=info", "", true, true},
      {"QF_LOG_LEVEL=error", "", false, false},
      {"QF_LOG_LEVEL=error", " --verbose", true, true},
  };
  for (const Case& c : cases) {
    // env removes both display variables, so the headless warning appears on a desktop as well as
    // on a build machine. An empty environment entry adds nothing but a space.
    auto run = RunCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + c.environment + " " + game + c.options);
    std::string what = std::string(c.environment) + c.options;
    EXPECT_EQ(run.status, 0) << what << "\n" << run.err;
    EXPECT_EQ(Count(run.err, "[warning] no window, running headless"), c.warnings ? 1u : 0u) << what << "\n" << run.err;
    EXPECT_EQ(run.err.find("[info]") != std::string::npos, c.information) << what << "\n" << run.err;
  }
}

TEST(CommandLine, AStartWithoutTheGameDataSaysSoOnce) {
  qf::test::TempDir data;
  // Two ways of starting that must both stop at the missing data with status 1, and with the
  // message printed once rather than repeated by each layer that sees the failure.
  for (const char* mode : {" --headless --frames 1", " --script /dev/null"}) {
    auto run = RunCommand(qf::test::GameBinary() + mode + " --assets " + data.file("nothing") + " --data-dir " +
                          data.file("data"));
    EXPECT_EQ(run.status, 1) << mode;
    EXPECT_EQ(Count(run.err, "no game data at " + data.file("nothing")), 1u) << mode << "\n" << run.err;
  }
}

}  // namespace
