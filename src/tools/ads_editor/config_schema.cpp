/*
 * Builds the schema by walking Ads::JsonFields(), the table that ties each JSON key to a member of
 * the record. Each field becomes one property: its description comes from a lookup table here, its
 * type from the kind of member pointer the field holds, and its default from a default-constructed
 * record. Patterns are then laid over a few string keys whose text must have a certain form. The
 * properties are kept in an ordered_json, so they come out in the order of the field table.
 */
#include "tools/ads_editor/config_schema.h"

#include <string_view>

#include "adconfig/ads.h"

namespace {

using nlohmann::ordered_json;

// A strict integer that fits an int: blanks around, an optional sign, at most nine digits.
constexpr const char* kIntegerPattern = "^[ \\t\\n\\r]*[+-]?[0-9]{1,9}[ \\t\\n\\r]*$";

struct KeyText {
  const char* key;
  const char* description;
};

// A key without a row still reaches the schema, but with the network-id text of DescriptionOf. A
// new field that is no such id therefore needs a row here.
constexpr KeyText kDescriptions[] = {
    {"appLink", "store package id of the game itself (the rate dialog's store link)"},
    {"accountLink", "URL of the makers' page in the store (more-games choice 1)"},
    {"promotedAppLink", "URL of a promoted game (more-games choice 2)"},
    {"Extras_key", "a note for the document's editors; nothing reads it"},
    {"adAfterPlay", "0 = off; otherwise no main-menu, pause or playing ad until the first game over"},
    {"TimetoDelayAdinSeconds", "seconds after a return from a pause before a delayed placement may show an ad"},
    {"shouldbanneradshowinmatch", "1 = banners may show; any other value = none"},
    {"mainmenucount", "OnMainMenu shows on every Nth request; below 1 or not a number = never"},
    {"gameovercount", "OnGameOver shows on every Nth request; below 1 or not a number = never"},
    {"pausemenucount", "OnPause shows on every Nth request; below 1 or not a number = never"},
    {"onbecomeactivecount", "OnBecomeActive shows on every Nth request; below 1 or not a number = never"},
    {"onplayingcount", "OnPlaying shows on every Nth request; below 1 or not a number = never"},
    {"adsSwitch", "0 = every placement does nothing; any other value = on"},
    {"crossPromoArray", "image house ad: picture URL, package id, picture file, title, icon URL, icon file"},
    {"crossPromoVideoAd", "video house ad: video URL, package id, video file"},
    {"onBecomeActive", "priority list of OnBecomeActive: ad codes joined by +"},
    {"onGameover", "priority list of OnGameOver: ad codes joined by +"},
    {"onHalfSummaryMenu", "priority list of OnHalfSummaryMenu: ad codes joined by +"},
    {"onMainMenu", "priority list of OnMainMenu: ad codes joined by +"},
    {"onPauseMenu", "priority list of OnPause: ad codes joined by +"},
    {"onPlaying", "priority list of OnPlaying: ad codes joined by +"},
    {"onRewarded", "priority list of OnRewarded: ad codes joined by +"},
    {"onMoreGames", "more-games choice, its first character: 1 accountLink, 2 promotedAppLink, 3 a game-over ad"},
};

const char* DescriptionOf(std::string_view key) {
  for (const KeyText& text : kDescriptions)
    if (key == text.key) return text.description;
  return "an id of an ad network's account, app or ad unit";
}

// The count keys stay out on purpose: text that is not a number is allowed there and means that
// the placement does not show.
bool IsStrictInteger(std::string_view key) {
  return key == "adAfterPlay" || key == "TimetoDelayAdinSeconds" || key == "shouldbanneradshowinmatch" ||
         key == "adsSwitch";
}

}  // namespace

nlohmann::ordered_json ConfigSchema() {
  const Ads defaults;
  ordered_json properties = ordered_json::object();
  for (const qf::json::Field<Ads>& field : Ads::JsonFields()) {
    ordered_json property = {{"description", DescriptionOf(field.key)}};
    // The field's member is a variant. get_if yields null for an array field, and the else branch
    // then relies on std::get finding a vector member; another kind of member would need its own
    // branch.
    if (auto* text = std::get_if<std::string Ads::*>(&field.member)) {
      property["type"] = "string";
      if (IsStrictInteger(field.key)) property["pattern"] = kIntegerPattern;
      // The pattern is anchored at the start only, because the first character alone makes the
      // choice: "3" and "3abc" pass, "" and "x3" do not.
      if (std::string_view(field.key) == "onMoreGames") property["pattern"] = "^[0-9]";
      property["default"] = defaults.*(*text);
    } else {
      property["type"] = "array";
      property["items"] = {{"type", "string"}};
      property["default"] = defaults.*std::get<std::vector<std::string> Ads::*>(field.member);
    }
    properties[field.key] = property;
  }
  // There is no "required" list and no "additionalProperties" rule, which is what lets documents
  // with missing or unknown keys pass.
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "Quorbek Fight ad configuration"},
          {"description",
           "The ad configuration document. Every value is a string except the two house-ad arrays; a missing key "
           "keeps its default and unknown keys are ignored."},
          {"type", "object"},
          {"properties", properties}};
}
