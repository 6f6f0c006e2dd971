// The driver's `sdk` commands, through the real program: answers, refusals of bad lines, and
// counters walked by path so that scripts can `expect` them.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace qf {
namespace {

using ::testing::HasSubstr;

// Writes the script to a file in the test's folder, runs the game binary on it and returns the
// exit status with the output, error stream included. The comparing is mostly done by the script's
// own `expect` lines, so a status of 0 means that they held.
qf::test::CommandRun RunScript(const qf::test::TempDir& dir, const std::string& script) {
  std::string path = dir.file("sdk.qfs");
  // The unnamed stream is destroyed at the end of this statement, which closes the file before the
  // program opens it.
  std::ofstream(path) << script;
  return qf::test::RunCommand(qf::test::GameBinary() + " --script " + path + " --assets " + qf::test::TestAssets() +
                              " --data-dir " + dir.file("data") + " --fresh-data 2>&1");
}

TEST(SdkDriverTest, CommandsAnswerAndRefuseBadLines) {
  qf::test::TempDir dir;
  qf::test::CommandRun run = RunScript(dir, R"(expect sdk counters admob.rewarded.loads == 0
expect sdk counters unityads.initializations == 0
expect sdk showing == {"fullScreen":null,"banners":[]}
expect sdk latency my.unit 0.25 == 0.25
expect sdk nofill my.unit == "nofill"
expect sdk fill my.unit == "fill"
sdk flush
expect error sdk finish
expect error sdk skip
expect error sdk click
expect error sdk click my.unit
expect error sdk latency my.unit -1
expect error sdk latency my.unit
expect error sdk nofill
expect error sdk finish now
expect error sdk counters admob.nothing
expect error sdk dance
)");
  EXPECT_EQ(run.status, 0) << run.out;
  // An unknown `sdk` command would satisfy the `expect error` lines too, so the output has to rule
  // that out.
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("unknown command 'sdk'")));
  EXPECT_THAT(run.out, HasSubstr("no ad is on screen"));
  EXPECT_THAT(run.out, HasSubstr("no banner of 'my.unit' is on screen"));
  EXPECT_THAT(run.out, HasSubstr("usage: sdk counters"));
}

}  // namespace
}  // namespace qf
