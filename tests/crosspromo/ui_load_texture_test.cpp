// The image house ad against a loopback server: the first start probes, downloads both pictures
// and opens the panel; later starts show the cached files without a request; failed or cut
// transfers and hostile file names never leave a file that blocks the next download.
#include "crosspromo/ui_load_texture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "crosspromo/house_ad_fixture.h"
#include "engine/ui/graphics.h"
#include "game/scene_names.h"

namespace qf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPackage = "games.quorbek.streetrun";
constexpr const char* kTitle = "Quorbek Street Run";

class UILoadTextureTest : public HouseAdFixture {
 protected:
  void SetUp() override {
    HouseAdFixture::SetUp();
    server_.Serve("banner.png", png_);
    server_.Serve("icon.jpg", jpeg_);
    server_.Serve("notes.txt", "plain text, not a picture");
    AdConstants::crossPromoVideoAd = {};  // the video widget stays idle in these runs
    Configure(PictureUrl(), IconUrl());
  }
  std::string PictureUrl() { return server_.Url("/file/banner.png"); }
  std::string IconUrl() { return server_.Url("/file/icon.jpg"); }
  static void Configure(const std::string& picture, const std::string& icon, const std::string& pictureFile = "image.png",
                        const std::string& package = kPackage, const std::string& title = kTitle) {
    AdConstants::crossPromoArray = {picture, package, pictureFile, title, icon, "icon.png"};
  }
  void StartOnline() {
    Launch(server_.Url("/probe"));
    Run(1);
  }
  // Between the cases of a table: an empty data folder, nothing reported yet.
  void Forget() {
    std::filesystem::remove_all(DataPath());
    std::filesystem::create_directories(DataPath());
    Statuses();
    Log::Clear();
  }
  bool PanelShown() const { return image()->crossAdWidget->activeSelf(); }
  std::string Title() const { return image()->gameNameTitle->text; }

  const std::string png_ = EncodePicture(120, 80, false);
  const std::string jpeg_ = EncodePicture(32, 32, true);
};

TEST_F(UILoadTextureTest, FirstStartDownloadsAndOpensTheLaterStartsUseTheCache) {
  StartOnline();
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN", "ICON-LOADED"));
  EXPECT_TRUE(Logged(LogLevel::Info, "isAdLoaded: True"));
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Title(), kTitle);
  EXPECT_EQ(ReadBytes(DataFile("image.png")), png_);
  EXPECT_EQ(ReadBytes(DataFile("icon.png")), jpeg_);
  EXPECT_THAT(CacheFiles(), ElementsAre("data/icon.png", "data/image.png"));
  ui::RawImage* picture = image()->crossPromoTexture.get();
  ui::RawImage* icon = image()->crossIconTexture.get();
  ASSERT_NE(ui::Textures::Find(picture->texture), nullptr);
  ASSERT_NE(ui::Textures::Find(icon->texture), nullptr);
  EXPECT_EQ(ui::Textures::Find(picture->texture)->picture.width, 120);
  EXPECT_EQ(ui::Textures::Find(picture->texture)->picture.height, 80);
  EXPECT_EQ(ui::Textures::Find(icon->texture)->picture.width, 32);
  const int requests = server_.Hits();
  EXPECT_EQ(requests, 3);

  // A later configuration names another game but keeps the file names: old pictures, new
  // title and store link, and no request at all.
  ui::Textures::Clear();
  Configure(server_.Url("/missing"), server_.Url("/missing"), "image.png", "games.quorbek.other", "Other Game");
  Launch(server_.Url("/probe"));
  Run(0.5);
  EXPECT_THAT(Statuses(), ElementsAre("SHOWN"));
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Title(), "Other Game");
  ASSERT_NE(ui::Textures::Find(UILoadTexture::kPictureTexture), nullptr);
  EXPECT_EQ(ui::Textures::Find(UILoadTexture::kPictureTexture)->picture.width, 120);
  EXPECT_EQ(server_.Hits(), requests);

  image()->openUrl();
  EXPECT_EQ(Application::OpenedURLs().back(), "https://play.google.com/store/apps/details?id=games.quorbek.other");
  EXPECT_TRUE(PanelShown()) << "the store button leaves the panel open";
  image()->exitCrossPromotion();
  EXPECT_FALSE(PanelShown());
  EXPECT_THAT(Statuses(), ElementsAre("CLICKED", "EXIT"));
}

// A slow download may end while the player fights: the panel stays closed over the shipped level
// and waits for the dispatcher's code 25 (at the pause, say). In the menus it opens by itself.
TEST_F(UILoadTextureTest, APictureThatArrivesDuringALevelWaitsForCode25) {
  Launch(server_.Url("/probe"));
  DontDestroyOnLoad(widgets_);
  Run(0.05);  // started and answered; the download begins 0.2 s later
  ASSERT_TRUE(image()->internetPossiblyAvailable);
  ASSERT_TRUE(world_->scenes.LoadNow(SceneNames::kGameplay));
  Run(1);
  EXPECT_TRUE(image()->isAdLoaded);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(Logged(LogLevel::Info, "house ad loaded during a level"));
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "ICON-LOADED"));

  image()->showCrossPromoStaticAd();  // what ad code 25 calls
  EXPECT_TRUE(PanelShown());
  EXPECT_THAT(Statuses(), ElementsAre("SHOWN"));
}

