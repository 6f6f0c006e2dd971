/*
 * Ties a uniquely named folder to one object's lifetime; ok() tells whether it could be created.
 */
#pragma once
// A fresh temporary folder for one benchmark run (data folder, scratch files), removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable data(); on failure path_ stays empty.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still used it.
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  std::string path() const { return path_.string(); }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
