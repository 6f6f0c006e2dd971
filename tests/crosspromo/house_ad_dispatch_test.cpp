// Ad codes 25 and 26 of the dispatcher's walk reaching the house-ad widgets: a ready widget
// shows and ends the walk; the image ad that is not ready, or that declines for an installed
// game, lets the walk go on; code 26 always ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ad_controller.h"
#include "crosspromo/house_ad_fixture.h"

namespace qf::test {
namespace {

struct Walk {
  std::vector<int> codes;
  Strings served;    // ad-served reports
  Strings statuses;  // cross-promotion reports
};

class HouseAdDispatchTest : public HouseAdFixture {
 protected:
  // A run whose widgets find the given cache files but open only when the dispatcher asks.
  void StartWith(bool pictureCached, bool videoCached) {
    if (pictureCached) PutCacheFile("image.png", EncodePicture(8, 8, false));
    if (videoCached) PutCacheFile("videoFile.mp4", ReadBytes(*clip_));
    // The launch's defaults, but nothing to download: the video's address answers 404 on loopback.
    AdConstants::crossPromoVideoAd.at(0) = server_.Url("/missing");
    Launch("http://127.0.0.1:1/");
    image()->showAdImmediatelyAfterLoad = false;
    video()->showAdImmediatelyAfterLoad = false;
    dispatcher_ = world_->CreateObject("AdController")->AddComponent<AdController>();
    Run(0.1);
    Log::TakeNew();
    Analytics::TakeNew();
  }
  Walk Request(const std::string& list) {
    AdConstants::showAd = true;
    dispatcher_->DecideandCallAd(list);
    Walk walk;
    for (auto& line : Log::TakeNew())
      if (line.text.starts_with("AD CASE : ")) walk.codes.push_back(std::stoi(line.text.substr(10)));
    for (auto& event : Analytics::TakeNew()) {
      auto value = std::get<std::string>(event.params.at(0).value);
      if (event.name == "Ads-Analysis") walk.served.push_back(value);
      if (event.name == "CrossPromotion") walk.statuses.push_back(value);
    }
    return walk;
  }
  void SetUp() override {
    HouseAdFixture::SetUp();
    clip_ = MakeClip(clipDir_, 3);
    if (!clip_) GTEST_SKIP() << "ffmpeg is not installed";
  }
  void TearDown() override {
    AdController::ResetForLaunch();
    HouseAdFixture::TearDown();
  }

  AdController* dispatcher_ = nullptr;
  TempDir clipDir_;
  std::optional<std::string> clip_;  // a video that plays, for the cached video
};

TEST_F(HouseAdDispatchTest, CodesReachTheWidgets) {
  struct Case {
    std::string name;
    bool pictureCached, videoCached, installed;
    std::string list;
    std::vector<int> codes;
    Strings served, statuses;
    bool imageOpen, videoOpen;
  };
  const Case cases[] = {
      {"ready picture shows and ends the walk", true, false, false, "25+0", {25}, {"CP-INTERSTITIAL"}, {"SHOWN"}, true, false},
      {"no picture yet: the walk goes on", false, false, false, "25+0", {25, 0}, {"OFF"}, {}, false, false},
      {"installed game: reported, declined, the walk goes on", true, false, true, "25+0", {25, 0},
       {"CP-INTERSTITIAL", "OFF"}, {}, false, false},
      {"ready video plays and ends the walk", false, true, false, "26+0", {26}, {"CP-VIDEO"}, {"VIDEO-PLAYED"}, false, true},
      {"no video yet: the walk ends all the same", false, false, false, "26+0", {26}, {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DataPath());
    std::filesystem::create_directories(DataPath());
    InstalledPackages::SetFromCommandLine(c.installed ? AdDefaults::kPromotedPackage : "");
    StartWith(c.pictureCached, c.videoCached);
    Walk walk = Request(c.list);
    EXPECT_EQ(walk.codes, c.codes);
    EXPECT_EQ(walk.served, c.served);
    EXPECT_EQ(walk.statuses, c.statuses);
    EXPECT_EQ(image()->crossAdWidget->activeSelf(), c.imageOpen);
    EXPECT_EQ(video()->videoAdWidget->activeSelf(), c.videoOpen);
  }
}

}  // namespace
}  // namespace qf::test
