// --offline on the shipped boot: with a loopback server as the configuration server, the
// house-ad host and the connectivity probe, an ordinary start asks it, an offline one asks
// nothing and still reaches the menu on the shipped document. The reminder follows its switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/program.h"
#include "crosspromo/house_ad_fixture.h"
#include "engine/net/web_request.h"
#include "engine/platform/log.h"
#include "engine/platform/notifications.h"
#include "engine/prefs/prefs.h"
#include "state/pref_keys.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;

// The shipped assets with every address of the house ads pointing at `base`.
void CopyAssetsFor(const std::filesystem::path& to, const std::string& base) {
  std::filesystem::copy(qf::test::SourceDir() + "/assets", to, std::filesystem::copy_options::recursive);
  auto rewrite = [&](const std::filesystem::path& file, auto edit) {
    std::ifstream in(file);
    json doc = json::parse(in);
    edit(doc);
    std::ofstream(file, std::ios::trunc) << doc.dump(1);
  };
  rewrite(to / "config" / "androidJson.json", [&](json& doc) {
    doc["crossPromoArray"][0] = base + "/file/banner.png";
    doc["crossPromoArray"][4] = base + "/file/icon.png";
    doc["crossPromoVideoAd"][0] = base + "/file/trailer.mp4";
  });
  // The probes of the house ads and of the dispatcher ask the loopback server too.
  auto probe = [&](json& doc) {
    std::function<void(json&)> walk = [&](json& node) {
      if (node.is_object()) {
        if (node.value("type", "") == "UILoadTexture" || node.value("type", "") == "AdController")
          node["fields"]["connectivityProbeUrl"] = base + "/probe";
        for (auto& [_, child] : node.items()) walk(child);
      } else if (node.is_array()) {
        for (auto& child : node) walk(child);
      }
    };
    walk(doc);
  };
  rewrite(to / "resources" / "CrossPromotion.json", probe);
  rewrite(to / "resources" / "AdController.json", probe);
}

class OfflineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("NO_PROXY", "*", 1); }
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::test::ResetLaunchState();
    CopyAssetsFor(dir.path() / "assets", server.Url(""));
  }
  void TearDown() override {
    program.reset();
    qf::WebRequest::SetOffline(false);
    qf::Assets::SetRoot(previousRoot);
    qf::test::ResetLaunchState();
    qf::Log::SetEcho(true);
  }
  // Boots the shipped game against the loopback server into the menu and a little beyond.
  void Boot(bool offline, bool reminderOff = false) {
    qf::Options options = qf::test::DrivenRunOptions(dir.path());
    options.assets = (dir.path() / "assets").string();
    options.localConfig = false;
    options.configUrl = server.Url("/file/config.json");
    options.offline = offline;
    program = std::make_unique<qf::Program>(options);
    ASSERT_TRUE(program->Start());
    if (reminderOff) qf::Prefs::SetString(PrefKeys::ReminderOff, "true");  // before the boot's first frame
    for (int frame = 0; frame < 60 * 15; ++frame) {
      program->Frame(qf::Program::kFrameDelta);
      if (frame % 60 == 0) qf::WebRequest::Settle(5);
    }
  }

  std::string previousRoot = qf::Assets::Root();
  qf::test::TempDir dir;
  qf::test::HouseAdServer server;
  std::unique_ptr<qf::Program> program;
};

TEST_F(OfflineTest, AnOrdinaryStartAsksTheServers) {
  server.Serve("config.json", "{}");
  Boot(false);
  EXPECT_GE(server.Hits("/file/config.json"), 1);
  EXPECT_GE(server.Hits(), 2) << "the house ads ask too";
}

TEST_F(OfflineTest, AnOfflineStartAsksNothingAndPlaysOnTheShippedDocument) {
  server.Serve("config.json", "{}");
  Boot(true);
  EXPECT_EQ(server.Hits(), 0);
  EXPECT_EQ(program->world().scenes.activeSceneName(), "MainMenu");
  EXPECT_TRUE(qf::Log::Contains("state: LOCAL"));
}

TEST_F(OfflineTest, TheReminderIsScheduledUnlessSwitchedOff) {
  Boot(true);
  EXPECT_EQ(qf::LocalNotifications::Pending().size(), 1u);
  program.reset();
  Boot(true, true);
  EXPECT_TRUE(qf::LocalNotifications::Pending().empty());
}

}  // namespace
