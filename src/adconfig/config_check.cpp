/*
 * Turns an ad configuration into findings: errors that stop it from being applied, and warnings
 * about values that apply but do little or nothing. CheckRecord judges a filled record; its checks
 * append to one vector, which is then sorted into field order. CheckDocument starts from text: it
 * scans for the places of the keys, parses, fills a record, passes it to CheckRecord and adds what
 * a record cannot show, such as unknown and repeated keys. Last it gives the findings their lines
 * and columns and sorts by them.
 */
#include "adconfig/config_check.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "adconfig/ad_vocabulary.h"
#include "engine/json/mapper.h"

namespace {

using Severity = Finding::Severity;
using nlohmann::json;

constexpr const char* kNotApplied =
    "the document cannot be applied; the game falls back to the shipped document, then to the built-in defaults";
// Beyond these the values still apply, but hardly as anyone means them.
constexpr int kLongestSensibleDelay = 3600;
// The limit itself still passes: a count of 100 gives no warning, 101 does.
constexpr int kLargestSensibleCount = 100;

// A value as the loader's error lines show it: JSON text, shortened when long.
std::string Quoted(const std::string& text) { return qf::json::BadValue("", text, "").value; }

// The message must begin with the key: CheckDocument inserts its note about a left-out key right
// behind it, at key.size(). alsoReads names further keys whose values led to the finding.
Finding Warn(const char* key, const std::string& value, std::string message, std::string consequence,
             std::vector<std::string> alsoReads = {}) {
  Finding finding{Severity::Warning, key, std::string(key) + " " + Quoted(value) + ": " + std::move(message),
                  std::move(consequence)};
  finding.alsoReads = std::move(alsoReads);
  return finding;
}

// Writes codes back in the document's form: {6, 5, 1} gives "6+5+1".
std::string Join(const std::vector<int>& codes) {
  std::string out;
  for (int code : codes) out += (out.empty() ? "" : "+") + std::to_string(code);
  return out;
}

// A code added to AdCode must be added to this list too, or CheckList reports it as no ad code.
bool KnownCode(int code) {
  using namespace AdCode;
  for (int known : {kOff, kAdmobStatic, kAudienceInterstitial, kAdmobVideo, kUnityVideo, kUnityRewarded, kAdmobRewarded,
                    kAudienceRewarded, kEndOfRewarded, kNoAds, kHouseImage, kHouseVideo})
    if (code == known) return true;
  return false;
}

void CheckCounts(const Ads& r, std::vector<Finding>& out) {
  const std::tuple<const char*, const std::string*, const char*> counts[] = {
      {"mainmenucount", &r.mainmenucount, "OnMainMenu"},
      {"gameovercount", &r.gameovercount, "OnGameOver"},
      {"pausemenucount", &r.pausemenucount, "OnPause"},
      {"onbecomeactivecount", &r.onbecomeactivecount, "OnBecomeActive"},
      {"onplayingcount", &r.onplayingcount, "OnPlaying"},
  };
  for (auto [key, value, placement] : counts) {
    // ParseCount turns bad text and numbers below 1 alike into 0, so "abc", "0" and "-3" get the
    // same warning. Counts do not stop a document, so this is the one place where a bad count is
    // reported.
    const int count = AdVocabulary::ParseCount(*value);
    if (count == 0)
      out.push_back(Warn(key, *value, "not a count of at least 1",
                         std::string("the ") + placement + " placement shows no ads at all"));
    else if (count > kLargestSensibleCount)
      out.push_back(Warn(key, *value, "more than " + std::to_string(kLargestSensibleCount),
                         std::string("only every ") + std::to_string(count) + " " + placement +
                             " requests walk the list: practically never an ad"));
  }
}

// Integers that apply whatever they are, but only some values mean something.
void CheckRanges(const Ads& r, std::vector<Finding>& out) {
  // Text that is no integer is passed over here and in the loop below, because CheckAds already
  // reports it as an error. Delays from 0 to 3600 give no warning.
  if (auto delay = AdVocabulary::ParseStrictInt(r.TimetoDelayAdinSeconds)) {
    if (*delay < 0)
      out.push_back(Warn("TimetoDelayAdinSeconds", r.TimetoDelayAdinSeconds, "a negative delay",
                         "nothing is held back after a return from a pause"));
    else if (*delay > kLongestSensibleDelay)
      out.push_back(Warn("TimetoDelayAdinSeconds", r.TimetoDelayAdinSeconds, "more than an hour",
                         "after a return from a pause the delayed placements show nothing for that long"));
  }
  const std::tuple<const char*, const std::string*, const char*> switches[] = {
      {"adAfterPlay", &r.adAfterPlay, "any value but 0 acts as 1: no menu, pause or playing ad before the first game over"},
      {"adsSwitch", &r.adsSwitch, "any value but 0 acts as 1: the placements are on"},
      {"shouldbanneradshowinmatch", &r.shouldbanneradshowinmatch, "only 1 shows banners: this value shows none"},
  };
  for (auto [key, value, consequence] : switches)
    if (auto number = AdVocabulary::ParseStrictInt(*value); number && *number != 0 && *number != 1)
      out.push_back(Warn(key, *value, "neither 0 nor 1", consequence));
}

// Follows the list as the dispatcher would and warns about parts that have no effect. The default
// "9+12+8+10+20" for OnRewarded gives two warnings, for 12 and 8; its 20 is known, allowed in this
// placement and reached.
void CheckList(const char* key, const std::string& value, const char* placement, std::vector<Finding>& out) {
  const bool rewarded = std::string_view(placement) == "OnRewarded";
  const AdVocabulary::PriorityList list = AdVocabulary::ParsePriorityList(value);
  std::vector<int> tried = list.codes;
  auto houseVideo = std::find(tried.begin(), tried.end(), AdCode::kHouseVideo);
  if (houseVideo != tried.end() && houseVideo + 1 != tried.end()) {
    out.push_back(Warn(key, value, "codes after 26 are never tried", "the house video ad always ends the walk"));
    // Cutting the list here keeps the checks below to codes that can be reached: "25+26+21"
    // becomes 25, 26. An unknown code behind 26 therefore gets no warning of its own.
    tried.erase(houseVideo + 1, tried.end());
  }
  // Holds the codes already warned about, so "7+7+7" gives one warning instead of three.
  std::vector<int> reported;
  for (int code : tried) {
    if (std::find(reported.begin(), reported.end(), code) != reported.end()) continue;
    if (!KnownCode(code)) {
      out.push_back(Warn(key, value, "code " + std::to_string(code) + " is no ad code",
                         "it does nothing; the walk goes on to the next code"));
      reported.push_back(code);
    } else if (code == AdCode::kEndOfRewarded && !rewarded) {
      out.push_back(Warn(key, value, "code 20 does nothing here",
                         "it only answers a rewarded request still pending"));
      reported.push_back(code);
    }
  }
  if (!list.ok()) {
    // badPart counts from 0 and the message from 1: "6+x+5" has badPart 1 and reads as part 2,
    // after trying 6. An empty value is tested first, since it also parses as one empty part.
    std::string what = value.empty()          ? std::string("the list is empty")
                       : list.badText.empty() ? "part " + std::to_string(*list.badPart + 1) + " is empty"
                                              : "part " + std::to_string(*list.badPart + 1) + " (" +
                                                    Quoted(list.badText) + ") is not an ad code";
    std::string consequence = std::string("the dispatcher abandons the ") + placement + " request there";
    consequence += list.codes.empty() ? ", so this placement never shows an ad" : ", after trying " + Join(list.codes);
    out.push_back(Warn(key, value, what, consequence));
  }
  // tried ends at the first 26 or the first bad part, so a 20 written behind either of them counts
  // as not reached, as in "9+10+x+20".
  if (rewarded && std::find(tried.begin(), tried.end(), AdCode::kEndOfRewarded) == tried.end())
    out.push_back(Warn(key, value, "the walk never reaches code 20",
                       "when no network shows a video the player gets no video and no notice, and the rewarded "
                       "request stays pending"));
}

// Key and placement names are not always the same word, as with onPauseMenu and OnPause, so both
// are passed. The placement must be spelled "OnRewarded" for the rewarded rules of CheckList to
// apply.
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
  const std::string read = "read as choice " + std::to_string(*choice);
  // This test stands apart from the chain below, so one value can give two warnings: "25" is read
  // as choice 2 and, with an empty promotedAppLink, is also reported for the missing link.
  if (r.onMoreGames.size() > 1)
    out.push_back(Warn("onMoreGames", r.onMoreGames, "only the first character counts", read));
  if (*choice == 1 && r.accountLink.empty())
    out.push_back(Warn("onMoreGames", r.onMoreGames, "choice 1 opens accountLink, which is empty",
                       "the more-games button does nothing", {"accountLink"}));
  else if (*choice == 2 && r.promotedAppLink.empty())
    out.push_back(Warn("onMoreGames", r.onMoreGames, "choice 2 opens promotedAppLink, which is empty",
                       "the more-games button does nothing", {"promotedAppLink"}));
  else if (*choice < 1 || *choice > 3)
    out.push_back(Warn("onMoreGames", r.onMoreGames, read + ", which does nothing",
                       "only 1 (accountLink), 2 (promotedAppLink) and 3 (a game-over ad) act"));
}

