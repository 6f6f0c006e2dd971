// The ad-settings asset through the tool's load, set, save and show: what loading shows, what
// saving writes and how it is laid out, and that bad input changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ads/editor/project_fixture.h"
#include "tools/ads_editor/vesk_ads_manager.h"

namespace {

using qf::test::ProjectFolder;
using ::testing::HasSubstr;

// Every key and value of a document as the game reads it.
nlohmann::json AsRead(const std::string& document) {
  // ReadAds reports trouble in a list instead of throwing, and that list may be empty, so front()
  // is guarded. EXPECT is used because ASSERT needs a function returning void. Writing the record
  // and parsing it again gives a value whose comparison ignores white space and key order.
  auto reading = ReadAds(document);
  EXPECT_TRUE(reading.ok()) << (reading.problems.empty() ? "" : reading.problems.front().message);
  return nlohmann::json::parse(qf::json::Write(reading.record));
}

// Both documents go through AsRead, so this comparison is about values alone; the exact text is
// checked separately below.
TEST(AdsAssetTest, TheShippedDocumentSurvivesLoadSaveAndReadsBackTheSame) {
  ProjectFolder project;
  ASSERT_EQ(project.Run({"load"}).status, 0);
  ASSERT_EQ(project.Run({"save"}).status, 0);
  const std::string saved = project.Read(ProjectFolder::kSaved);
  EXPECT_EQ(AsRead(saved), AsRead(project.Read(ProjectFolder::kDocument)));

  // The layout for people: every setting a paragraph of its own, keys in the record's order.
  EXPECT_TRUE(saved.starts_with("{\n\n\"appLink\":\"games.quorbek.fight\",\n\n\"accountLink\":")) << saved;
  // The last setting is followed by the blank line and the brace, with no comma between them.
  EXPECT_TRUE(saved.ends_with(",\n\n\"onMoreGames\":\"1\"\n\n}")) << saved;
  // The asset keeps the compact text of the last save.
  auto asset = nlohmann::json::parse(project.Read(ProjectFolder::kAsset));
  // The asset holds the document as one JSON string, not as a nested object, hence
  // get<std::string>(). Laying that string out again must give the saved file byte for byte.
  EXPECT_EQ(LayOutForPeople(asset["json"].get<std::string>()), saved);
}

// A blank line goes after the opening brace, after each comma outside a string and before the
// closing brace. Commas between array items count too, while the square brackets break nothing. In
// the third case the string ends with an escaped backslash, so the quote after it closes the
// string; taking that quote as escaped would misplace every break that follows.
TEST(AdsAssetTest, TheLayoutBreaksBetweenTokensOnlyAndNeverInsideStrings) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"a":"1","b":["x","y"]})", "{\n\n\"a\":\"1\",\n\n\"b\":[\"x\",\n\n\"y\"]\n\n}"},
      {R"({"a":"{,}","b":"say \"hi\", {}"})", "{\n\n\"a\":\"{,}\",\n\n\"b\":\"say \\\"hi\\\", {}\"\n\n}"},
      {R"({"a":"ends with \\","b":","})", "{\n\n\"a\":\"ends with \\\\\",\n\n\"b\":\",\"\n\n}"},
  };
  for (auto [compact, laidOut] : cases) EXPECT_EQ(LayOutForPeople(compact), laidOut) << compact;
}

// What loading shows in the editable copies, and what saving then writes.
struct Shown {
  const char* key;
  // The text put into the document before loading.
  const char* inDocument;
  // The text expected both in the asset after load and in the file after save.
  const char* shown;
};

// A count that is no number, is empty or is negative becomes 0, and leading zeros go: "007" gives
// "7". The more-games choice "25" comes down to "2". The onGameover value "6++5" is not a count
// and must pass through untouched.
TEST(AdsAssetTest, LoadingShowsCountsAndTheMoreGamesChoiceAsTheGameReadsThem) {
  const Shown cases[] = {
      {"gameovercount", "abc", "0"}, {"mainmenucount", "007", "7"}, {"pausemenucount", "-2", "0"},
      {"onplayingcount", "", "0"},   {"onMoreGames", "25", "2"},    {"onGameover", "6++5", "6++5"},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.inDocument);
    // A new project for each case, so one changed key cannot affect the next case.
    ProjectFolder project;
    auto document = nlohmann::json::parse(project.Read(ProjectFolder::kDocument));
    document[c.key] = c.inDocument;
    project.Write(ProjectFolder::kDocument, document.dump());
    ASSERT_EQ(project.Run({"load"}).status, 0);
    EXPECT_EQ(nlohmann::json::parse(project.Read(ProjectFolder::kAsset))[c.key], c.shown);
    ASSERT_EQ(project.Run({"save"}).status, 0);
    // The normalised text reaches the saved file as well: a document with "007" is saved with "7",
    // not with what was loaded.
    EXPECT_EQ(AsRead(project.Read(ProjectFolder::kSaved))[c.key], c.shown);
  }
}

