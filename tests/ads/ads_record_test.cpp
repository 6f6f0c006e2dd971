/*
 * Exercises the path from JSON text to typed records and from there to the ad settings. Text goes
 * through qf::json::Read, or ReadAds for the ad configuration, and comes back as a Reading that
 * carries a record and a list of problems; the tests compare both, so a refusal must give the
 * right reason and leave the defaults standing. The mapper tests use a small record, while the
 * later ones pin down the real configuration's keys, defaults and value rules. The AdConstants
 * statics are shared between tests, so those that use them reset them first.
 */
#include "adconfig/ads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "adconfig/ad_constants.h"
#include "engine/json/mapper.h"
#include "engine/json/parse.h"

namespace {

using qf::json::Problem;
using Kind = qf::json::Problem::Kind;

// A record of the mapper's own, so its tests do not depend on the ad schema.
struct Card {
  // The defaults are deliberately not empty: a key that is absent keeps "untitled", "0" or
  // {"new"}, while a key given as "" or [] replaces them, so the tests can tell the two apart.
  std::string title = "untitled";
  std::string code = "0";
  std::vector<std::string> tags = {"new"};

  // The span points at the array without owning it, so the array has to be static to outlive the
  // call. The order of its entries matters too: written documents and reported problems are both
  // expected in this order.
  static std::span<const qf::json::Field<Card>> JsonFields() {
    static const qf::json::Field<Card> fields[] = {{"title", &Card::title}, {"code", &Card::code}, {"tags", &Card::tags}};
    return fields;
  }
  bool operator==(const Card&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows the card as JSON
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Card& card) { return out << qf::json::Write(card); }

// Log lines travel as JSON (the driver): every message must be valid UTF-8.
bool ValidUtf8(const std::string& text) {
  // With its default settings nlohmann's dump() throws when a string is not valid UTF-8, which
  // makes serialising the text a complete check; the output itself is not needed.
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

TEST(MapperTest, ReadsDocumentsIntoFreshRecords) {
  struct Case {
    const char* document;
    Card expected;
  };
  // Unknown keys are skipped together with what is nested in them, and names match exactly:
  // neither "Title" nor "code " with its trailing space reaches a field. In the expected cards, {}
  // as the whole card means all defaults, but {} in the third place means an empty tag list, not
  // {"new"}.
  const Case cases[] = {
      {R"({})", {}},
      {R"({"tags":["x","y"],"code":"7","title":"T"})", {"T", "7", {"x", "y"}}},
      {R"({"code":"7"})", {"untitled", "7", {"new"}}},
      {R"({"title":"T","extra":{"deep":[1,2,{"title":"no"}]},"Title":"case matters","code ":"1"})", {"T", "0", {"new"}}},
      {R"({"tags":[]})", {"untitled", "0", {}}},
      {R"({"title":"\u00e9 \"q\" \\ \n","code":""})", {"\xC3\xA9 \"q\" \\ \n", "", {"new"}}},
      {"\xEF\xBB\xBF{\"code\":\"9\"}", {"untitled", "9", {"new"}}},  // a byte-order mark, as editors save it
  };
  for (const Case& c : cases) {
    qf::json::Reading<Card> reading = qf::json::Read<Card>(c.document);
    EXPECT_TRUE(reading.ok()) << c.document;
    EXPECT_EQ(reading.record, c.expected) << c.document;
  }
}