// parts names the elements in array order, so the missing ones are the names from array.size() on.
// The default crossPromoArray has four elements and lacks "icon URL, icon file". Extra elements
// are accepted, and an empty string counts as present.
void CheckHouseArray(const char* key, const std::vector<std::string>& array, const char* reader,
                     const std::vector<const char*>& parts, std::vector<Finding>& out) {
  if (array.size() >= parts.size()) return;
  std::string missing;
  for (std::size_t i = array.size(); i < parts.size(); ++i)
    missing += (missing.empty() ? "" : ", ") + std::string(parts[i]);
  // The replace handler puts a substitute character for invalid UTF-8; with the default handler
  // dump would throw.
  const std::string shown = json(array).dump(-1, ' ', false, json::error_handler_t::replace);
  out.push_back({Severity::Warning, key,
                 std::string(key) + " " + shown + ": has " + std::to_string(array.size()) + " of the " +
                     std::to_string(parts.size()) + " strings " + reader + " reads",
                 "missing: " + missing});
}

void CheckHouseArrays(const Ads& r, std::vector<Finding>& out) {
  CheckHouseArray("crossPromoArray", r.crossPromoArray, "the image house ad",
                  {"picture URL", "package id", "picture file", "title", "icon URL", "icon file"}, out);
  CheckHouseArray("crossPromoVideoAd", r.crossPromoVideoAd, "the video house ad",
                  {"video URL", "package id", "video file"}, out);
}

