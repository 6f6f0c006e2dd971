// validate: every problem of a configuration document, one line each with the key, the value
// and what the game does with it; errors are what stops the document from being applied.
#include "adconfig/config_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>

#include "ads/editor/project_fixture.h"

namespace {

using Severity = Finding::Severity;
using ::testing::HasSubstr;

// A document that validates clean: the shipped one without the codes that do nothing.
nlohmann::json CleanDocument() {
  auto document = nlohmann::json::parse(qf::test::ReadFile(qf::test::ProjectFolder::ShippedDocumentPath()));
  // Each replacement list holds just the codes its placement acts on. Code 20 stays in onRewarded
  // alone: in onMainMenu it draws a warning that it does nothing there, while an onRewarded list
  // that never reaches it draws one too.
  document["onGameover"] = document["onHalfSummaryMenu"] = "6+5+1+2+21";
  document["onMainMenu"] = document["onPauseMenu"] = "1+2+21";
  document["onRewarded"] = "9+10+20";
  return document;
}

// One finding a case must produce. The key is compared whole and says as a substring, so a row can
// quote the telling words and leave the rest of the wording free to change.
struct Expected {
  Severity severity;
  const char* key;
  const char* says;  // part of the consequence
};

// One row of the table. changes must be a JSON object, even when nothing changes: a
// default-constructed json is null, and merge_patch with null would replace the whole document
// instead of leaving it alone. That is why the clean row spells out json::object().
struct Case {
  const char* what;
  nlohmann::json changes;  // merged into the clean document
  std::vector<Expected> findings;
};

// GoogleTest finds this overload through the argument's type and uses it to name the failing case;
// without it the parameter would be dumped in a form nobody can read.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ConfigCheckTest : public ::testing::TestWithParam<Case> {};

// The findings are compared by position, so each row has to list them in the order CheckDocument
// returns them. dump() writes an object's keys sorted by byte value, capitals first, and the rows
// follow that order: OnRewarded comes before adSwitch, and TimetoDelayAdinSeconds before
// adsSwitch.
TEST_P(ConfigCheckTest, ExplainsEachProblemWithItsKeyAndConsequence) {
  const Case& c = GetParam();
  nlohmann::json document = CleanDocument();
  // A merge patch replaces arrays and strings whole and leaves the keys it does not name as they
  // were, so a finding that appears can be traced to the row's own changes.
  document.merge_patch(c.changes);
  const std::vector<Finding> findings = CheckDocument(document.dump());
  // This has to stop the test, not just record a failure: the loop below indexes the row's list by
  // the number of findings and would read past its end if there were more. The lambda runs only on
  // a mismatch and lists what was found.
  ASSERT_EQ(findings.size(), c.findings.size()) << [&] {
    std::string all;
    for (auto& f : findings) all += f.Describe() + "\n";
    return all;
  }();
  for (std::size_t i = 0; i < findings.size(); ++i) {
    EXPECT_EQ(findings[i].severity, c.findings[i].severity) << findings[i].Describe();
    EXPECT_EQ(findings[i].key, c.findings[i].key);
    // The two texts are joined so that a row may quote from either one without saying which.
    EXPECT_THAT(findings[i].message + ": " + findings[i].consequence, HasSubstr(c.findings[i].says));
  }
}

const Severity E = Severity::Error, W = Severity::Warning;

// Parts of a list are counted from 1 and empty ones count: "6++5" splits into 6, nothing and 5, so
// part 2 is the bad one, and "1+2+" fails at part 3. One value can draw two findings: in "9+26+20"
// code 20 stands behind 26, which earns a warning for the unreachable code and another for the
// notice that cannot appear. "95" likewise is told that just the 9 counts, and that 9 does
// nothing. A code repeated in a list, as in "7+6+7", is reported once.
INSTANTIATE_TEST_SUITE_P(
    Documents, ConfigCheckTest,
    ::testing::Values(
        Case{"clean", nlohmann::json::object(), {}},
        Case{"a number where a string belongs",
             {{"gameovercount", 3}},
             {{E, "gameovercount", "numbers are written as strings"}}},
        Case{"an array that is not of strings",
             {{"crossPromoVideoAd", {"a", 1, "c"}}},
             {{E, "crossPromoVideoAd", "an array of strings"}}},
        Case{"strict integers that do not parse",
             {{"adAfterPlay", "1.5"}, {"adsSwitch", "on"}},
             {{E, "adAfterPlay", "cannot be applied"}, {E, "adsSwitch", "cannot be applied"}}},
        Case{"counts that switch their placement off",
             {{"mainmenucount", "0"}, {"onplayingcount", "abc"}},
             {{W, "mainmenucount", "OnMainMenu placement shows no ads"}, {W, "onplayingcount", "OnPlaying placement"}}},
        Case{
            "priority lists abandoned at a bad part",
            {{"onGameover", "6++5"}, {"onMainMenu", "x+1"}, {"onPlaying", ""}, {"onPauseMenu", "1+2+"}},
            {{W, "onGameover", "part 2 is empty: the dispatcher abandons the OnGameOver request there, after trying 6"},
             {W, "onMainMenu",
              "part 1 (\"x\") is not an ad code: the dispatcher abandons the OnMainMenu request there, so this "
              "placement never shows an ad"},
             {W, "onPauseMenu", "part 3 is empty"},
             {W, "onPlaying", "the list is empty"}}},
        Case{"codes that do nothing",
             {{"onHalfSummaryMenu", "7+6+7"}, {"onMainMenu", "20+1"}},
             {{W, "onHalfSummaryMenu", "code 7 is no ad code: it does nothing"}, {W, "onMainMenu", "code 20 does nothing here"}}},
        Case{"codes after 26", {{"onGameover", "26+6"}}, {{W, "onGameover", "codes after 26 are never tried"}}},
        Case{"a rewarded list that never reaches code 20",
             {{"onRewarded", "9+26+20"}},
             {{W, "onRewarded", "codes after 26"}, {W, "onRewarded", "no video and no notice"}}},
        Case{"a rewarded list cut short before code 20",
             {{"onRewarded", "9+ten+20"}},
             {{W, "onRewarded", "part 2"}, {W, "onRewarded", "no video and no notice"}}},
        Case{"an onMoreGames that does nothing or only its first character counts",
             {{"onMoreGames", "95"}},
             {{W, "onMoreGames", "only the first character counts"},
              {W, "onMoreGames", "choice 9, which does nothing"}}},
        Case{"an onMoreGames link that is empty",
             {{"onMoreGames", "2"}, {"promotedAppLink", ""}},
             {{W, "onMoreGames", "promotedAppLink, which is empty"}}},
        Case{"an onMoreGames that cannot be applied", {{"onMoreGames", ""}}, {{E, "onMoreGames", "cannot be applied"}}},
        Case{"house-ad arrays too short",
             {{"crossPromoArray", {"https://x/p.png", "games.x", "p.png", "X"}},
              {"crossPromoVideoAd", {"https://x/v.mp4"}}},
             {{W, "crossPromoArray", "missing: icon URL, icon file"},
              {W, "crossPromoVideoAd", "missing: package id, video file"}}},
        Case{"values that apply but mean little",
             {{"TimetoDelayAdinSeconds", "-5"}, {"adsSwitch", "5"}, {"gameovercount", "5000"},
              {"shouldbanneradshowinmatch", "2"}},
             {{W, "TimetoDelayAdinSeconds", "a negative delay: nothing is held back"},
              {W, "adsSwitch", "any value but 0 acts as 1"},
              {W, "gameovercount", "only every 5000 OnGameOver requests"},
              {W, "shouldbanneradshowinmatch", "only 1 shows banners"}}},
        Case{"a delay of more than an hour", {{"TimetoDelayAdinSeconds", "7200"}},
             {{W, "TimetoDelayAdinSeconds", "more than an hour"}}},
        Case{"unknown and misspelt keys",
             {{"adSwitch", "0"}, {"OnRewarded", "9"}},
             {{W, "OnRewarded", "keys are case-sensitive: \"onRewarded\""}, {W, "adSwitch", "ignored"}}}));

TEST(ConfigCheckDocumentTest, NotJsonSaysWhereReadingStopped) {
  const std::vector<Finding> findings = CheckDocument("{\n  \"appLink\": \"x\",\n  \"adsSwitch\": }");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].severity, Severity::Error);
  EXPECT_EQ(findings[0].line, 3u);
  // Lines and columns count from 1. On the third line two spaces, the quoted key (columns 3 to
  // 13), the colon and a space come first, so the brace found in place of a value is at 16.
  EXPECT_EQ(findings[0].column, 16u);
  EXPECT_THAT(findings[0].message, HasSubstr("not valid JSON"));
}

