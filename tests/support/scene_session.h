#pragma once
// A shipped scene in a real program on a fresh data folder, driven through the driver's commands
// (docs/driver.md), for tests of behaviour as the scene builds and wires it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver.h"
#include "app/program.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "state/constants.h"
#include "support/test_support.h"

namespace qf::test {

class SceneSession : public ::testing::Test {
 protected:
  // Starts the program in `scene` and runs its first frame.
  void Open(const std::string& scene) {
    Log::SetEcho(false);
    Constants::ResetForLaunch();
    Options options = test::DrivenRunOptions(data_.path());
    options.scene = scene;
    program_ = std::make_unique<Program>(options);
    ASSERT_TRUE(program_->Start()) << "the scene " << scene << " was refused";
    driver_ = std::make_unique<Driver>(*program_);
    Run("frames 1");
  }
  void TearDown() override {
    driver_.reset();
    program_.reset();
    Assets::SetRoot(previousRoot_);
    Constants::ResetForLaunch();
  }

  // A command's value; a refused command fails the test.
  nlohmann::json Run(const std::string& line) {
    nlohmann::json answer = driver_->Execute(line);
    EXPECT_EQ(answer["ok"], true) << line << " -> " << answer.dump();
    return answer.value("value", nlohmann::json());
  }
  // A command's whole answer, refused or not.
  nlohmann::json Try(const std::string& line) { return driver_->Execute(line); }
  bool Active(const std::string& path) { return Run("active " + path) == true; }

 private:
  std::string previousRoot_ = Assets::Root();
  TempDir data_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<Driver> driver_;
};

}  // namespace qf::test