TEST(MapperTest, ReportsEveryValueOfTheWrongKindByKeyAndValue) {
  struct Case {
    const char* document;
    const char* key;
    const char* value;
  };
  // A list is taken whole or not at all: in ["a",1] the first element is a good string, yet the
  // entire list is reported as the value and tags keeps its default. Values are expected back as
  // compact JSON, so a string keeps its quotes.
  const Case cases[] = {
      {R"({"title":10,"code":"5"})", "title", "10"},
      {R"({"title":true,"code":"5"})", "title", "true"},
      {R"({"title":null,"code":"5"})", "title", "null"},
      {R"({"title":["x"],"code":"5"})", "title", R"(["x"])"},
      {R"({"title":{"a":1},"code":"5"})", "title", R"({"a":1})"},
      {R"({"tags":"x","code":"5"})", "tags", R"("x")"},
      {R"({"tags":["a",1],"code":"5"})", "tags", R"(["a",1])"},
      {R"({"tags":[null],"code":"5"})", "tags", "[null]"},
      {R"({"tags":{},"code":"5"})", "tags", "{}"},
  };
  for (const Case& c : cases) {
    qf::json::Reading<Card> reading = qf::json::Read<Card>(c.document);
    // ASSERT rather than EXPECT, because problems[0] is read next and would be out of bounds on an
    // empty list. A failure here ends the whole test, so later cases do not run.
    ASSERT_EQ(reading.problems.size(), 1u) << c.document;
    const Problem& problem = reading.problems[0];
    EXPECT_EQ(problem.kind, Kind::WrongKind) << c.document;
    EXPECT_EQ(problem.key, c.key) << c.document;
    EXPECT_EQ(problem.value, c.value) << c.document;
    EXPECT_NE(problem.message.find(c.key), std::string::npos) << problem.message;
    EXPECT_NE(problem.message.find(c.value), std::string::npos) << problem.message;
    // The wrong value is not taken; the good one still is.
    EXPECT_EQ(reading.record, (Card{"untitled", "5", {"new"}})) << c.document;
  }

  // The document lists tags, code, title, but the problems are expected as title, code, tags: the
  // order comes from the field table, not from the text.
  qf::json::Reading<Card> all = qf::json::Read<Card>(R"({"tags":1,"code":[],"title":{}})");
  ASSERT_EQ(all.problems.size(), 3u);
  EXPECT_EQ(all.problems[0].key, "title");
  EXPECT_EQ(all.problems[1].key, "code");
  EXPECT_EQ(all.problems[2].key, "tags");
}

TEST(MapperTest, RefusesTextThatIsNotJsonAndSaysWhere) {
  struct Case {
    std::string text;
    size_t line, column;
  };
  // Lines and columns count from 1, and the column is that of the offending byte, or one past the
  // end when the text stops early: "{" gives column 2. In the trailing comma case the brace,
  // "title", the colon, "x" and the comma fill columns 1 to 13, so the unexpected closing brace is
  // at 14. The two cases with a zero byte pass an explicit length, since a plain literal would be
  // cut off at that byte.
  const Case cases[] = {
      {"", 1, 1},
      {"{", 1, 2},
      {"{x", 1, 2},
      {"{\n  \"title\": x\n}", 2, 12},
      {"{\"title\":\"a\nb\"}", 1, 12},  // a raw line break inside a string is the last byte of line 1
      {"{}\n}", 2, 1},
      {"{\"title\":\"x\",}", 1, 14},
      {std::string("{\"a\":\"\0\"}", 9), 1, 7},
      {std::string("{\"title\":\"a\"}\0{\"code\":\"1\"}", 26), 1, 14},  // not the end of the text
  };
  for (const Case& c : cases) {
    qf::json::Reading<Card> reading = qf::json::Read<Card>(c.text);
    ASSERT_EQ(reading.problems.size(), 1u) << c.text;
    const Problem& problem = reading.problems[0];
    EXPECT_EQ(problem.kind, Kind::NotJson) << c.text;
    EXPECT_EQ(problem.line, c.line) << c.text;
    EXPECT_EQ(problem.column, c.column) << c.text;
    EXPECT_NE(problem.message.find("line " + std::to_string(c.line) + ", column " + std::to_string(c.column)),
              std::string::npos)
        << problem.message;
    // A syntax error discards everything, including fields that were complete before it:
    // {"title":"x",} must not leave "x" in the title.
    EXPECT_EQ(reading.record, Card{});
  }
}

TEST(MapperTest, RefusesDocumentsThatAreNotObjects) {
  // These texts are valid JSON, so they must be told apart from syntax errors. The second item is
  // the wording the message has to contain for that type.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "an array"}, {R"("title")", "a string"}, {"3", "a number"}, {"null", "null"}, {"false", "a boolean"}};
  for (auto [text, kind] : cases) {
    qf::json::Reading<Card> reading = qf::json::Read<Card>(text);
    ASSERT_EQ(reading.problems.size(), 1u) << text;
    EXPECT_EQ(reading.problems[0].kind, Kind::NotObject) << text;
    EXPECT_NE(reading.problems[0].message.find(kind), std::string::npos) << reading.problems[0].message;
  }
}

