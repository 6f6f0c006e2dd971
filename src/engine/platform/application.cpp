/*
 * Keeps the process-wide settings and the list of requested URLs. The data folder is worked out
 * from the identity when first asked for and then kept, so SetIdentity has to run before that.
 * OpenURL records, checks the scheme and launches, in that order; Quit only raises a flag for
 * others to poll.
 */
#include "engine/platform/application.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/platform/log.h"

extern char** environ;

namespace qf::Application {
namespace {
// Built on first call, so it is ready even if used while other statics are being initialised.
Identity& Own() {
  static Identity own;
  return own;
}
std::string dataPath;
bool isHeadless = true;
bool quitFlag = false;
std::mutex urlMutex;
std::vector<std::string> urls;

std::string DefaultDataPath() {
  std::filesystem::path base;
  // An empty or relative value counts as unset and falls through to HOME, then to the temporary
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".local" / "share";
  else base = std::filesystem::temp_directory_path();
  const std::string& folder = identity().folderName;
  return (base / (folder.empty() ? program_invocation_short_name : folder)).string();
}

bool AllowedScheme(const std::string& url) {
  // rfind with position 0 can match only at the start, making it a prefix test.
  for (const char* scheme : {"http://", "https://", "market://"})
    if (url.rfind(scheme, 0) == 0) return true;
  return false;
}

void Launch(const std::string& url) {
  // argv, never a shell: the URL cannot become a command.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // Reports only whether the process started; the exit status of xdg-open is not looked at.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    Log::Warning("OpenURL: xdg-open could not be started");
    return;
  }
  // Reap it in the background so no zombie is left behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
}  // namespace

void SetIdentity(Identity identity) { Own() = std::move(identity); }
const Identity& identity() { return Own(); }

const std::string& persistentDataPath() {
  if (dataPath.empty()) dataPath = DefaultDataPath();
  std::error_code ec;
  // Repeated on each call, so a folder deleted meanwhile comes back. Errors are ignored here and
  // show up when a file is opened.
  std::filesystem::create_directories(dataPath, ec);
  return dataPath;
}

void SetPersistentDataPath(std::string path) { dataPath = std::move(path); }

bool headless() { return isHeadless; }
void SetHeadless(bool value) { isHeadless = value; }

bool OpenURL(const std::string& url) {
  {
    // Recorded before the check, so refused and headless requests are listed too. The lock ends
    // before the launch.
    std::lock_guard lock(urlMutex);
    urls.push_back(url);
  }
  if (!AllowedScheme(url)) {
    Log::Warning("OpenURL: refused a URL that is not http, https or market");
    return false;
  }
  if (!isHeadless) Launch(url);
  return true;
}

std::vector<std::string> OpenedURLs() {
  std::lock_guard lock(urlMutex);
  return urls;
}

void Quit() { quitFlag = true; }
bool quitRequested() { return quitFlag; }
void ResetQuit() { quitFlag = false; }

}  // namespace qf::Application
