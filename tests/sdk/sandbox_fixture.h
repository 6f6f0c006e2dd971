#pragma once
// What the sandbox SDK tests share: a world of their own and a sandbox run that starts and
// ends with the test, and a recorder of events that may arrive on any thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "sdk/sandbox/sandbox.h"

namespace qf::sdk::test {

// Writes `json` as a profile file in `folder` and loads it into the sandbox.
inline void UseProfile(const std::filesystem::path& folder, const std::string& json) {
  std::string path = (folder / "profile.json").string(), error;
  std::ofstream(path) << json;
  ASSERT_TRUE(Sandbox::LoadProfile(path, error)) << error;
}

class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() { Sandbox::Reset(); }
  ~SandboxTest() override { Sandbox::Reset(); }

  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
  }

  // Runs frames until `seconds` of game time have passed.
  void Wait(double seconds) { world.Advance(seconds); }
  void Frame() { world.Frame(1.0 / 60); }

  World world;
};

// Names of events in arrival order, with the thread each arrived on.
class Recorder {
 public:
  void Add(const std::string& name) {
    std::lock_guard lock(mutex_);
    names_.push_back(name);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    return names_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    names_.clear();
    threads_.clear();
  }
  // A handler that records `name`.
  auto On(const std::string& name) {
    return [this, name](auto&&...) { Add(name); };
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<std::thread::id> threads_;
};

}  // namespace qf::sdk::test