// Save writes to a different file from the one load reads. That is why the second load brings
// mainmenucount back from 3 to the document's 1, even though the 3 had been saved.
TEST(AdsAssetTest, EditsAreKeptUntilTheNextLoadAndSavedAsSet) {
  ProjectFolder project;
  ASSERT_EQ(
      project.Run({"set", "mainmenucount=3", "adsSwitch=0", R"(crossPromoVideoAd=["v.mp4","games.x","f.mp4"])"}).status,
      0);
  ASSERT_EQ(project.Run({"save"}).status, 0);
  nlohmann::json saved = AsRead(project.Read(ProjectFolder::kSaved));
  EXPECT_EQ(saved["mainmenucount"], "3");
  EXPECT_EQ(saved["adsSwitch"], "0");
  EXPECT_EQ(saved["crossPromoVideoAd"], nlohmann::json({"v.mp4", "games.x", "f.mp4"}));

  ASSERT_EQ(project.Run({"load"}).status, 0);
  ASSERT_EQ(project.Run({"save"}).status, 0);
  EXPECT_EQ(AsRead(project.Read(ProjectFolder::kSaved))["mainmenucount"], "1");
}

TEST(AdsAssetTest, ShowNamesThePasswordsSourceButNeverAPassword) {
  ProjectFolder project;
  setenv("QUORBEK_ADS_SMTP_PASSWORD", "hunter2-secret", 1);
  auto shown = project.Run({"show"});
  // The environment belongs to the whole process, so the variable is removed before anything is
  // checked.
  unsetenv("QUORBEK_ADS_SMTP_PASSWORD");
  EXPECT_EQ(shown.status, 0);
  EXPECT_THAT(shown.out, HasSubstr("adSwitch = \"1\""));
  EXPECT_THAT(shown.out, HasSubstr("QUORBEK_ADS_SMTP_PASSWORD is set"));
  // Only the start of the password is searched for, so output that cut it short would fail too.
  EXPECT_THAT(shown.out, ::testing::Not(HasSubstr("hunter2")));
}

// Bad input fails with a message and leaves every file as it was.
struct Refused {
  const char* what;
  std::vector<std::string> arguments;
  // A part of the error output, enough to tell which check refused the input.
  const char* message;
};