// Where a key stands in the record; unknown keys last.
std::size_t Rank(const std::string& key) {
  // An empty key, which findings about the whole document carry, sorts before the fields, whose
  // ranks start at 1.
  if (key.empty()) return 0;
  auto fields = Ads::JsonFields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (key == fields[i].key) return i + 1;
  // CheckUnknownKeys tests for this same value to tell an unknown key from a known one.
  return std::numeric_limits<std::size_t>::max();
}

std::string Lowered(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Rewrites a reading problem into the form the warnings use, with the key and value in front.
// Problems with the text as a whole have no key and bring their own line and column; keyed ones
// get their place later in CheckDocument.
Finding FromProblem(const qf::json::Problem& problem) {
  using Kind = qf::json::Problem::Kind;
  if (problem.kind == Kind::NotJson || problem.kind == Kind::NotObject) {
    // "not valid JSON at line 3, column 16: REASON" (or "nested deeper than ... at line 1,
    // column 40", with no reason): the place goes to the finding's position.
    std::string message = problem.message;
    if (auto at = message.find(" at line "); at != std::string::npos && problem.kind == Kind::NotJson) {
      // The search for the colon starts at the place, so a colon earlier in the message is not
      // taken for it. The result reads "not valid JSON: REASON".
      const auto reason = message.find(':', at);
      message = message.substr(0, at) + (reason == std::string::npos ? "" : message.substr(reason));
    }
    return {Severity::Error, "", message, kNotApplied, problem.line, problem.column};
  }
  std::string message = problem.message;
  if (problem.kind == Kind::WrongKind && message.find("expected a string") != std::string::npos)
    message += " (numbers are written as strings: \"10\", not 10)";
  // "key: expected WHAT, got VALUE" reads "key VALUE: expected WHAT".
  const std::string expected = message.substr(problem.key.size() + 2);
  const auto got = expected.rfind(", got ");
  // The 2 above skips ": " behind the key, and the 6 here skips ", got ". With key adsSwitch and
  // value "x", the text "adsSwitch: expected a decimal integer, got "x"" becomes "adsSwitch "x":
  // expected a decimal integer". Whatever follows the value, such as the hint about strings, is
  // kept.
  std::string rest = got == std::string::npos ? expected : expected.substr(0, got) + expected.substr(got + 6 + problem.value.size());
  return {Severity::Error, problem.key, problem.key + " " + problem.value + ": " + rest, kNotApplied};
}

// ---- Reading the document with the keys' places -----------------------------------------------

// Reads through the text one character at a time and remembers how far it has got, so the
// parser's callbacks can tell where in the text they are.
struct CountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* at;
  // Points at the scan's own field, so copies of the iterator made by the parser all report their
  // progress to the same place.
  const char** furthest;
  reference operator*() const { return *at; }
  CountingIterator& operator++() {
    *furthest = ++at;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  // Compares positions alone; the end iterator carries the same furthest pointer but is not
  // advanced.
  bool operator==(const CountingIterator& other) const { return at == other.at; }
};

// The top-level members as far as the text could be read: each key's last value (strings and
// arrays of strings in full; anything nested deeper only by its kind), where each key stands
// and how often it came.
class MemberScan : public nlohmann::json_sax<json> {
 public:
  // Keeps a view and raw pointers into the text, so the document must outlive the scan.
  explicit MemberScan(std::string_view text) : text_(text), furthest_(text.data()) {}

  void Run() {
    const char* end = text_.data() + text_.size();
    // The result is not needed: after a syntax error, members and offsets still hold what was read
    // before it.
    json::sax_parse(CountingIterator{text_.data(), &furthest_}, CountingIterator{end, &furthest_}, this);
  }

  json members = json::object();
  std::map<std::string, std::size_t> offsets;  // of each key's opening quote, its last time
  std::map<std::string, int> times;
  std::size_t objectStart = 0;
  bool complete = false;

  bool null() override { return Scalar(nullptr); }
  bool boolean(bool value) override { return Scalar(value); }
  bool number_integer(number_integer_t value) override { return Scalar(value); }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(value); }
  bool number_float(number_float_t value, const string_t&) override { return Scalar(value); }
  bool string(string_t& value) override { return Scalar(value); }
  bool binary(binary_t&) override { return Scalar(nullptr); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  // Depth 1 is inside the top-level object and depth 2 inside the value of one of its keys. A
  // repeated key overwrites its offset, which matches members, where the last value also wins.
  bool key(string_t& key) override {
    if (depth_ == 2) innerKey_ = key;
    if (depth_ != 1) return true;
    key_ = key;
    offsets[key] = OpeningQuote();
    ++times[key];
    return true;
  }
  // Returning false ends the parse without an exception.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The key's closing quote is the last character read.
  std::size_t OpeningQuote() const {
    // Walks back from the closing quote to the nearest quote with an even number of backslashes
    // before it. In {"a\"b" the closing quote is at 6; the quote at 4 has one backslash before it
    // and is skipped, and the one at 1 is returned.
    std::size_t at = std::size_t(furthest_ - text_.data()) - 1;
    while (at > 0) {
      --at;
      std::size_t slashes = 0;
      while (at >= slashes + 1 && text_[at - slashes - 1] == '\\') ++slashes;
      if (text_[at] == '"' && slashes % 2 == 0) return at;
    }
    return 0;
  }
  template <class T>
  bool Scalar(T value) {
    // A bare value at depth 0 and anything below depth 2 match neither branch and are dropped.
    if (depth_ == 1) members[key_] = value;
    else if (depth_ == 2) Add(json(value));
    return true;
  }
  // A member of the top-level key's value: an element of an array or a member of an object.
  void Add(json value) {
    if (value_.is_object()) value_[innerKey_] = std::move(value);
    else value_.push_back(std::move(value));
  }
  // depth_ is still that of the surroundings here. For {"a":["x",["y"]]} the outer array starts
  // value_ at depth 1, and the inner one is added as an empty array at depth 2. Its "y" comes at
  // depth 3 and is dropped, so a ends as ["x",[]].
  bool Open(json empty) {
    // The opening bracket has just been read, so it lies one before furthest_.
    if (depth_ == 0) objectStart = std::size_t(furthest_ - text_.data()) - 1;
    if (depth_ == 1) value_ = empty;
    if (depth_ == 2) Add(std::move(empty));  // deeper values are kept by kind alone
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    // A nested value reaches members when it closes. If the text breaks off inside it, its key has
    // an offset but no member.
    if (depth_ == 1) members[key_] = std::move(value_);
    if (depth_ == 0) complete = true;
    return true;
  }

  std::string_view text_;
  const char* furthest_;
  int depth_ = 0;
  std::string key_;
  std::string innerKey_;  // the last key inside an object value
  json value_;
};

struct Place {
  std::size_t line, column;
};

Place PlaceOf(std::string_view text, std::size_t offset) {
  Place place{1, 1};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') place = {place.line + 1, 1};
    else ++place.column;
  }
  return place;
}