// A full dump of such a value would recurse once per level and overflow the stack; past the
// nesting limit the document is refused before it is parsed.
TEST(MapperTest, ShortensHugeAndDeeplyNestedValuesInProblems) {
  // The enclosing object counts as a level: depth 2 gives {"title":[[]]}, which is three levels.
  // So kMaxNesting - 1 arrays land exactly on the limit and are parsed, then refused as the wrong
  // kind for a title, while kMaxNesting arrays are one level too deep.
  auto nestedTitle = [](size_t depth) {
    return R"({"title":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // A string where a list is expected, so the 1 MiB value is the wrong kind and has to be quoted
  // in the problem, which forces the shortening.
  std::string longText = R"({"tags":")" + std::string(1 << 20, 'x') + R"("})";
  std::string multibyte = R"({"tags":")";
  for (int i = 0; i < 100; ++i) multibyte += "\xE2\x82\xAC";  // a cut must not split a character
  multibyte += R"("})";
  const struct {
    std::string document;
    Kind kind;
  } cases[] = {{nestedTitle(qf::json::kMaxNesting - 1), Kind::WrongKind},
               {nestedTitle(qf::json::kMaxNesting), Kind::NotJson},
               {nestedTitle(200000), Kind::NotJson},
               {longText, Kind::WrongKind},
               {multibyte, Kind::WrongKind}};

  for (const auto& c : cases) {
    qf::json::Reading<Card> reading = qf::json::Read<Card>(c.document);
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems[0].kind, c.kind) << reading.problems[0].message;
    // Both limits are in bytes, not characters. The multibyte case holds 100 characters of 3 bytes
    // each, 300 bytes in all, so it has to be cut, and the UTF-8 check below fails if the cut
    // lands inside a character.
    EXPECT_LE(reading.problems[0].value.size(), 100u);
    EXPECT_LE(reading.problems[0].message.size(), 200u);
    EXPECT_TRUE(ValidUtf8(reading.problems[0].message));
    if (c.kind == Kind::NotJson)
      EXPECT_NE(reading.problems[0].message.find("nested deeper than 128"), std::string::npos);
  }
}

TEST(MapperTest, WritesCompactJsonInDeclarationOrderAndReadsItBack) {
  // The length 8 keeps the zero byte and what follows it (3 + 1 + 4 bytes); without it the string
  // would end at "nul". Control characters must come out escaped, whereas the euro sign is written
  // as it is.
  const Card card{"say \"hi\"\\\n\t\x01", std::string("nul\0byte", 8), {"\xE2\x82\xAC", "", "b"}};
  const std::string written = qf::json::Write(card);
  EXPECT_EQ(written, R"({"title":"say \"hi\"\\\n\t\u0001","code":"nul\u0000byte","tags":["€","","b"]})");
  qf::json::Reading<Card> back = qf::json::Read<Card>(written);
  EXPECT_TRUE(back.ok());
  EXPECT_EQ(back.record, card);

  EXPECT_EQ(qf::json::Write(Card{}), R"({"title":"untitled","code":"0","tags":["new"]})");
  // Bytes that are not UTF-8 cannot be carried by JSON; the document stays readable.
  qf::json::Reading<Card> replaced = qf::json::Read<Card>(qf::json::Write(Card{"bad \xFF byte", "0", {}}));
  // The lone 0xFF byte comes back as the three bytes EF BF BD, the UTF-8 form of U+FFFD, so this
  // is the one case here where a written record does not read back equal.
  EXPECT_TRUE(replaced.ok());
  EXPECT_EQ(replaced.record.title, "bad \xEF\xBF\xBD byte");
}

// ---- The ad configuration record ----