// The strict integer row puts a good assignment before the bad one: mainmenucount=2 must not be
// kept when adAfterPlay=yes fails, so a set command applies all its assignments or none. The rows
// with a line break matter because it would end a mail header and begin another, here Bcc.
TEST(AdsAssetTest, BadInputIsRefusedAndChangesNothing) {
  const Refused cases[] = {
      {"unknown setting", {"set", "adsSwich=1"}, "no setting \"adsSwich\""},
      {"not KEY=VALUE", {"set", "mainmenucount"}, "is not KEY=VALUE"},
      {"strict integer",
       {"set", "mainmenucount=2", "adAfterPlay=yes"},
       "adAfterPlay \"yes\": expected a decimal integer"},
      {"more-games choice", {"set", "onMoreGames=x"}, "onMoreGames \"x\""},
      {"array", {"set", "crossPromoArray=a,b"}, "JSON array of strings"},
      {"password", {"set", "smtpPassword=hunter2"}, "never stored"},
      {"port", {"set", "smtpPort=70000"}, "port"},
      {"recipient", {"set", "recieverEmail=a@b.c\r\nBcc: x@y.z"}, "not a mail address"},
      {"subject", {"set", "emailSubject=Ads\r\nBcc: x@y.z"}, "control characters"},
      {"path out of the project", {"set", "androidPath=../elsewhere.json"}, "leads out of the project"},
      {"absolute path", {"set", "androidJsonfile=/etc/passwd"}, "relative to the project"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFolder project;
    // Saving first gives both files known contents to compare with after the refused command.
    ASSERT_EQ(project.Run({"save"}).status, 0);
    const std::string asset = project.Read(ProjectFolder::kAsset), saved = project.Read(ProjectFolder::kSaved);
    auto run = project.Run(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(project.Read(ProjectFolder::kAsset), asset);
    EXPECT_EQ(project.Read(ProjectFolder::kSaved), saved);
  }
}

TEST(AdsAssetTest, AFailedLoadLeavesTheEditableSettingsAsTheyWere) {
  const std::pair<const char*, const char*> documents[] = {
      {"not JSON", "{\"appLink\": \"x\",\n"},
      {"a number for a string", R"({"mainmenucount": 4})"},
      {"not an object", "[]"},
  };
  for (auto [what, text] : documents) {
    SCOPED_TRACE(what);
    ProjectFolder project;
    // The value 5 differs from the document's, so a load that wrote the asset before failing would
    // be noticed.
    ASSERT_EQ(project.Run({"set", "mainmenucount=5"}).status, 0);
    const std::string asset = project.Read(ProjectFolder::kAsset);
    project.Write(ProjectFolder::kDocument, text);
    EXPECT_EQ(project.Run({"load"}).status, 1);
    EXPECT_EQ(project.Read(ProjectFolder::kAsset), asset);
  }
  ProjectFolder project;
  // Set accepts a path to a file that does not exist; it is load that fails and names the file.
  ASSERT_EQ(project.Run({"set", "androidJsonfile=assets/config/missing.json"}).status, 0);
  const std::string asset = project.Read(ProjectFolder::kAsset);
  auto run = project.Run({"load"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("missing.json"));
  EXPECT_EQ(project.Read(ProjectFolder::kAsset), asset);
}

TEST(AdsAssetTest, SavingIntoAMissingOrReadOnlyPlaceFailsAndKeepsTheOldFile) {
  ProjectFolder project;
  // Save does not create the folders on the way to its target.
  ASSERT_EQ(project.Run({"set", "androidPath=no/such/folder/out.json"}).status, 0);
  EXPECT_EQ(project.Run({"save"}).status, 1);
  EXPECT_FALSE(project.Exists("no/such/folder/out.json"));

  ASSERT_EQ(project.Run({"set", "androidPath=Assets/_AdsData/_JSON/TEST_ANDROID_JSON.json"}).status, 0);
  ASSERT_EQ(project.Run({"save"}).status, 0);
  const std::string before = project.Read(ProjectFolder::kSaved);
  ASSERT_EQ(project.Run({"set", "mainmenucount=9"}).status, 0);
  // The folder is still writable here, so replacing the file by a rename would succeed; the file's
  // own mode has to stop the save.
  chmod(project.Path(ProjectFolder::kSaved).c_str(), 0444);
  EXPECT_EQ(project.Run({"save"}).status, 1);
  chmod(project.Path(ProjectFolder::kSaved).c_str(), 0644);
  // Now the file is writable and the folder is not. Writing in place would work, so this refusal
  // comes from the folder.
  chmod(project.Path("Assets/_AdsData/_JSON").c_str(), 0555);
  EXPECT_EQ(project.Run({"save"}).status, 1);
  // Files can be removed only from a writable folder, so the mode is put back for the clean-up.
  chmod(project.Path("Assets/_AdsData/_JSON").c_str(), 0755);
  EXPECT_EQ(project.Read(ProjectFolder::kSaved), before);
}

TEST(AdsAssetTest, SaveRefusesADocumentTheGameCouldNotApply) {
  ProjectFolder project;
  auto document = nlohmann::json::parse(project.Read(ProjectFolder::kDocument));
  // Still a string, so load accepts its type; only save looks at whether it is a number.
  document["TimetoDelayAdinSeconds"] = "ten";
  project.Write(ProjectFolder::kDocument, document.dump());
  ASSERT_EQ(project.Run({"load"}).status, 0);  // loaded, so it can be mended
  auto run = project.Run({"save"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("TimetoDelayAdinSeconds \"ten\""));
  EXPECT_FALSE(project.Exists(ProjectFolder::kSaved));
  ASSERT_EQ(project.Run({"set", "TimetoDelayAdinSeconds=10"}).status, 0);
  EXPECT_EQ(project.Run({"save"}).status, 0);
}

}  // namespace