TEST_F(UILoadTextureTest, OfflineStartReportsOnceAndWritesNothing) {
  Launch("http://127.0.0.1:1/");  // nothing listens there
  Run(1);
  EXPECT_THAT(Statuses(), ElementsAre("NO-INTERNET"));
  EXPECT_TRUE(Logged(LogLevel::Info, "not coonected"));
  EXPECT_FALSE(image()->isAdLoaded);
  EXPECT_THAT(CacheFiles(), IsEmpty());
  EXPECT_EQ(server_.Hits(), 0);
}

TEST_F(UILoadTextureTest, FailedTransfersLeaveNoFileAndTheNextStartTriesAgain) {
  struct Case {
    std::string name, picture, icon;
    Strings statuses;
  };
  const Strings pictureFailed = {"INTERNET-AVAILABLE"};
  const Strings iconFailed = {"INTERNET-AVAILABLE", "TEXTURE-LOADED"};
  const Case cases[] = {
      {"picture not found", server_.Url("/missing"), IconUrl(), pictureFailed},
      {"picture cut off", server_.Url("/cut/banner.png"), IconUrl(), pictureFailed},
      {"picture empty", server_.Url("/empty"), IconUrl(), pictureFailed},
      {"picture is text", server_.Url("/file/notes.txt"), IconUrl(), pictureFailed},
      {"icon not found", PictureUrl(), server_.Url("/missing"), iconFailed},
      {"icon cut off", PictureUrl(), server_.Url("/cut/icon.jpg"), iconFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    Configure(c.picture, c.icon);
    StartOnline();
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_THAT(CacheFiles(), IsEmpty());
    EXPECT_FALSE(image()->isAdLoaded);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Logged(LogLevel::Warning, "house ad"));
  }
  // The last failure behind it, a start with working addresses downloads and shows.
  Configure(PictureUrl(), IconUrl());
  StartOnline();
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN", "ICON-LOADED"));
  EXPECT_THAT(CacheFiles(), ElementsAre("data/icon.png", "data/image.png"));
}

TEST_F(UILoadTextureTest, ShortOrEmptyConfigurationsReadOnlyWhatIsThere) {
  struct Case {
    std::string name;
    Strings config;
    Strings statuses, files;
    std::string title;
  };
  const std::string picture = PictureUrl();
  const Case cases[] = {
      {"empty picture address", {"", kPackage, "image.png", kTitle, IconUrl(), "icon.png"},
       {"INTERNET-AVAILABLE", "NO-URL"}, {}, ""},
      {"no list at all", {}, {"INTERNET-AVAILABLE", "NO-URL"}, {}, ""},
      {"no icon entries", {picture, kPackage, "promo.png", kTitle},
       {"INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN"}, {"data/promo.png"}, kTitle},
      {"only the address", {picture}, {"INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN"}, {"data/image.png"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    AdConstants::crossPromoArray = c.config;
    const int before = server_.Hits();
    StartOnline();
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(CacheFiles(), c.files);
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(server_.Hits() - before, 1 + int(c.files.size())) << "the probe, then one request a file";
  }
}

TEST_F(UILoadTextureTest, FileNamesThatAreNotPlainFallBackToTheDefault) {
  for (const std::string name : {"../escape.png", "/tmp/absolute.png", "sub/dir.png", "back\\slash.png", "..", ""}) {
    SCOPED_TRACE(name);
    Forget();
    Configure(PictureUrl(), IconUrl(), name);
    StartOnline();
    EXPECT_THAT(CacheFiles(), ElementsAre("data/icon.png", "data/image.png"));
    EXPECT_TRUE(Logged(LogLevel::Error, "\"" + name + "\" is not a plain file name"));
    EXPECT_TRUE(PanelShown());
  }
}

TEST_F(UILoadTextureTest, InstalledPromotedGameDownloadsButNeverShows) {
  InstalledPackages::SetFromCommandLine(kPackage);
  StartOnline();
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "ICON-LOADED"));
  EXPECT_THAT(CacheFiles(), ElementsAre("data/icon.png", "data/image.png"));
  EXPECT_TRUE(image()->isAdLoaded);
  AdConstants::showAd = true;
  image()->showCrossPromoStaticAd();
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(AdConstants::showAd) << "a declined show lets the dispatcher try the next code";
  EXPECT_THAT(Statuses(), IsEmpty());
}

}  // namespace
}  // namespace qf::test