TEST(AdsRecordTest, EmptyDocumentYieldsTheDefaultsInTableOrder) {
  qf::json::Reading<Ads> reading = ReadAds("{}");
  ASSERT_TRUE(reading.ok());
  // The defaults that the document format fixes; the makers' ids have their own test.
  const std::pair<const char*, nlohmann::json> table[] = {
      {"appLink", ""},
      {"accountLink", ""},
      {"promotedAppLink", ""},
      {"Extras_key", "(0_off) (1_fb^s) (2_fb^v) (3_uni^v) (4_uni^r)"},
      {"adAfterPlay", "0"},
      {"TimetoDelayAdinSeconds", "10"},
      {"shouldbanneradshowinmatch", "1"},
      {"mainmenucount", "1"},
      {"gameovercount", "1"},
      {"pausemenucount", "1"},
      {"onbecomeactivecount", "1"},
      {"onplayingcount", "1"},
      {"adsSwitch", "1"},
      {"admobAppID", ""},
      {"admobBanner", ""},
      {"admobStatic", ""},
      {"admobVideo", ""},
      {"admobRewarded", ""},
      {"admobNative", ""},
      {"unity_app_id", ""},
      {"applovinAppID", nullptr},
      {"ironSourceAppID", ""},
      {"fbAppID", nullptr},
      {"fbBanner", nullptr},
      {"fbInterstitial", nullptr},
      {"fbRewarded", nullptr},
      {"crossPromoArray", nullptr},
      {"crossPromoVideoAd", nullptr},
      {"onBecomeActive", "0"},
      {"onGameover", "6+5+1+2+3+21"},
      {"onHalfSummaryMenu", "6+5+1+2+3+21"},
      {"onMainMenu", "1+2+3+21"},
      {"onPauseMenu", "1+2+3+21"},
      {"onPlaying", "0"},
      {"onRewarded", "9+12+8+10+20"},
      {"onMoreGames", "1"},
  };
  const std::string written = qf::json::Write(reading.record);
  // Also covers the rows that hold nullptr in the table: whatever their defaults are, an empty
  // document must give the same ones as a default-constructed record.
  EXPECT_EQ(written, qf::json::Write(Ads{}));
  // The ordered type is needed for the position checks, as plain nlohmann::json sorts its keys by
  // name. The size is asserted before the loop so that table[index] stays in range.
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(written);
  ASSERT_EQ(document.size(), std::size(table));
  size_t index = 0;
  for (auto it = document.begin(); it != document.end(); ++it, ++index) {
    EXPECT_EQ(it.key(), table[index].first) << "position " << index;
    // A nullptr row means the default is not compared here; its key and position have already been
    // checked.
    if (!table[index].second.is_null()) {
      EXPECT_EQ(it.value(), table[index].second) << it.key();
    }
  }
}

TEST(AdsRecordTest, MakersDefaultsHaveTheRequiredForms) {
  const Ads ads;
  // The Unity id below is read from a static of AdConstants and not from the record, so values
  // left by an earlier test have to be cleared first.
  AdConstants::ResetForLaunch();
  // regex_match has to match the whole string, so {86} demands exactly 86 characters and no
  // anchors are needed.
  EXPECT_TRUE(std::regex_match(ads.applovinAppID, std::regex("[A-Za-z0-9_-]{86}"))) << ads.applovinAppID;
  EXPECT_TRUE(std::regex_match(ads.fbAppID, std::regex("[0-9]{15}"))) << ads.fbAppID;
  for (const std::string* placement : {&ads.fbBanner, &ads.fbInterstitial, &ads.fbRewarded})
    EXPECT_TRUE(std::regex_match(*placement, std::regex("[0-9]{15}_[0-9]{15}"))) << *placement;
  EXPECT_TRUE(std::regex_match(AdConstants::unityAppID, std::regex("[0-9]{7}"))) << AdConstants::unityAppID;

  // At least one character is required after the slash that ends the host, so a bare site address
  // does not pass. The package pattern likewise needs at least two parts joined by a dot.
  const std::regex url("https://[a-z0-9.-]+/\\S+");
  const std::regex package("[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+");
  ASSERT_EQ(ads.crossPromoArray.size(), 4u);
  EXPECT_TRUE(std::regex_match(ads.crossPromoArray[0], url));
  EXPECT_TRUE(std::regex_match(ads.crossPromoArray[1], package));
  EXPECT_NE(ads.crossPromoArray[1], "games.quorbek.fight");  // another game, not this one
  EXPECT_EQ(ads.crossPromoArray[2], "");
  EXPECT_EQ(ads.crossPromoArray[3], "");
  ASSERT_EQ(ads.crossPromoVideoAd.size(), 3u);
  EXPECT_TRUE(std::regex_match(ads.crossPromoVideoAd[0], url));
  EXPECT_TRUE(std::regex_match(ads.crossPromoVideoAd[1], package));
  EXPECT_EQ(ads.crossPromoVideoAd[2], "videoFile.mp4");
}

