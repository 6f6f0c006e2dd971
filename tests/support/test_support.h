#pragma once
// Shared fixtures for the test suite.
#include <filesystem>
#include <string>

#include "app/options.h"

namespace qf::test {

// A fresh, empty folder under the system's temporary folder, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Points the game's data folder at a fresh temporary folder for the life of a test fixture and
// puts the previous folder back afterwards.
class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  const TempDir& dir() const { return dir_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string previous_;
};

std::string SourceDir();  // the repository's root
// The assets the tests run on: the shipped ones with every web address a run would request on a
// closed loopback port (tests/support/test_assets.cmake), so that no test reaches the outside.
std::string TestAssets();

// A shell command's exit status (-1 when it did not exit normally) and what it wrote on stdout
// and stderr; a command that ends in 2>&1 has both in `out`.
struct CommandRun {
  int status = -1;
  std::string out, err;
};
CommandRun RunCommand(const std::string& command);

// Runs the current test again in a user and mount namespace of its own (`unshare -rm`), where
// it may mount: file permissions alone cannot stop a test running as root from writing.
// `inside` is true in that run, which then does the test's work; outside, the helper checks
// that run's result (or skips the test where namespaces are not allowed) and the test returns.
void RunInMountNamespace(bool& inside);
// In that namespace: `folder` turned read-only or writable again, or a small empty disk of its
// own mounted over it. False, and a failure of the test, when the mount fails.
bool MountReadOnly(const std::filesystem::path& folder, bool readOnly = true);
bool MountSmallDisk(const std::filesystem::path& folder, size_t bytes);

// Puts the game's process-wide state back as a fresh launch finds it: the shared game state, the
// ad state, the dispatcher's statics and the sandbox SDKs.
void ResetLaunchState();

// The seed every driven test and scenario runs with (scenarios get `--seed 1` in
// tests/CMakeLists.txt), so that a failure replays; a test of what varies between starts
// launches the game without one.
constexpr uint64_t kTestSeed = 1;
// A driven, headless run on the test assets, with its own fresh data folder under `dataDir`
// and the shipped ad configuration (no request to the configuration server).
Options DrivenRunOptions(const std::filesystem::path& dataDir);
std::string GameBinary();  // path of the built `quorbek`
std::string AdsToolBinary();  // path of the built `quorbek-ads`

// A shell command run to its end, with what it wrote on each stream.
// A shell command that has a display: the one there is, else a virtual one from xvfb-run;
// empty when neither can be had.
std::string WithDisplay(const std::string& command);

}  // namespace qf::test
