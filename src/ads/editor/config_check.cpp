/*
 * Turns an ad configuration into a list of findings that say what each doubtful value does in the
 * game. Errors are values that stop the document from being applied; warnings are values that can
 * be read but leave a placement, a button or a house ad without effect. CheckDocument reads the
 * text, converts the reader's problems, runs CheckRecord over the resulting record and then looks
 * for unknown keys. CheckRecord also works alone on a record in memory. Both sort by the record's
 * field order, with a stable sort that keeps findings on one key in the order they were made.
 */
#include "ads/editor/config_check.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>

#include "ads/ad_vocabulary.h"
#include "engine/json/mapper.h"
#include "engine/json/parse.h"

namespace {

using Severity = Finding::Severity;

constexpr const char* kNotApplied =
    "the document cannot be applied; the game falls back to the shipped document, then to the built-in defaults";

// A value as the loader's error lines show it: JSON text, shortened when long.
std::string Quoted(const std::string& text) { return qf::json::BadValue("", text, "").value; }

Finding Warn(const char* key, const std::string& value, std::string consequence) {
  return {Severity::Warning, key, Quoted(value), std::move(consequence)};
}

// Codes 1 and 5 become "1+5".
std::string Join(const std::vector<int>& codes) {
  std::string out;
  for (int code : codes) out += (out.empty() ? "" : "+") + std::to_string(code);
  return out;
}

// A code added to AdCode must be added here as well, or CheckList reports it as doing nothing.
bool KnownCode(int code) {
  using namespace AdCode;
  for (int known : {kOff, kAdmobStatic, kAudienceInterstitial, kAdmobVideo, kUnityVideo, kUnityRewarded, kAdmobRewarded,
                    kAudienceRewarded, kEndOfRewarded, kNoAds, kHouseImage, kHouseVideo})
    if (code == known) return true;
  return false;
}

// ParseCount's 0 stands for a count that cannot be used. The table points into the record, so it
// may not outlive this call.
void CheckCounts(const Ads& r, std::vector<Finding>& out) {
  const std::tuple<const char*, const std::string*, const char*> counts[] = {
      {"mainmenucount", &r.mainmenucount, "OnMainMenu"},
      {"gameovercount", &r.gameovercount, "OnGameOver"},
      {"pausemenucount", &r.pausemenucount, "OnPause"},
      {"onbecomeactivecount", &r.onbecomeactivecount, "OnBecomeActive"},
      {"onplayingcount", &r.onplayingcount, "OnPlaying"},
  };
  for (auto [key, value, placement] : counts)
    if (AdVocabulary::ParseCount(*value) == 0)
      out.push_back(Warn(
          key, *value, std::string("not a count of at least 1: the ") + placement + " placement shows no ads at all"));
}

// Follows the list as the dispatcher would walk it. `tried` starts as the codes parsed and is cut
// after the house video, so the later checks judge only codes that can be reached. The placement
// text is more than wording here: "OnRewarded" switches the rules for code 20.
void CheckList(const char* key, const std::string& value, const char* placement, std::vector<Finding>& out) {
  const bool rewarded = std::string_view(placement) == "OnRewarded";
  const AdVocabulary::PriorityList list = AdVocabulary::ParsePriorityList(value);
  std::vector<int> tried = list.codes;
  auto houseVideo = std::find(tried.begin(), tried.end(), AdCode::kHouseVideo);
  if (houseVideo != tried.end() && houseVideo + 1 != tried.end()) {
    out.push_back(Warn(key, value, "codes after 26 are never tried: the house video ad always ends the walk"));
    // Codes 1, 26, 5 leave 1, 26; the 5 is covered by the warning above and not examined further.
    tried.erase(houseVideo + 1, tried.end());
  }
  // A code repeated in the list is warned about once.
  std::vector<int> reported;
  for (int code : tried) {
    if (std::find(reported.begin(), reported.end(), code) != reported.end()) continue;
    if (!KnownCode(code)) {
      out.push_back(
          Warn(key, value, "code " + std::to_string(code) + " does nothing; the walk goes on to the next code"));
      reported.push_back(code);
    } else if (code == AdCode::kEndOfRewarded && !rewarded) {
      out.push_back(Warn(key, value, "code 20 does nothing here: it only answers a rewarded request still pending"));
      reported.push_back(code);
    }
  }
  if (!list.ok()) {
    // badPart counts from 0 and the message from 1. With badPart 2, some bad text and codes 1 and
    // 5 before it, the finding says that part 3 is not an ad code and that the request is
    // abandoned there, after trying 1+5. The empty value is tested first, so badPart is not
    // consulted for it.
    std::string what = value.empty()          ? std::string("the list is empty")
                       : list.badText.empty() ? "part " + std::to_string(*list.badPart + 1) + " is empty"
                                              : "part " + std::to_string(*list.badPart + 1) + " (" +
                                                    Quoted(list.badText) + ") is not an ad code";
    what += std::string(": the dispatcher abandons the ") + placement + " request there";
    what += list.codes.empty() ? ", so this placement never shows an ad" : ", after trying " + Join(list.codes);
    out.push_back(Warn(key, value, what));
  }
  // Searches `tried` and not the parsed codes: in 9, 26, 20 the 20 stands behind the house video,
  // so this warning is given along with the one about codes after 26.
  if (rewarded && std::find(tried.begin(), tried.end(), AdCode::kEndOfRewarded) == tried.end())
    out.push_back(Warn(key, value,
                       "the walk never reaches code 20: when no network shows a video the player gets no video and no "
                       "notice, and the rewarded request stays pending"));
}

// The key and the placement are not always spelled alike, as in onPauseMenu and OnPause. The key
// must be the document's own spelling, because Rank looks it up.
void CheckLists(const Ads& r, std::vector<Finding>& out) {
  CheckList("onBecomeActive", r.onBecomeActive, "OnBecomeActive", out);
  CheckList("onGameover", r.onGameover, "OnGameOver", out);
  CheckList("onHalfSummaryMenu", r.onHalfSummaryMenu, "OnHalfSummaryMenu", out);
  CheckList("onMainMenu", r.onMainMenu, "OnMainMenu", out);
  CheckList("onPauseMenu", r.onPauseMenu, "OnPause", out);
  CheckList("onPlaying", r.onPlaying, "OnPlaying", out);
  CheckList("onRewarded", r.onRewarded, "OnRewarded", out);
}

void CheckMoreGames(const Ads& r, std::vector<Finding>& out) {
  const std::optional<int> choice = AdVocabulary::ParseMoreGamesChoice(r.onMoreGames);
  if (!choice) return;  // an error, reported with the other values that stop the document
  // The length check stands apart from the chain after it, so one value can earn two warnings:
  // "12" is read as choice 1, and with an empty accountLink that is reported too. Choice 3 needs
  // no link and passes.
  const std::string read = "read as choice " + std::to_string(*choice);
  if (r.onMoreGames.size() > 1)
    out.push_back(Warn("onMoreGames", r.onMoreGames, "only the first character counts: " + read));
  if (*choice == 1 && r.accountLink.empty())
    out.push_back(Warn("onMoreGames", r.onMoreGames,
                       "choice 1 opens accountLink, which is empty: the more-games button does nothing"));
  else if (*choice == 2 && r.promotedAppLink.empty())
    out.push_back(Warn("onMoreGames", r.onMoreGames,
                       "choice 2 opens promotedAppLink, which is empty: the more-games button does nothing"));
  else if (*choice < 1 || *choice > 3)
    out.push_back(
        Warn("onMoreGames", r.onMoreGames,
             read + ", which does nothing: only 1 (accountLink), 2 (promotedAppLink) and 3 (a game-over ad) act"));
}

// `parts` names the strings by position, so its order must follow the array's. An array of 4
// against the 6 parts of the image house ad is reported as missing "icon URL, icon file". Extra
// strings are accepted, and empty ones count as present.
void CheckHouseArray(const char* key, const std::vector<std::string>& array, const char* reader,
                     const std::vector<const char*>& parts, std::vector<Finding>& out) {
  if (array.size() >= parts.size()) return;
  std::string missing;
  for (std::size_t i = array.size(); i < parts.size(); ++i)
    missing += (missing.empty() ? "" : ", ") + std::string(parts[i]);
  // Built without Warn, which would quote the array's JSON text a second time. The replace handler
  // matters because dump throws on invalid UTF-8 by default.
  out.push_back({Severity::Warning, key,
                 nlohmann::json(array).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                 "has " + std::to_string(array.size()) + " of the " + std::to_string(parts.size()) + " strings " +
                     reader + " reads; missing: " + missing});
}

void CheckHouseArrays(const Ads& r, std::vector<Finding>& out) {
  CheckHouseArray("crossPromoArray", r.crossPromoArray, "the image house ad",
                  {"picture URL", "package id", "picture file", "title", "icon URL", "icon file"}, out);
  CheckHouseArray("crossPromoVideoAd", r.crossPromoVideoAd, "the video house ad",
                  {"video URL", "package id", "video file"}, out);
}

// Where a key stands in the record, so findings read in the document's order; the document as
// a whole comes first and unknown keys last.
std::size_t Rank(const std::string& key) {
  if (key.empty()) return 0;
  auto fields = Ads::JsonFields();
  // The first field ranks 1, as 0 belongs to the whole document.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (key == fields[i].key) return i + 1;
  // CheckUnknownKeys tests for this same value to recognise a key outside the record.
  return std::numeric_limits<std::size_t>::max();
}

std::string Lowered(std::string text) {
  // The unsigned char parameter is needed because tolower is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

void CheckUnknownKeys(const std::string& document, std::vector<Finding>& out) {
  // The text is parsed again here, because the record has no place for keys it does not know.
  auto parsed = qf::json::Parse(document);
  if (!parsed || !parsed->is_object()) return;
  for (auto& [key, value] : parsed->items()) {
    if (Rank(key) != std::numeric_limits<std::size_t>::max()) continue;
    // The loop adds a hint when only the case differs: "OnPauseMenu" is answered with
    // "onPauseMenu".
    std::string consequence = "not a key of the configuration: ignored";
    for (const auto& field : Ads::JsonFields())
      if (Lowered(key) == Lowered(field.key))
        consequence += std::string(" (keys are case-sensitive: \"") + field.key + "\"?)";
    out.push_back({Severity::Warning, key, qf::json::Excerpt(value), consequence});
  }
}

Finding FromProblem(const qf::json::Problem& problem) {
  using Kind = qf::json::Problem::Kind;
  // These problems concern the text as a whole, so they carry a position and an empty key.
  // CheckDocument recognises them by that empty key.
  if (problem.kind == Kind::NotJson || problem.kind == Kind::NotObject)
    return {Severity::Error, "", "", problem.message + "; " + kNotApplied, problem.line, problem.column};
  // "key: expected WHAT, got VALUE" keeps what was expected.
  std::string expected = problem.message.substr(problem.key.size() + 2);
  // "mainmenucount: expected a string, got 10" has lost its key and the two characters after it,
  // and is cut here to "expected a string". Without ", got " the whole rest is kept. Both cuts
  // depend on the wording of the reader's messages.
  expected = expected.substr(0, expected.rfind(", got "));
  if (problem.kind == Kind::WrongKind && expected == "expected a string")
    expected += " (numbers are written as strings: \"10\", not 10)";
  return {Severity::Error, problem.key, problem.value, expected + "; " + kNotApplied};
}

}  // namespace

// A finding on the whole document has no key and prints only its consequence. The line and column
// are not added, so a caller that wants them reads the fields.
std::string Finding::Describe() const {
  std::string out = severity == Severity::Error ? "error: " : "warning: ";
  if (!key.empty()) out += key + " " + value + ": ";
  return out + consequence;
}

std::vector<Finding> CheckRecord(const Ads& record) {
  std::vector<Finding> findings;
  // Errors go in first, so after the stable sort they precede the warnings on the same key.
  for (const qf::json::Problem& problem : CheckAds(record)) findings.push_back(FromProblem(problem));
  CheckCounts(record, findings);
  CheckLists(record, findings);
  CheckMoreGames(record, findings);
  CheckHouseArrays(record, findings);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return Rank(a.key) < Rank(b.key); });
  return findings;
}

std::vector<Finding> CheckDocument(const std::string& document) {
  qf::json::Reading<Ads> reading = qf::json::Read<Ads>(document);
  std::vector<Finding> findings;
  for (const qf::json::Problem& problem : reading.problems) findings.push_back(FromProblem(problem));
  // An empty key in front means the text was not a JSON object, so there is no record worth
  // checking.
  const bool readable = findings.empty() || !findings.front().key.empty();
  if (!readable) return findings;
  // A key of the wrong kind was not read; what the record holds for it is only the default.
  auto unread = [&](const std::string& key) {
    return std::any_of(reading.problems.begin(), reading.problems.end(), [&](auto& p) { return p.key == key; });
  };
  // Dropping these also avoids a second report on the same key: a mainmenucount written as the
  // number 10 gets its error alone, with no warning about the default count.
  for (Finding& finding : CheckRecord(reading.record))
    if (!unread(finding.key)) findings.push_back(std::move(finding));
  CheckUnknownKeys(document, findings);
  // Sorted again because the reader's problems, the record's findings and the unknown keys were
  // appended one group after another.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return Rank(a.key) < Rank(b.key); });
  return findings;
}

// Warnings alone give false: such a document can still be applied.
bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; });
}
