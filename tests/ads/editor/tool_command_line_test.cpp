// quorbek-ads as a maker and a CI job meet it: help and version, validate over many files and
// standard input in both formats, the thresholds, and commands that fail leaving nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ads/editor/project_fixture.h"

namespace {

using qf::test::ProjectFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// Like RunTool, but passes the text as the tool's input stream, which the tool reads where the
// arguments say "-".
qf::test::ToolRun RunWithInput(const std::vector<std::string>& arguments, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunAdsTool(arguments, out, err, in);
  return {status, out.str(), err.str()};
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines and an empty text gives none,
// so the size can be compared with the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AdsToolHelpTest, HelpIsCompleteAndEveryWayOfAskingWorks) {
  const auto help = qf::test::RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"Exit status: 0", "2 the command line is wrong", "request PLACEMENT", "Example:",
                           "OnHalfSummaryMenu (6)", "admob-rewarded (10)", "validate [OPTIONS] FILE...", "schema"})
    EXPECT_THAT(help.out, HasSubstr(part));
  // The command and the option must print the same text, so it is enough to check the parts of one
  // of them.
  EXPECT_EQ(qf::test::RunTool({"help"}).out, help.out);
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"help", "simulate"}, std::vector<std::string>{"simulate", "--help"}}) {
    const auto run = qf::test::RunTool(asked);
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("wait SECONDS"));
    // Help on one command must not bring in the others; the mail command's usage stands in for
    // them.
    EXPECT_THAT(run.out, Not(HasSubstr("mail [OPTIONS]")));
  }
  const auto usage = qf::test::RunTool({"frobnicate"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(Lines(usage.err).front(), "quorbek-ads: no command \"frobnicate\"");
}

TEST(AdsToolHelpTest, VersionComesFromTheProject) {
  const auto run = qf::test::RunTool({"--version"});
  EXPECT_EQ(run.status, 0);
  // Compared with the build's macro and not a literal, so a new version number needs no change
  // here.
  EXPECT_EQ(run.out, std::string("quorbek-ads ") + QF_PROJECT_VERSION + "\n");
}

// Findings come in the order of the arguments, with standard input in the place where "-" stands.
// Lines and columns count from 1 and point at the opening quote of the key: in b.json the brace is
// column 1, "adsSwitch" starts at 2 and "adAfterPlay" at 21. The four findings and the closing
// count make five lines.
TEST(AdsToolValidateTest, ManyFilesAndStandardInputInTheEditorsFormat) {
  qf::test::TempDir dir;
  std::ofstream(dir.file("a.json")) << "{\n  \"TimetoDelayAdinSeconds\": \"-5\"\n}";
  std::ofstream(dir.file("b.json")) << "{\"adsSwitch\": \"on\", \"adAfterPlay\": \"x\"}";
  const auto run = RunWithInput({"validate", dir.file("a.json"), "-", dir.file("b.json")}, "{\"gameovercount\": \"0\"}");
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0], dir.file("a.json") +
                          ":2:3: warning: TimetoDelayAdinSeconds \"-5\": a negative delay: nothing is held back after "
                          "a return from a pause");
  EXPECT_THAT(lines[1], HasSubstr("<stdin>:1:2: warning: gameovercount \"0\""));
  EXPECT_THAT(lines[2], HasSubstr("b.json:1:2: error: adsSwitch \"on\": expected a decimal integer: the document cannot"));
  // The same consequence is said once.
  EXPECT_EQ(lines[3], dir.file("b.json") + ":1:21: error: adAfterPlay \"x\": expected a decimal integer");
  EXPECT_EQ(lines[4], "2 error(s), 2 warning(s)");
}

// The output must be one JSON object a line with no closing summary, since each line is parsed
// alone and must have all seven fields. The document has its keys on lines of their own, indented
// by two spaces, which is why the expected column is 3 throughout. It gives onGameover twice, and
// the findings must still get places inside the document.
TEST(AdsToolValidateTest, JsonGivesEveryFindingOfTheTestDocumentsAPlace) {
  const std::string document =
      "{\n  \"gameovercount\": 3,\n  \"onGameover\": \"26+6\",\n  \"OnRewarded\": \"9\",\n  \"onMoreGames\": \"95\",\n"
      "  \"crossPromoVideoAd\": [\"v\"],\n  \"onGameover\": \"6++5\"\n}";
  const auto run = RunWithInput({"validate", "--format", "json", "-"}, document);
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 6u) << run.out;
  for (const std::string& line : lines) {
    auto finding = nlohmann::json::parse(line);
    for (const char* field : {"file", "line", "column", "key", "severity", "message", "consequence"})
      EXPECT_TRUE(finding.contains(field)) << line;
    EXPECT_EQ(finding["file"], "<stdin>");
    EXPECT_GE(finding["line"].get<int>(), 2) << line;  // each at its key, none at the document's start
    EXPECT_EQ(finding["column"], 3) << line;
  }
}