// Every kind of finding points at its key, on whichever line and column the key stands.
TEST(ConfigCheckDocumentTest, EachFindingPointsAtItsKey) {
  // Written by hand because dump() would lose what is tested here: the layout, the tab, and a key
  // given twice.
  const std::string document =
      "{\n"
      "  \"adsSwitch\": 1,\n"                       // a wrong kind
      "\t\"adAfterPlay\": \"x\",\n"                // not an integer
      "  \"TimetoDelayAdinSeconds\": \"-5\", \"gameovercount\": \"0\",\n"
      "  \"onGameover\": \"6+3\",\n"
      "  \"onMoreGames\": \"9\",\n"
      "  \"crossPromoVideoAd\": [\"v\"],\n"
      "  \"with \\\"quotes\\\"\": \"?\",\n"              // an unknown key with escapes
      "  \"onGameover\": \"6+3\"\n"                  // again: the last one counts
      "}";
  struct Place {
    const char* key;
    std::size_t line, column;
  };
  // A column is that of the key's opening quote. The tab counts as one column, so adAfterPlay is
  // at 2; gameovercount comes second on its line, at 35. onGameover stands twice because its value
  // draws two findings, both placed at the later occurrence on the ninth line and none at the
  // fifth.
  const Place expected[] = {
      {"adsSwitch", 2, 3},      {"adAfterPlay", 3, 2},        {"TimetoDelayAdinSeconds", 4, 3},
      {"gameovercount", 4, 35}, {"onMoreGames", 6, 3},         {"crossPromoVideoAd", 7, 3},
      {"with \"quotes\"", 8, 3}, {"onGameover", 9, 3},         {"onGameover", 9, 3},
  };
  std::vector<Finding> findings = CheckDocument(document);
  ASSERT_EQ(findings.size(), std::size(expected)) << [&] {
    std::string all;
    for (auto& f : findings) all += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + f.Describe() + "\n";
    return all;
  }();
  // Findings are looked up by key, so their order does not matter here. Each match is erased,
  // which makes the second onGameover row find a second finding instead of the same one again.
  for (const Place& place : expected) {
    auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.key == place.key; });
    ASSERT_NE(found, findings.end()) << place.key;
    EXPECT_EQ(found->line, place.line) << place.key;
    EXPECT_EQ(found->column, place.column) << place.key;
    findings.erase(found);
  }
}

