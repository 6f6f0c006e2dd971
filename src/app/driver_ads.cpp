// The driver's `decisions` command: the dispatcher's decision records since the previous call,
// each as the JSON object decisions.jsonl holds (docs/ads.md).
#include "ads/ad_decision.h"
#include "app/driver.h"

namespace qf {
namespace {

nlohmann::json Decisions(Driver&, const std::string&) {
  nlohmann::json records = nlohmann::json::array();
  for (const AdDecision& decision : AdDecisions::TakeNew()) records.push_back(decision.ToJson());
  return records;
}

const bool registered = RegisterDriverCommand("decisions", Decisions);

}  // namespace
}  // namespace qf
