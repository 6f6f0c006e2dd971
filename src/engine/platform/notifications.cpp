#include "engine/platform/notifications.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/json/parse.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"

extern char** environ;

namespace qf::LocalNotifications {
namespace {

using nlohmann::json;

// One fixed unit name, so a new launch replaces the reminder of the previous one.
std::string TimerUnit() { return Application::identity().folderName + "-reminder"; }

std::string StorePath() {
  return (std::filesystem::path(Application::persistentDataPath()) / "notifications.json").string();
}

double NowUnix() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::vector<Notification> Load() {
  std::vector<Notification> pending;
  auto text = Assets::ReadText(StorePath());
  if (!text) return pending;
  auto doc = qf::json::Parse(*text);
  if (!doc || !doc->is_array()) return pending;
  for (auto& item : *doc) {
    if (!item.is_object()) continue;
    try {  // a field of another kind throws: that entry is dropped, the others stay
      Notification n;
      n.title = item.value("title", "");
      n.text = item.value("text", "");
      n.delaySeconds = item.value("delaySeconds", 0.0);
      n.customData = item.value("customData", "");
      n.dueUnixTime = item.value("dueUnixTime", 0.0);
      pending.push_back(std::move(n));
    } catch (const json::exception&) {
    }
  }
  return pending;
}

void Store(const std::vector<Notification>& pending) {
  json doc = json::array();
  for (auto& n : pending)
    doc.push_back({{"title", n.title}, {"text", n.text}, {"delaySeconds", n.delaySeconds},
                   {"customData", n.customData}, {"dueUnixTime", n.dueUnixTime}});
  if (std::string error; !Assets::WriteText(StorePath(), doc.dump(2) + "\n", error)) Log::Warning("notifications: " + error);
}

// Runs a session tool by argv (never a shell) and waits for it; false when it is not there.
bool RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Only a real desktop session gets a timer; headless runs (tests, the driver) keep it in the file.
bool SessionDelivery() { return !Application::headless() && std::getenv("DBUS_SESSION_BUS_ADDRESS"); }

}  // namespace

void Initialize(bool cancelPending) {
  if (cancelPending) CancelAll();
}

void CancelAll() {
  Store({});
  if (SessionDelivery()) RunTool({"systemctl", "--user", "stop", TimerUnit() + ".timer"});
}

void Schedule(const Notification& notification) {
  Notification n = notification;
  n.dueUnixTime = NowUnix() + n.delaySeconds;
  auto pending = Load();
  pending.push_back(n);
  Store(pending);
  if (SessionDelivery()) {
    long seconds = long(n.delaySeconds + 0.5);
    if (!RunTool({"systemd-run", "--user", "--quiet", "--unit=" + TimerUnit(),
                  "--on-active=" + std::to_string(seconds) + "s", "notify-send", n.title, n.text}))
      Log::Warning("notifications: the desktop session did not take the reminder; it is kept in " + StorePath());
  }
}

std::vector<Notification> Pending() { return Load(); }

}  // namespace qf::LocalNotifications
