/*
 * Gives a test a temporary folder holding a copy of the shipped document, and runs the tool's
 * entry point against it without starting a process. Each run hands back the exit status with the
 * text of both streams, so a test can check what was printed as well as which files appeared.
 * Paths passed to the folder's methods are relative to its root.
 */
#pragma once
// A maker's project folder for the ad-settings tool's tests: the shipped Android document at its
// usual place, and the tool run in-process on it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/ads_editor/tool.h"
#include "engine/platform/log.h"
#include "support/test_support.h"

namespace qf::test {

struct ToolRun {
  int status;
  std::string out, err;
};

inline ToolRun RunTool(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = RunAdsTool(arguments, out, err);
  return {status, out.str(), err.str()};
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string, so a test that must tell missing from empty also asks Exists.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProjectFolder {
 public:
  static constexpr const char* kDocument = "assets/config/androidJson.json";
  static constexpr const char* kAsset = "Assets/_AdsData/_JSON/Resources/VeskAdsInventory.asset";
  static constexpr const char* kSaved = "Assets/_AdsData/_JSON/TEST_ANDROID_JSON.json";

  ProjectFolder() {
    Log::SetEcho(false);
    // Must come before the copy: copy_file does not create missing folders.
    std::filesystem::create_directories(dir_.path() / "assets/config");
    std::filesystem::copy_file(ShippedDocumentPath(), dir_.path() / kDocument);
  }
  static std::string ShippedDocumentPath() { return SourceDir() + "/assets/config/androidJson.json"; }

  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories((dir_.path() / relative).parent_path());
    std::ofstream(dir_.path() / relative, std::ios::binary | std::ios::trunc) << text;
  }
  std::string Read(const std::string& relative) const { return ReadFile(dir_.path() / relative); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(dir_.path() / relative); }
  std::filesystem::path Path(const std::string& relative) const { return dir_.path() / relative; }

  // quorbek-ads --project THIS ARGUMENTS...
  ToolRun Run(std::vector<std::string> arguments) const {
    // The option goes ahead of the command name. The list is taken by value, so the caller's copy
    // is unchanged.
    arguments.insert(arguments.begin(), {"--project", dir_.path().string()});
    return RunTool(arguments);
  }

 private:
  TempDir dir_;
};

}  // namespace qf::test
