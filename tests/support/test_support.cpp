/*
 * Gives tests a controlled process: the game's identity and keys are set while static objects are
 * built, before a test can read them. Temporary folders and the data path follow object lifetimes,
 * so leaving a scope undoes them. Shell commands run through RunCommand, which the mount namespace
 * helper also uses to start the current test again in a child process. The mount helpers are meant
 * for that child, while the launch reset and the driven options give in-process runs a known
 * start.
 */
#include "support/test_support.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "app/play_keys.h"
#include "engine/platform/application.h"
#include "state/constants.h"
#include "state/product.h"
#include "sdk/sandbox/sandbox.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <stdexcept>

namespace qf::test {
namespace {

// The tests run as the game does: under its identity, given before anything reads it, and with
// its keys also where no Program starts (a window of a test's own).
const bool kGameGiven = [] {
  Application::SetIdentity(ProductIdentity());
  render::PlayInput::SetKeys(FightKeys());
  return true;
}();

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string;
  // afterwards it holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "qf-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The old path is saved in the initialiser list, before the body replaces it.
TempDataFolder::TempDataFolder() : previous_(Application::persistentDataPath()) {
  Application::SetPersistentDataPath(dir_.path().string());
}

// The body runs before dir_ is destroyed, so the game is pointed away before the folder goes.
TempDataFolder::~TempDataFolder() { Application::SetPersistentDataPath(previous_); }

std::string SourceDir() { return QF_SOURCE_DIR; }
std::string TestAssets() { return QF_TEST_ASSETS; }
std::string GameBinary() { return QF_GAME_BINARY; }
std::string AdsToolBinary() { return QF_ADS_BINARY; }

// Output passes through two files in a folder of its own, read before that folder is removed on
// return. The newline before the closing brace ends the command, as the shell needs there.
CommandRun RunCommand(const std::string& command) {
  TempDir dir;
  // Grouped, so that a redirection at the command's end applies inside the group.
  int raw = std::system(("{ " + command + "\n} > " + dir.file("out") + " 2> " + dir.file("err")).c_str());
  auto read = [&](const char* name) {
    std::ifstream in(dir.file(name));
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  // std::system returns a wait status, not an exit code: an exit with 3 arrives as 768 and is
  // unpacked to 3.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out"), read("err")};
}

// Callers must check for the empty string before running the result.
std::string WithDisplay(const std::string& command) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return command;
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) return "";
  return "xvfb-run -a -s '-screen 0 1280x720x24' " + command;
}


// The first pass finds no variable, starts this binary again with it set, and judges that run; the
// second pass finds it and returns at once with inside true. The function returns void because
// GTEST_SKIP needs that, and it leaves only this function, so the caller must itself return when
// inside is false.
void RunInMountNamespace(bool& inside) {
  static constexpr const char* kInside = "QF_TEST_IN_MOUNT_NAMESPACE";
  inside = std::getenv(kInside) != nullptr;
  if (inside) return;
  if (std::system("unshare -rm true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no user and mount namespaces here (unshare -rm)";
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Resolved here because in the child command /proc/self/exe would name another program.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  CommandRun run = RunCommand(std::string(kInside) + "=1 unshare -rm " + self + " --gtest_filter=" +
                              test->test_suite_name() + "." + test->name() + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  // Exit status 0 is not enough, since a run whose test was skipped or not matched by the filter
  // also ends with 0.
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

bool MountReadOnly(const std::filesystem::path& folder, bool readOnly) {
  const char* path = folder.c_str();
  static std::vector<std::string> bound;  // a folder is bound onto itself once, then remounted
  // Only a mount point can be remounted, hence the bind of the folder onto itself the first time.
  bool first = std::find(bound.begin(), bound.end(), folder.string()) == bound.end();
  if (first && mount(path, path, nullptr, MS_BIND, nullptr) != 0) {
    ADD_FAILURE() << "bind " << folder << ": " << std::strerror(errno);
    return false;
  }
  // Recorded only after the bind succeeded, so a failed one is tried again on the next call.
  if (first) bound.push_back(folder.string());
  // MS_BIND with MS_REMOUNT changes the flags of this mount alone, not of the file system beneath;
  // leaving out MS_RDONLY makes it writable again.
  if (mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0), nullptr) != 0) {
    ADD_FAILURE() << "remount " << folder << ": " << std::strerror(errno);
    return false;
  }
  return true;
}

bool MountSmallDisk(const std::filesystem::path& folder, size_t bytes) {
  // tmpfs takes the size in bytes and rounds it up to whole pages.
  std::string options = "size=" + std::to_string(bytes);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    ADD_FAILURE() << "tmpfs on " << folder << ": " << std::strerror(errno);
    return false;
  }
  return true;
}

// Each owner clears its own statics, so new process-wide state needs a call here too.
void ResetLaunchState() {
  Constants::ResetForLaunch();
  AdConstants::ResetForLaunch();
  AdController::ResetForLaunch();
  sdk::Sandbox::Reset();
}

Options DrivenRunOptions(const std::filesystem::path& dataDir) {
  Options options;
  options.driver = true;
  options.headless = true;
  options.assets = TestAssets();
  // A subfolder, so a test can keep its own files beside the game's data.
  options.dataDir = (dataDir / "data").string();
  options.freshData = true;
  options.localConfig = true;
  options.seed = kTestSeed;  // a driven test replays the same draws every run
  return options;
}

}  // namespace qf::test
