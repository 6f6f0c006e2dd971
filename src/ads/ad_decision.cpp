/*
 * Turns dispatcher records into JSON and into a sentence for people, and stores each one as it
 * comes. Keep makes the JSON once for both the log and the file, then copies the record into two
 * lists at file scope: `recent`, which readers look at in place, and `fresh`, which TakeNew
 * empties. Nothing locks these lists, so the calls belong on one thread.
 */
#include "ads/ad_decision.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::deque<AdDecision> recent;
std::vector<AdDecision> fresh;
bool writeFailing = false;  // one warning per run of failed writes

std::string OneDecimal(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// 5.01649 becomes 5.016, so a delay with finer fractions does not compare equal after a trip
// through ToJson and FromJson.
double Milliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

std::string RuleText(const AdDecision& d) {
  if (d.rule == "switch off") return "adsSwitch is 0, so every placement does nothing";
  if (d.rule == "no rewarded video") return "no network has a rewarded video ready";
  if (d.rule == "delay")
    return "held back by the delay: " + OneDecimal(d.delayLeft) + " s left of " + OneDecimal(d.delay) + " s";
  if (d.rule == "adAfterPlay")
    return "held back: adAfterPlay is " + std::to_string(d.adAfterPlay) +
           ", so no ad here until the first OnGameOver or OnHalfSummaryMenu";
  if (d.rule == "count off") return "its count is " + std::to_string(d.count) + ", so the placement is off";
  if (d.rule == "counter")
    return "counter " + std::to_string(d.counter) + " of " + std::to_string(d.count) +
           (d.passed ? "" : ": not a multiple of " + std::to_string(d.count) + ", so the list is not walked");
  if (d.rule == "more games") return "more-games choice " + std::to_string(d.choice);
  if (d.rule == "uncounted") return "not counted, walks " + d.list;
  return d.rule;
}

void Append(const json& line) {
  const fs::path folder(qf::Application::persistentDataPath());
  const fs::path path = folder / AdDecisions::kFileName;
  std::error_code ignored;
  // file_size returns the largest value when it fails, as for a file not there yet, so the error
  // has to be tested too. The size is taken before the write: the record that crosses the limit
  // stays in the old file and the next one starts a new file.
  if (fs::file_size(path, ignored) >= AdDecisions::kFileLimit && !ignored)
    fs::rename(path, fs::path(path).concat(".1"), ignored);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // The compact dump escapes line breaks inside strings, which keeps a record on one line. The
  // replace handler substitutes invalid UTF-8, where the default handler would throw.
  out << line.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
  // Flushing brings a write error into the stream's state before the test below; a later success
  // clears the flag, so a new run of failures warns again.
  out.flush();
  if (!out && !writeFailing) qf::Log::Warning("ad decisions: cannot append to " + path.string());
  writeFailing = !out;
}

}  // namespace

json AdDecision::ToJson() const {
  json tries = json::array();
  for (const Try& t : tried) tries.push_back({{"code", t.code}, {"ad", t.ad}, {"state", t.state}, {"outcome", t.outcome}});
  json out = {{"time", Milliseconds(time)}, {"placement", placement}, {"rule", rule}, {"passed", passed}};
  // Numbers that belong to one rule are written only under that rule; FromJson gives the absent
  // ones their defaults.
  if (rule == "counter" || rule == "count off") {
    out["counter"] = counter;
    out["count"] = count;
  }
  if (rule == "delay") {
    out["delayLeft"] = Milliseconds(delayLeft);
    out["delay"] = Milliseconds(delay);
  }
  if (rule == "adAfterPlay") out["adAfterPlay"] = adAfterPlay;
  if (rule == "more games") out["choice"] = choice;
  out["list"] = list;
  out["tried"] = tries;
  out["shown"] = shown;
  out["note"] = note;
  return out;
}

// Defaults stand in for absent keys only: a key that holds the wrong kind of value throws.
AdDecision AdDecision::FromJson(const json& in) {
  AdDecision d;
  d.time = in.value("time", 0.0);
  d.placement = in.value("placement", "");
  d.rule = in.value("rule", "");
  d.passed = in.value("passed", false);
  d.counter = in.value("counter", 0);
  d.count = in.value("count", 0);
  d.delayLeft = in.value("delayLeft", 0.0);
  d.delay = in.value("delay", 0.0);
  d.adAfterPlay = in.value("adAfterPlay", 0);
  d.choice = in.value("choice", 0);
  d.list = in.value("list", "");
  if (in.contains("tried"))
    for (const json& t : in["tried"])
      d.tried.push_back({t.value("code", 0), t.value("ad", ""), t.value("state", ""), t.value("outcome", "")});
  d.shown = in.value("shown", "");
  d.note = in.value("note", "");
  return d;
}

std::string AdDecision::Describe() const {
  std::string out = "t=" + OneDecimal(time) + "s  " + placement + ": " + RuleText(*this);
  for (std::size_t i = 0; i < tried.size(); ++i) {
    const Try& t = tried[i];
    out += (i == 0 ? "; tried " : ", ") + std::to_string(t.code);
    if (!t.ad.empty()) out += " " + t.ad + (t.state.empty() ? "" : " (" + t.state + ")");
    out += ": " + t.outcome;
  }
  // A held-back request adds nothing here, since its rule text already says why. A passed one with
  // code 6 tried in vain reads "t=5.0s  OnGameOver: counter 1 of 1; tried 6 unity-video (loading):
  // not shown; nothing shown".
  out += shown.empty() ? (passed ? "; nothing shown" : "") : "; shown: " + shown;
  if (!note.empty()) out += "; " + note;
  return out;
}

namespace AdDecisions {

void Keep(const AdDecision& decision) {
  const json line = decision.ToJson();
  qf::Log::Debug("ad decision " + line.dump(-1, ' ', false, json::error_handler_t::replace));
  Append(line);
  recent.push_back(decision);
  if (recent.size() > kKept) recent.pop_front();
  // Trimmed before adding, so the list stays within kKept even if nobody calls TakeNew; the oldest
  // unread record is lost first.
  if (fresh.size() >= kKept) fresh.erase(fresh.begin());
  fresh.push_back(decision);
}

// Each record is handed out once, so two callers would split the records between them; `recent` is
// not touched.
std::vector<AdDecision> TakeNew() { return std::exchange(fresh, {}); }

const std::deque<AdDecision>& Recent() { return recent; }

void Clear() {
  recent.clear();
  fresh.clear();
}

}  // namespace AdDecisions