void CheckUnknownKeys(const json& members, std::vector<Finding>& out) {
  for (auto& [key, value] : members.items()) {
    if (Rank(key) != std::numeric_limits<std::size_t>::max()) continue;
    std::string consequence = "ignored";
    // Compares in lower case to catch a key that differs from a known one in case alone: "APPLINK"
    // gets a hint naming "appLink".
    for (const auto& field : Ads::JsonFields())
      if (Lowered(key) == Lowered(field.key))
        consequence += std::string(" (keys are case-sensitive: \"") + field.key + "\"?)";
    // Only a scalar is written out: a nested value may be far too deep to walk.
    std::string shown = value.is_array()    ? "[...]"
                        : value.is_object() ? "{...}"
                                            : value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
    out.push_back({Severity::Warning, key, key + " " + shown + ": not a key of the configuration", consequence});
  }
}

// Uses the scan's counts, because a parsed object keeps one value per key and no longer shows the
// repeats.
void CheckRepeatedKeys(const MemberScan& scan, std::vector<Finding>& out) {
  for (auto& [key, times] : scan.times)
    if (times > 1)
      out.push_back({Severity::Warning, key, key + ": appears " + std::to_string(times) + " times",
                     "only the last value counts"});
}

}  // namespace

const char* Finding::SeverityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

