// The JSON Schema of the configuration document: the copy in docs/ is what the tool prints, and
// it accepts exactly the documents the game can apply, the shipped ones among them.
#include "tools/ads_editor/config_schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "adconfig/config_check.h"
#include "ads/editor/project_fixture.h"

namespace {

using nlohmann::json;

// The part of JSON Schema the document's schema uses: type, properties, items and pattern.
// Answers the first place where `value` breaks `schema`, empty when it does not.
std::string Violation(const json& schema, const json& value, const std::string& where = "$") {
  if (schema.contains("type")) {
    const std::string type = schema["type"];
    const bool fits = (type == "object" && value.is_object()) || (type == "array" && value.is_array()) ||
                      (type == "string" && value.is_string());
    if (!fits) return where + ": not of type " + type;
  }
  if (schema.contains("pattern") && !std::regex_search(value.get<std::string>(), std::regex(schema["pattern"].get<std::string>())))
    return where + ": does not match " + schema["pattern"].get<std::string>();
  if (schema.contains("properties"))
    for (auto& [key, property] : schema["properties"].items())
      if (value.contains(key))
        if (auto broken = Violation(property, value[key], where + "." + key); !broken.empty()) return broken;
  if (schema.contains("items"))
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto broken = Violation(schema["items"], value[i], where + "[" + std::to_string(i) + "]"); !broken.empty())
        return broken;
  return "";
}

json Schema() { return json::parse(ConfigSchema().dump()); }

TEST(ConfigSchemaTest, TheDocsCopyIsWhatTheToolPrints) {
  const auto run = qf::test::RunTool({"schema"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, qf::test::ReadFile(qf::test::SourceDir() + "/docs/ads-config.schema.json"));
}

TEST(ConfigSchemaTest, TheShippedDocumentsFitIt) {
  for (const char* name : {"androidJson.json", "iosJson.json"}) {
    const json document = json::parse(qf::test::ReadFile(qf::test::SourceDir() + "/assets/config/" + name));
    EXPECT_EQ(Violation(Schema(), document), "") << name;
  }
}

// Each document is refused by the schema exactly when validate finds an error in it.
TEST(ConfigSchemaTest, ItRefusesWhatValidateCallsAnError) {
  json shipped = json::parse(qf::test::ReadFile(qf::test::ProjectFolder::ShippedDocumentPath()));
  const json changes[] = {
      json::object(),
      {{"gameovercount", 3}},
      {{"crossPromoVideoAd", {"a", 1, "c"}}},
      {{"crossPromoArray", "one"}},
      {{"adAfterPlay", "1.5"}},
      {{"adsSwitch", "on"}},
      {{"adsSwitch", " -7 "}},
      {{"TimetoDelayAdinSeconds", "-5"}},
      {{"shouldbanneradshowinmatch", ""}},
      {{"mainmenucount", "abc"}},
      {{"onGameover", "6++5"}},
      {{"onMoreGames", ""}},
      {{"onMoreGames", "x1"}},
      {{"onMoreGames", "95"}},
      {{"adSwitch", 0}},
      {{"appLink", nullptr}},
  };
  for (const json& change : changes) {
    json document = shipped;
    document.merge_patch(change);
    if (change.contains("appLink")) document["appLink"] = nullptr;  // merge_patch would drop it
    const bool refused = !Violation(Schema(), document).empty();
    EXPECT_EQ(refused, HasErrors(CheckDocument(document.dump()))) << change.dump() << " " << Violation(Schema(), document);
  }
}

}  // namespace