TEST(ConfigCheckDocumentTest, TheKeysReadBeforeASyntaxErrorAreStillChecked) {
  // The text breaks off inside the onRewarded array, so that key has no complete value to judge
  // and gets no finding of its own.
  const std::vector<Finding> findings =
      CheckDocument("{\"TimetoDelayAdinSeconds\": \"-5\", \"adsSwitch\": \"on\", \"onRewarded\": [\"9\", ");
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].key, "TimetoDelayAdinSeconds");
  EXPECT_EQ(findings[0].column, 2u);
  EXPECT_EQ(findings[1].key, "adsSwitch");
  EXPECT_EQ(findings[1].severity, Severity::Error);
  EXPECT_EQ(findings[2].key, "");  // the syntax error; nothing is said of the keys after it
  EXPECT_THAT(findings[2].message, HasSubstr("not valid JSON"));
}

TEST(ConfigCheckDocumentTest, WhatTheDefaultsDoIsToldOnlyWhenAsked) {
  EXPECT_THAT(CheckDocument("{}"), ::testing::IsEmpty());
  const std::vector<Finding> findings = CheckDocument("{\n  \"accountLink\": \"\"\n}", /*withDefaults=*/true);
  // Without this check an empty result would skip the loop and pass.
  ASSERT_FALSE(findings.empty());
  for (const Finding& finding : findings) {
    EXPECT_TRUE(finding.fromDefault) << finding.Describe();
    EXPECT_THAT(finding.message, HasSubstr(finding.key + " left out, so the default"));
    // A key that was left out has no place in the text, so its finding points at the start of the
    // document. accountLink is on the second line to keep the two apart.
    EXPECT_EQ(finding.line, 1u);
    EXPECT_EQ(finding.column, 1u);
  }
}

