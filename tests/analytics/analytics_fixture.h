#pragma once
// What the analytics tests share: a world of their own, a memory-only preference store, a
// throw-away data folder for analytics.jsonl, and events in the compact form
//   [name, [[param, type, value], ...]]
// so an expected event reads as one short JSON literal.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "support/test_support.h"

namespace qf::test {

inline nlohmann::json Compact(const std::vector<Analytics::Event>& events) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& e : events) {
    nlohmann::json params = nlohmann::json::array();
    for (auto& p : e.params) params.push_back({p.name, Analytics::TypeName(p.value), Analytics::ToJson(p.value)});
    out.push_back({e.name, params});
  }
  return out;
}

// Expected events as compact JSON text; "{v}" stands for the application's version.
inline nlohmann::json Events(std::string text) {
  for (size_t at; (at = text.find("{v}")) != std::string::npos;) text.replace(at, 3, Application::version());
  return nlohmann::json::parse(text);
}

class AnalyticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    previousDataPath_ = Application::persistentDataPath();
    Application::SetPersistentDataPath(data_.path().string());
    Prefs::Open("");
    Analytics::TakeNew();
    Log::TakeNew();
  }
  void TearDown() override {
    Prefs::Open("");
    Application::SetPersistentDataPath(previousDataPath_);
    Log::SetEcho(true);
  }

  TempDir data_;
  World world_;
  std::string previousDataPath_;
};

}  // namespace qf::test
