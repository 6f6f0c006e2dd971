// Driver commands for the platform's records: pending reminder notifications, and the apps
// the desktop pretends are installed.
#include <filesystem>
#include <fstream>

#include "app/driver.h"
#include "app/driver_text.h"
#include "engine/platform/application.h"
#include "engine/platform/installed_packages.h"
#include "engine/platform/notifications.h"

namespace qf {
namespace {

nlohmann::json Notifications(Driver&, const std::string&) {
  nlohmann::json pending = nlohmann::json::array();
  for (auto& n : LocalNotifications::Pending())
    pending.push_back({{"title", n.title}, {"text", n.text}, {"delaySeconds", n.delaySeconds},
                       {"customData", n.customData}, {"dueUnixTime", n.dueUnixTime}});
  return pending;
}

// `installed set ID...` replaces the data folder's list; `installed ID` asks about one id.
nlohmann::json Installed(Driver&, const std::string& args) {
  auto [verb, rest] = driver::SplitWord(args);
  if (verb == "set") {
    std::ofstream out(std::filesystem::path(Application::persistentDataPath()) / InstalledPackages::kFileName,
                      std::ios::trunc);
    for (auto& id : driver::Words(rest)) out << id << "\n";
    if (!out) throw DriverError("cannot write the installed-packages file");
    return driver::Words(rest);
  }
  if (verb.empty() || !rest.empty()) throw DriverError("usage: installed set ID..., or installed ID");
  return InstalledPackages::IsInstalled(verb);
}

const bool registered = RegisterDriverCommand("notifications", Notifications) &&
                        RegisterDriverCommand("installed", Installed);

}  // namespace
}  // namespace qf
