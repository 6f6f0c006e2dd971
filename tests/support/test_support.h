#pragma once
// Shared fixtures for the test suite.
#include <filesystem>
#include <string>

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

std::string SourceDir();  // the repository's root
std::string GameBinary();  // path of the built `quorbek`

}  // namespace qf::test