std::string Finding::Describe() const { return std::string(SeverityName(severity)) + ": " + message + ": " + consequence; }

std::vector<Finding> CheckRecord(const Ads& record) {
  std::vector<Finding> findings;
  for (const qf::json::Problem& problem : CheckAds(record)) findings.push_back(FromProblem(problem));
  CheckRanges(record, findings);
  CheckCounts(record, findings);
  CheckLists(record, findings);
  CheckMoreGames(record, findings);
  CheckHouseArrays(record, findings);
  // A stable sort keeps findings for the same key in the order the checks above made them.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return Rank(a.key) < Rank(b.key); });
  return findings;
}

// With withDefaults false, findings that rest on a left-out key are dropped, so the result speaks
// of what the document itself says.
std::vector<Finding> CheckDocument(const std::string& document, bool withDefaults) {
  MemberScan scan(document);
  scan.Run();
  std::vector<Finding> findings;
  json object;
  std::vector<qf::json::Problem> problems;
  if (!qf::json::detail::ParseObject(document, object, problems)) {
    findings.push_back(FromProblem(problems.front()));
    // A text that is JSON but no object brings no position of its own, so it is placed at the
    // start.
    if (problems.front().kind != qf::json::Problem::Kind::NotJson) findings.back().line = findings.back().column = 1;
    // Checking goes on after a syntax error if at least one member was read before it, so one run
    // can report that error along with warnings about the earlier keys.
    if (problems.front().kind != qf::json::Problem::Kind::NotJson || !scan.members.size()) return findings;
    object = scan.members;  // what was read before the text went wrong
  }
  // Must be taken here, while the syntax error is the one finding there can be; later checks add
  // others.
  const bool cutShort = !findings.empty();

  Ads record;
  std::vector<qf::json::Problem> wrongKinds;
  for (const qf::json::Field<Ads>& field : Ads::JsonFields())
    std::visit([&](auto member) { qf::json::detail::ReadField(object, field.key, record.*member, wrongKinds); },
               field.member);
  for (const qf::json::Problem& problem : wrongKinds) findings.push_back(FromProblem(problem));
  // A key of the wrong kind was not read; what the record holds for it is only the default.
  auto unread = [&](const std::string& key) {
    return std::any_of(wrongKinds.begin(), wrongKinds.end(), [&](auto& p) { return p.key == key; });
  };
  for (Finding& finding : CheckRecord(record))
    if (!unread(finding.key)) findings.push_back(std::move(finding));
  CheckUnknownKeys(object, findings);
  CheckRepeatedKeys(scan, findings);

  // Findings for keys that are left out have no place of their own and are put at the object's
  // opening brace.
  const Place start = PlaceOf(document, scan.objectStart);
  std::vector<Finding> placed;
  for (Finding& finding : findings) {
    if (!finding.key.empty()) {
      bool absent = !object.contains(finding.key);
      // A finding also rests on a default when a key it reads besides its own is left out:
      // onMoreGames "1" without accountLink counts as absent although onMoreGames is written.
      for (const std::string& other : finding.alsoReads) absent = absent || !object.contains(other);
      // Keys after a syntax error may be there; nothing is said about them.
      if (absent && cutShort) continue;
      finding.fromDefault = absent;
      // Tests the finding's own key again, since absent may be true because of another one. The
      // default rewarded list reads: onRewarded left out, so the default "9+12+8+10+20": code 12
      // is no ad code.
      if (!object.contains(finding.key)) finding.message.insert(finding.key.size(), " left out, so the default");
      auto offset = scan.offsets.find(finding.key);
      const Place place = offset == scan.offsets.end() ? start : PlaceOf(document, offset->second);
      finding.line = place.line;
      finding.column = place.column;
    }
    if (!finding.fromDefault || withDefaults) placed.push_back(std::move(finding));
  }
  // Findings at the same place, such as those for left-out keys, keep the order in which they were
  // gathered.
  std::stable_sort(placed.begin(), placed.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.line, a.column) < std::tie(b.line, b.column);
  });
  return placed;
}

// Warnings do not count, so a list holding nothing else gives false, as does an empty one.
bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; });
}
