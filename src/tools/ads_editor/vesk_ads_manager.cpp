/*
 * Keeps an editable copy of the ad settings in step with the record that is read from and written
 * to JSON. Loading goes from text to adsObject to editable; saving goes back from editable to
 * adsObject, then to compact JSON, then to the spaced-out text that is returned. FieldsOf hands
 * out pointers into the asset, so a change made through one of its editable entries reaches the
 * document at the next saveValues.
 */
#include "tools/ads_editor/vesk_ads_manager.h"

#include <variant>

#include "adconfig/ad_vocabulary.h"
#include "engine/platform/log.h"

namespace {

// The counts show as what the game reads: "007" as "7", anything that is not a count as "0".
void NormaliseCount(std::string& count) { count = std::to_string(AdVocabulary::ParseCount(count)); }

// Only the first character of the more-games choice counts; a whole UTF-8 character is kept so
// the copy stays valid text.
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return text;
  // The first byte is taken unchecked, then the continuation bytes (10xxxxxx) after it: "25" gives
  // "2", and a two-byte letter followed by "5" gives both bytes of the letter.
  std::size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return text.substr(0, length);
}

}  // namespace

Ads VeskAdsManager::EditableDefaults() {
  Ads defaults;
  defaults.TimetoDelayAdinSeconds = "8";
  defaults.applovinAppID = "none";
  defaults.ironSourceAppID = "none";
  return defaults;
}

std::vector<qf::json::Problem> VeskAdsManager::loadValues(const std::string& document) {
  qf::json::Reading<Ads> reading = qf::json::Read<Ads>(document);
  if (!reading.ok()) return reading.problems;
  adsObject = std::move(reading.record);
  AssignAdsKeys();
  return {};
}

// Only the editable copy is tidied. After loading a count of "007", editable holds "7" while
// adsObject keeps "007" until AssignAdsKeysToJson overwrites it.
void VeskAdsManager::AssignAdsKeys() {
  editable = adsObject;
  for (std::string* count : {&editable.mainmenucount, &editable.gameovercount, &editable.pausemenucount,
                             &editable.onbecomeactivecount, &editable.onplayingcount})
    NormaliseCount(*count);
  editable.onMoreGames = FirstCharacter(editable.onMoreGames);
}

void VeskAdsManager::AssignAdsKeysToJson() { adsObject = editable; }

std::string VeskAdsManager::saveValues() {
  AssignAdsKeysToJson();
  json = qf::json::Write(adsObject);
  qf::Log::Info("JSON Saved:\n" + json);
  return LayOutForPeople(json);
}

std::vector<AssetField> FieldsOf(VeskAdsManager& asset) {
  std::vector<AssetField> fields = {{"androidJsonfile", &asset.androidJsonfile, false},
                                    {"iosJsonfile", &asset.iosJsonfile, false},
                                    {"json", &asset.json, false},
                                    {"androidPath", &asset.androidPath, false}};
  for (const qf::json::Field<Ads>& field : Ads::JsonFields()) {
    const std::string name = field.key == std::string_view("adsSwitch") ? "adSwitch" : field.key;
    // The member pointers differ in type, text or list of texts, so each is visited to get the
    // matching pointer for the variant.
    std::visit([&](auto member) { fields.push_back({name, &(asset.editable.*member), true}); }, field.member);
  }
  const std::pair<const char*, std::string*> rest[] = {
      {"veskAdVersion", &asset.veskAdVersion}, {"recieverEmail", &asset.recieverEmail},
      {"emailSubject", &asset.emailSubject},   {"gameBitbubketId", &asset.gameBitbubketId},
      {"smtpHost", &asset.smtpHost},           {"smtpPort", &asset.smtpPort},
      {"senderEmail", &asset.senderEmail},     {"smtpPasswordFile", &asset.smtpPasswordFile}};
  for (auto [name, value] : rest) fields.push_back({name, value, false});
  return fields;
}

std::string LayOutForPeople(const std::string& compactJson) {
  constexpr const char* kBreak = "\n\n";
  std::string out;
  out.reserve(compactJson.size() * 2);
  bool inString = false, escaped = false;
  for (char c : compactJson) {
    if (inString) {
      out += c;
      // The character after a backslash never ends the string, so in "a\",b" the inner quote and
      // comma stay part of the text.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '}') out += kBreak;
    out += c;
    // For example {"a":"1","b":"2"} gets breaks after the brace and the comma and before the
    // closing brace. Square brackets add none, but commas inside arrays do.
    if (c == ',' || c == '{') out += kBreak;
  }
  return out;
}