TEST(AdsRecordTest, ReportsEveryProblemThatStopsTheDocument) {
  struct Case {
    const char* entry;  // one entry of an otherwise empty document
    Kind kind;
    const char* key;
    const char* value;
  };
  // WrongKind means the JSON type is wrong; BadValue means a string of the right type whose text
  // cannot be used. For the numeric settings that rules out an empty text, trailing letters as in
  // "1x" and fractions as in "1.5".
  const Case cases[] = {
      {R"("appLink":5)", Kind::WrongKind, "appLink", "5"},
      {R"("adAfterPlay":0)", Kind::WrongKind, "adAfterPlay", "0"},  // numbers are written as strings
      {R"("onMoreGames":null)", Kind::WrongKind, "onMoreGames", "null"},
      {R"("crossPromoArray":"a")", Kind::WrongKind, "crossPromoArray", R"("a")"},
      {R"("crossPromoVideoAd":["a",2,"c"])", Kind::WrongKind, "crossPromoVideoAd", R"(["a",2,"c"])"},
      {R"("adsSwitch":"on")", Kind::BadValue, "adsSwitch", R"("on")"},
      {R"("adAfterPlay":"1x")", Kind::BadValue, "adAfterPlay", R"("1x")"},
      {R"("TimetoDelayAdinSeconds":"1.5")", Kind::BadValue, "TimetoDelayAdinSeconds", R"("1.5")"},
      {R"("shouldbanneradshowinmatch":"")", Kind::BadValue, "shouldbanneradshowinmatch", R"("")"},
      {R"("onMoreGames":"")", Kind::BadValue, "onMoreGames", R"("")"},
      {R"("onMoreGames":"x1")", Kind::BadValue, "onMoreGames", R"("x1")"},
  };
  for (const Case& c : cases) {
    qf::json::Reading<Ads> reading = ReadAds(std::string("{") + c.entry + "}");
    ASSERT_EQ(reading.problems.size(), 1u) << c.entry;
    EXPECT_EQ(reading.problems[0].kind, c.kind) << c.entry;
    EXPECT_EQ(reading.problems[0].key, c.key) << c.entry;
    EXPECT_EQ(reading.problems[0].value, c.value) << c.entry;
    EXPECT_NE(reading.problems[0].message.find(c.key), std::string::npos) << reading.problems[0].message;
    EXPECT_NE(reading.problems[0].message.find(c.value), std::string::npos) << reading.problems[0].message;
  }

  // All at once: every problem is reported, not just the first.
  qf::json::Reading<Ads> all = ReadAds(
      R"({"onMoreGames":"x1","appLink":5,"crossPromoVideoAd":["a",2],"crossPromoArray":"a","adsSwitch":"on",)"
      R"("adAfterPlay":"1x","TimetoDelayAdinSeconds":"1.5","shouldbanneradshowinmatch":""})");
  std::vector<std::string> keys;
  for (const Problem& problem : all.problems) keys.push_back(problem.key);
  // Problems come in two groups: first the wrong kinds in table order, then the bad values in an
  // order of their own. That is why adsSwitch precedes adAfterPlay here although the table of
  // defaults has them the other way round.
  EXPECT_EQ(keys, (std::vector<std::string>{"appLink", "crossPromoArray", "crossPromoVideoAd", "adsSwitch", "adAfterPlay",
                                            "TimetoDelayAdinSeconds", "shouldbanneradshowinmatch", "onMoreGames"}));

  // With a syntax error there are no fields to judge, so it is expected alone.
  qf::json::Reading<Ads> broken = ReadAds(R"({"adsSwitch":"1",})");
  ASSERT_EQ(broken.problems.size(), 1u);
  EXPECT_EQ(broken.problems[0].kind, Kind::NotJson);
}

