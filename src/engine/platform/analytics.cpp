/*
 * Stamps each event with the time, appends it to the file and then stores it in memory. The two
 * outputs are independent, so a failed write still leaves the event in the capture. A single
 * index, taken, splits the capture into events already handed out by TakeNew and newer ones, and
 * must shift whenever old events are dropped.
 */
#include "engine/platform/analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace qf::Analytics {
namespace {

std::vector<Event> captured;
size_t taken = 0;
bool writeFailing = false;  // one warning per run of failed writes, not one per event

double NowUnix() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

nlohmann::json Line(const Event& event) {
  nlohmann::json params = nlohmann::json::array();
  for (auto& p : event.params) params.push_back({{"name", p.name}, {"type", TypeName(p.value)}, {"value", ToJson(p.value)}});
  return {{"name", event.name}, {"params", params}, {"time", event.time}};
}

void Append(const Event& event) {
  std::string path = (std::filesystem::path(Application::persistentDataPath()) / "analytics.jsonl").string();
  // Invalid UTF-8 in a name or text value is replaced rather than losing the line.
  std::string text = Line(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::error_code ec;
  // A missing file sets ec, so the first event skips the move. The size counts the new line with
  // its newline.
  if (uintmax_t size = std::filesystem::file_size(path, ec); !ec && size + text.size() > kFileLimit)
    std::filesystem::rename(path, path + ".1", ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << text;
  // Pushes the buffered text out now, so the check below sees a failed write as well as a failed
  // open.
  out.flush();
  if (!out) {
    if (!writeFailing) Log::Warning("analytics: cannot append to " + path);
    writeFailing = true;
    return;
  }
  writeFailing = false;
}

}  // namespace

void CustomEvent(std::string name, std::vector<Param> params) {
  Event event{std::move(name), std::move(params), NowUnix()};
  Append(event);
  if (captured.size() >= kCaptureLimit) {
    size_t drop = kCaptureLimit / 2;
    captured.erase(captured.begin(), captured.begin() + ptrdiff_t(drop));
    // Keeps the index on the same event after the erase: with 5000 dropped, 7000 becomes 2000,
    // while 3000 becomes 0.
    taken = taken > drop ? taken - drop : 0;
  }
  captured.push_back(std::move(event));
}

const char* TypeName(const Value& value) {
  static constexpr const char* kNames[] = {"string", "int", "long", "double", "bool"};
  // Indexed by the variant's alternative, so the names must keep the order of the types in Value.
  return kNames[value.index()];
}

nlohmann::json ToJson(const Value& value) {
  return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

std::vector<Event> TakeNew() {
  std::vector<Event> fresh(captured.begin() + ptrdiff_t(taken), captured.end());
  taken = captured.size();
  return fresh;
}

std::vector<Event> All() { return captured; }

}  // namespace qf::Analytics