// Reported whole, an unknown key nested 80,000 deep overflowed the stack.
TEST(ConfigCheckDocumentTest, ADocumentNestedTooDeepIsRefusedNotWalked) {
  // The brackets balance, so the text is valid JSON and its depth is the sole reason to refuse it.
  const std::string deep = std::string(80000, '[') + std::string(80000, ']');
  const std::vector<Finding> findings = CheckDocument(R"({"appLink": "x", "extra": )" + deep + "}");
  ASSERT_EQ(findings.size(), 2u);
  // The keys read before the refusal are still checked; the deep value is not walked.
  EXPECT_EQ(findings[0].message, "extra [...]: not a key of the configuration");
  EXPECT_EQ(findings[1].severity, Severity::Error);
  EXPECT_THAT(findings[1].Describe(), HasSubstr("nested deeper than 128 arrays and objects"));
  EXPECT_EQ(findings[1].line, 1u);
}

// The exit status separates errors from warnings: a document with warnings alone still ends with
// 0. "yes" is an error because it is no integer, whereas "2" for the same key is just a warning in
// the table above.
TEST(ConfigCheckDocumentTest, ValidateFailsOnlyOnWhatStopsTheDocument) {
  qf::test::TempDir dir;
  struct Row {
    nlohmann::json changes;
    int status;
    const char* summary;
  } rows[] = {
      {nlohmann::json::object(), 0, "no problems"},
      {{{"gameovercount", "0"}}, 0, "0 error(s), 1 warning(s)"},
      {{{"shouldbanneradshowinmatch", "yes"}, {"gameovercount", "0"}}, 1, "1 error(s), 1 warning(s)"},
  };
  for (const Row& row : rows) {
    nlohmann::json document = CleanDocument();
    document.merge_patch(row.changes);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the tool opens it. Opening it again truncates the previous row's document.
    std::ofstream(dir.file("doc.json")) << document.dump();
    auto run = qf::test::RunTool({"validate", dir.file("doc.json")});
    EXPECT_EQ(run.status, row.status) << run.out;
    EXPECT_THAT(run.out, HasSubstr(row.summary));
  }
  // A file that cannot be read gives the same status as a document with errors.
  EXPECT_EQ(qf::test::RunTool({"validate", dir.file("absent.json")}).status, 1);
}

}  // namespace

namespace {

// A value nested far deeper than a recursive walk could follow is named, not written out.
// An object as a key's value (the ad sandbox profile given by mistake) is read member by member.
TEST(ConfigCheckDocumentTest, AnObjectValueIsReadByItsMembers) {
  const std::vector<Finding> findings =
      CheckDocument(R"({"default": {"load": "fill", "latency": 0.5, "units": [1, {"a": 2}]}, "adsSwitch": "1"})");
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].key, "default");
  EXPECT_EQ(findings[0].message, "default {...}: not a key of the configuration");
  EXPECT_FALSE(HasErrors(findings));
}

TEST(ConfigCheckDocumentTest, AVeryDeepUnknownValueIsReportedWithoutWalkingIt) {
  constexpr std::size_t kDepth = 200000;
  const std::string document = "{\"deep\": " + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
  const std::vector<Finding> findings = CheckDocument(document);
  // Two findings, in this order: the unknown key, shortened to [...], then the refusal of the
  // whole document for its depth.
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].message, "deep [...]: not a key of the configuration");
  EXPECT_EQ(findings[1].severity, Severity::Error) << "a document this deep is refused";
}

}  // namespace