TEST(AdsRecordTest, ValuesThatDoNotStopTheDocument) {
  // Counts read as "off" and priority lists end the dispatcher's walk: neither stops the document.
  const char* documents[] = {
      R"({"mainmenucount":"abc","gameovercount":"","pausemenucount":"-2"})",
      R"({"onGameover":"1++2","onPlaying":"","onRewarded":"x"})",
      R"({"adsSwitch":" 5 ","adAfterPlay":"+1","TimetoDelayAdinSeconds":"-3","shouldbanneradshowinmatch":"2"})",
      R"({"onMoreGames":"25"})",
      R"({"crossPromoArray":[],"crossPromoVideoAd":["only one"]})",
  };
  // The third document marks how lenient the numeric settings are: surrounding spaces, a plus sign
  // and negative numbers pass, and the banner switch accepts 2. onMoreGames is stricter than the
  // other lists, since an empty text or "x1" is refused there but tolerated in onPlaying and
  // onRewarded.
  for (const char* document : documents) {
    qf::json::Reading<Ads> reading = ReadAds(document);
    // The streamed operands are evaluated only when the check fails, so problems[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(reading.ok()) << document << ": " << reading.problems[0].message;
  }
}

std::filesystem::path JsonTestSuite() {
  // A variable that is set but empty still wins over the default folder, and the directory check
  // in the test then fails.
  if (const char* dir = std::getenv("QF_JSON_TEST_SUITE")) return dir;
  return "/work/shared/testdata/JSONTestSuite/test_parsing";
}

// The JSON parsing suite: n_ files must be refused as not JSON, y_ files are valid JSON (those
// that are objects apply, or are refused for a value of the wrong kind), i_ files may go either
// way. None may crash, and every problem must be loggable.
TEST(AdsRecordTest, JsonTestSuiteDocumentsAreAppliedOrRefusedCleanly) {
  const std::filesystem::path folder = JsonTestSuite();
  // Stops the test here with a hint, because directory_iterator would throw on a folder that does
  // not exist.
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " (set QF_JSON_TEST_SUITE)";
  int refused = 0, objects = 0, files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Binary mode and the stream-buffer iterators hand over the bytes unchanged, whitespace
    // included, which matters for files that are malformed on purpose. The extra parentheses
    // around the first iterator keep the next statement from being parsed as a function
    // declaration.
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    // Applying a record changes statics that outlive the loop pass, so each document starts from
    // the launch values.
    AdConstants::ResetForLaunch();
    qf::json::Reading<Ads> reading = ReadAds(text);
    for (const Problem& problem : reading.problems) EXPECT_TRUE(ValidUtf8(problem.message)) << name;
    // Looking at the first problem is enough, because a document that is not JSON or not an object
    // is expected to yield a single problem.
    const bool notJson = !reading.problems.empty() && reading.problems[0].kind == Kind::NotJson;
    const bool notObject = !reading.problems.empty() && reading.problems[0].kind == Kind::NotObject;
    if (name.starts_with("n_")) {
      ++refused;
      ASSERT_EQ(reading.problems.size(), 1u) << name;
      EXPECT_TRUE(notJson) << name << ": " << reading.problems[0].message;
      EXPECT_GE(reading.problems[0].line, 1u) << name;
      EXPECT_GE(reading.problems[0].column, 1u) << name;
    } else if (name.starts_with("y_")) {
      EXPECT_FALSE(notJson) << name << ": " << reading.problems[0].message;
      // A valid array or scalar is rightly refused as not an object; it has no fields to check and
      // nothing to apply, so it is not counted in objects.
      if (notObject) continue;
      ++objects;
      for (const Problem& problem : reading.problems)
        EXPECT_TRUE(problem.kind == Kind::WrongKind || problem.kind == Kind::BadValue) << name << ": " << problem.message;
    }
    // Reached by the i_ files as well: whichever way the parser decides, a document it accepts
    // must also apply.
    if (reading.ok()) {
      EXPECT_TRUE(ApplyToAdConstants(reading.record)) << name;
    }
  }
  AdConstants::ResetForLaunch();
  // Lower bounds instead of exact counts: they keep an empty or partial folder from passing with
  // hardly anything checked, yet allow the suite to grow.
  EXPECT_GT(files, 300);
  EXPECT_GT(refused, 150);
  EXPECT_GT(objects, 10);
}

}  // namespace