// The input gives two warnings, so an unquiet run prints three lines: one for each and the count.
// The limit is the highest number allowed: 2 passes with 2 warnings, and 1 fails. Without a limit
// warnings don't fail the run. Quiet hides the warnings but they still count, so with a limit of 0
// the run fails and prints nothing on standard output.
TEST(AdsToolValidateTest, QuietAndMaxWarningsSetWhatFailsACiRun) {
  const std::string warned = "{\"gameovercount\": \"0\", \"mainmenucount\": \"0\"}";
  struct Row {
    std::vector<std::string> options;
    int status;
    std::size_t lines;
  } rows[] = {
      {{}, 0, 3},
      {{"--max-warnings", "2"}, 0, 3},
      {{"--max-warnings", "1"}, 1, 3},
      {{"--quiet"}, 0, 0},
      {{"--quiet", "--max-warnings", "0"}, 1, 0},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = {"validate"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back("-");
    const auto run = RunWithInput(arguments, warned);
    EXPECT_EQ(run.status, row.status) << ::testing::PrintToString(row.options);
    EXPECT_EQ(Lines(run.out).size(), row.lines) << run.out;
  }
  // A limit that is no number and a missing file argument are both command line mistakes, so they
  // give 2 and not 1.
  EXPECT_EQ(RunWithInput({"validate", "--max-warnings", "x", "-"}, warned).status, 2);
  EXPECT_EQ(RunWithInput({"validate"}, warned).status, 2);
}

TEST(AdsToolValidateTest, MissingKeysAreReportedOnlyWhenAskedAndSaySo) {
  EXPECT_EQ(RunWithInput({"validate", "-"}, "{}").out, "no problems\n");
  const auto run = RunWithInput({"validate", "--missing", "-"}, "{}");
  EXPECT_EQ(run.status, 0);
  // A key that is not there has no place of its own, so the finding points at the start of the
  // document.
  EXPECT_THAT(run.out, HasSubstr("<stdin>:1:1: warning: onGameover left out, so the default \"6+5+1+2+3+21\""));
}

TEST(AdsToolValidateTest, AFolderIsSaidToBeOne) {
  qf::test::TempDir dir;
  const auto run = qf::test::RunTool({"validate", dir.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quorbek-ads: " + dir.path().string() + " is a folder, not a document\n");
}

TEST(AdsToolAssetTest, AFailedLoadCreatesNothing) {
  ProjectFolder project;
  // Takes away the copy the fixture made, so load has nothing to read. The load must fail before
  // it creates any folder, and say so in one line.
  std::filesystem::remove(project.Path(ProjectFolder::kDocument));
  const auto run = project.Run({"load"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(project.Exists("Assets")) << run.err;
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

// A missing asset is a normal state for show: it succeeds, puts a notice on the error stream and
// must not create the asset. Once load has made one, the notice is gone.
TEST(AdsToolAssetTest, ShowSaysWhenThereIsNoAssetYet) {
  ProjectFolder project;
  const auto fresh = project.Run({"show"});
  EXPECT_EQ(fresh.status, 0);
  EXPECT_THAT(fresh.err, HasSubstr("there is no asset"));
  EXPECT_FALSE(project.Exists(ProjectFolder::kAsset));
  ASSERT_EQ(project.Run({"load"}).status, 0);
  EXPECT_EQ(project.Run({"show"}).err, "");
}

TEST(AdsToolAssetTest, SaveSaysOneLineAndNothingElse) {
  ProjectFolder project;
  ASSERT_EQ(project.Run({"load"}).status, 0);
  const auto run = project.Run({"save"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The 6 is the number of warnings for the shipped document as loaded and saved again, so a
  // change to that document may need a new number here.
  EXPECT_EQ(run.out, std::string("saved ") + ProjectFolder::kSaved + " (6 warning(s): quorbek-ads validate " +
                         ProjectFolder::kSaved + ")\n");
}

}  // namespace
