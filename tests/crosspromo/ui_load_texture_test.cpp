// The image house ad against a loopback server: the first start probes, downloads both pictures
// and opens the panel; later starts show the cached files without a request; failed or cut
// transfers and hostile file names never leave a file that blocks the next download.
#include "crosspromo/ui_load_texture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "crosspromo/house_ad_fixture.h"
#include "engine/ui/graphics.h"
#include "state/scene_names.h"

namespace qf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPackage = "games.quorbek.streetrun";
constexpr const char* kTitle = "Quorbek Street Run";

// Each test sets the configuration first and launches afterwards; the base class supplies the
// server, the world and the data folder. Statuses are handed out once, so every check of them
// covers just what was reported since the previous one.
class UILoadTextureTest : public HouseAdFixture {
 protected:
  void SetUp() override {
    // The base set-up resets the ad constants, so it has to run before the configuration is
    // written.
    HouseAdFixture::SetUp();
    server_.Serve("banner.png", png_);
    server_.Serve("icon.jpg", jpeg_);
    server_.Serve("notes.txt", "plain text, not a picture");
    AdConstants::crossPromoVideoAd = {};  // the video widget stays idle in these runs
    Configure(PictureUrl(), IconUrl());
  }
  std::string PictureUrl() { return server_.Url("/file/banner.png"); }
  std::string IconUrl() { return server_.Url("/file/icon.jpg"); }
  // The order of the six entries is the meaning: picture address, package, picture file, title,
  // icon address, icon file. Tests that need a shorter list or another icon file assign the array
  // directly.
  static void Configure(const std::string& picture, const std::string& icon, const std::string& pictureFile = "image.png",
                        const std::string& package = kPackage, const std::string& title = kTitle) {
    AdConstants::crossPromoArray = {picture, package, pictureFile, title, icon, "icon.png"};
  }
  // One second is 60 frames, and transfers in flight are settled before each of them. That leaves
  // room for the probe, the 0.2 s pause and both downloads, so callers can check the final outcome
  // at once.
  void StartOnline() {
    Launch(server_.Url("/probe"));
    Run(1);
  }
  // Between the cases of a table: an empty data folder, nothing reported yet.
  void Forget() {
    std::filesystem::remove_all(DataPath());
    std::filesystem::create_directories(DataPath());
    // Called only to drain the pending reports; the result is dropped on purpose. The log is
    // cleared as well because the log checks search every line kept, and an earlier case's message
    // would satisfy a later one.
    Statuses();
    Log::Clear();
  }
  bool PanelShown() const { return image()->crossAdWidget->activeSelf(); }
  std::string Title() const { return image()->gameNameTitle->text; }

  // The two pictures differ in format and size, so a decoded width of 120 or 32 tells which one a
  // texture holds.
  const std::string png_ = EncodePicture(120, 80, false);
  const std::string jpeg_ = EncodePicture(32, 32, true);
};

TEST_F(UILoadTextureTest, FirstStartDownloadsAndOpensTheLaterStartsUseTheCache) {
  StartOnline();
  // SHOWN precedes ICON-LOADED, yet a failed icon download gives no SHOWN at all: the panel waits
  // for the icon's transfer and opens just before the icon is reported.
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN", "ICON-LOADED"));
  EXPECT_TRUE(Logged(LogLevel::Info, "isAdLoaded: True"));
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Title(), kTitle);
  // Files are stored byte for byte as received. The icon is a JPEG under the name icon.png, so the
  // extension says nothing about the format.
  EXPECT_EQ(ReadBytes(DataFile("houseads/image.png")), png_);
  EXPECT_EQ(ReadBytes(DataFile("houseads/icon.png")), jpeg_);
  EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/icon.png", "data/houseads/image.png"));
  ui::RawImage* picture = image()->crossPromoTexture.get();
  ui::RawImage* icon = image()->crossIconTexture.get();
  ASSERT_NE(ui::Textures::Find(picture->texture), nullptr);
  ASSERT_NE(ui::Textures::Find(icon->texture), nullptr);
  EXPECT_EQ(ui::Textures::Find(picture->texture)->picture.width, 120);
  EXPECT_EQ(ui::Textures::Find(picture->texture)->picture.height, 80);
  EXPECT_EQ(ui::Textures::Find(icon->texture)->picture.width, 32);
  const int requests = server_.Hits();
  // The probe, the picture and the icon make three.
  EXPECT_EQ(requests, 3);

  // A later configuration names another game but keeps the file names: old pictures, new
  // title and store link, and no request at all.
  ui::Textures::Clear();
  // With the textures cleared, a picture can only come from the cached file. The addresses now
  // answer 404, and any attempt to use them would also raise the request count.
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
  // The package comes from the new configuration although the pictures are still the old game's.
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
  // Loading the level would otherwise destroy the widgets together with the scene they were
  // created in, and the download with them.
  DontDestroyOnLoad(widgets_);
  // 0.05 s is three frames: enough to start the widget and handle the probe's answer, but well
  // short of the 0.2 s pause.
  Run(0.05);  // started and answered; the download begins 0.2 s later
  // Guards the scenario: if the probe had not been answered yet, the scene change would come at
  // another stage than the one tested.
  ASSERT_TRUE(image()->internetPossiblyAvailable);
  ASSERT_TRUE(world_->scenes.LoadNow(SceneNames::kGameplay));
  Run(1);
  EXPECT_TRUE(image()->isAdLoaded);
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(Logged(LogLevel::Info, "house ad loaded during a level"));
  // The picture and icon are reported as usual; only SHOWN is absent until the explicit call
  // below.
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
  // The configured picture addresses would work, so zero requests shows that a failed probe stops
  // the widget before it tries them.
  EXPECT_EQ(server_.Hits(), 0);
}

// Every case breaks one of the two transfers in a different way, and the statuses end at the step
// that broke.
TEST_F(UILoadTextureTest, FailedTransfersLeaveNoFileAndTheNextStartTriesAgain) {
  struct Case {
    std::string name, picture, icon;
    Strings statuses;
  };
  const Strings pictureFailed = {"INTERNET-AVAILABLE"};
  const Strings iconFailed = {"INTERNET-AVAILABLE", "TEXTURE-LOADED"};
  // The cut address promises the full length and sends half, so the transfer itself fails. The
  // text file arrives complete with a success status, and only the check of its content can refuse
  // it.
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
    // This holds for the icon cases too, where the picture had already arrived: neither file is
    // kept without the other, so the next start fetches both.
    EXPECT_THAT(CacheFiles(), IsEmpty());
    EXPECT_FALSE(image()->isAdLoaded);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Logged(LogLevel::Warning, "house ad"));
  }
  // The last failure behind it, a start with working addresses downloads and shows.
  Configure(PictureUrl(), IconUrl());
  // There is no Forget before this start, so it meets the data folder exactly as the last failure
  // left it.
  StartOnline();
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN", "ICON-LOADED"));
  EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/icon.png", "data/houseads/image.png"));
}

// A missing entry falls back instead of being read past the end of the list: no file name gives
// image.png, no title gives an empty one, and no icon entries means the panel opens without an
// icon.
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
       {"INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN"}, {"data/houseads/promo.png"}, kTitle},
      {"only the address", {picture}, {"INTERNET-AVAILABLE", "TEXTURE-LOADED", "SHOWN"}, {"data/houseads/image.png"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    // Assigned directly because Configure always writes six entries.
    AdConstants::crossPromoArray = c.config;
    // The server counts across the whole table, so each case is measured as a difference.
    const int before = server_.Hits();
    StartOnline();
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(CacheFiles(), c.files);
    EXPECT_EQ(Title(), c.title);
    // For the list without icon entries this is 1 + 1 = 2 requests; with no picture address only
    // the probe remains.
    EXPECT_EQ(server_.Hits() - before, 1 + int(c.files.size())) << "the probe, then one request a file";
  }
}

TEST_F(UILoadTextureTest, NamesThatAreNotSafeFallBackAndNeverReachTheGamesFiles) {
  struct Case {
    std::string picture, icon;
  };
  const std::string tooLong = std::string(61, 'a') + ".png";  // 65 characters
  // Each row has exactly one bad name and leaves the other at its default, which the selection
  // below and the single expected error both rely on.
  const Case cases[] = {
      {"prefs.db", "icon.png"},           {"image.png", "prefs.db"},       {"image.png", "prefs.db-wal"},
      {"notifications.json", "icon.png"}, {"image.png", "analytics.jsonl"}, {"../escape.png", "icon.png"},
      {"/tmp/absolute.png", "icon.png"},  {"sub/dir.png", "icon.png"},     {"back\\slash.png", "icon.png"},
      {"..", "icon.png"},                 {"", "icon.png"},                {".hidden.png", "icon.png"},
      {"image.gif", "icon.png"},          {"spa ce.png", "icon.png"},      {tooLong, "icon.png"},
  };
  for (const Case& c : cases) {
    // A picture name other than the default is the bad one, otherwise it is the icon's: the row
    // image.png, prefs.db yields prefs.db.
    const std::string& bad = c.picture != "image.png" ? c.picture : c.icon;
    SCOPED_TRACE("\"" + bad + "\"");
    Forget();
    {
      // The inner block closes the store before its bytes are read for the later comparison.
      PrefStore progress(DataFile("prefs.db"));
      progress.SetInt("TotalCoins", 777);
    }
    std::ofstream(DataFile("notifications.json")) << "[]";
    std::ofstream(DataFile("analytics.jsonl")) << "{}\n";
    const std::string prefsBefore = ReadBytes(DataFile("prefs.db"));
    AdConstants::crossPromoArray = {PictureUrl(), kPackage, c.picture, kTitle, IconUrl(), c.icon};
    StartOnline();
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(Logged(LogLevel::Error, "\"" + bad + "\" is not a safe picture file name"));
    // The listing covers the folder above the data folder as well, so a file written through
    // ../escape.png would appear here. The analytics log is left out of the listing and is checked
    // separately below.
    EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/icon.png", "data/houseads/image.png",
                                          "data/notifications.json", "data/prefs.db"));
    EXPECT_TRUE(PanelShown()) << "the ad is downloaded under the default name, never taken as cached";
    // The raw bytes are compared before the store is opened again, so that opening it cannot
    // influence the result.
    EXPECT_EQ(ReadBytes(DataFile("prefs.db")), prefsBefore);
    EXPECT_EQ(PrefStore(DataFile("prefs.db")).GetInt("TotalCoins"), 777);
    EXPECT_EQ(ReadBytes(DataFile("notifications.json")), "[]");
    // Only the beginning is compared, since the run may append its own events; a picture written
    // over the log would change these three characters.
    EXPECT_EQ(ReadBytes(DataFile("analytics.jsonl")).substr(0, 3), "{}\n");
  }
}

// The limit is 4096 on each side separately, so both sides are tested at the limit and one pixel
// above it.
TEST_F(UILoadTextureTest, PicturesLargerThanTheLimitAreRefusedFromTheirHeader) {
  struct Case {
    uint32_t width, height;
    bool accepted;
  };
  // The largest case has 20000 rows of 2501 bytes, about 50 MB even at one bit a pixel, though its
  // compressed file is small. The size of the transfer therefore cannot reveal it.
  const Case cases[] = {
      {4096, 8, true}, {8, 4096, true}, {4097, 8, false}, {8, 4097, false}, {20000, 20000, false},
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    Forget();
    // Serving under the same name replaces the previous case's bytes, so the address stays
    // constant.
    server_.Serve("sized.png", BlackPng(c.width, c.height));
    Configure(server_.Url("/file/sized.png"), IconUrl());
    StartOnline();
    EXPECT_EQ(image()->isAdLoaded, c.accepted);
    if (c.accepted) {
      ASSERT_NE(ui::Textures::Find(UILoadTexture::kPictureTexture), nullptr);
      EXPECT_EQ(ui::Textures::Find(UILoadTexture::kPictureTexture)->picture.width, int(c.width));
    } else {
      // A refused picture must not remain in the cache, where the next start would find it.
      EXPECT_THAT(CacheFiles(), IsEmpty());
      EXPECT_TRUE(Logged(LogLevel::Warning, "is " + size + " pixels, more than 4096x4096")) << size;
    }
  }
}

// A bad cached file is an error in the log, while a bad download is only a warning. Afterwards the
// start behaves like a first one.
TEST_F(UILoadTextureTest, CachedFilesThatFailTheirCheckAreRemovedAndDownloadedAgain) {
  struct Case {
    std::string name, picture, icon;
  };
  const Case cases[] = {
      {"picture bomb", BlackPng(20000, 20000), jpeg_},
      {"picture is a web page", "<html><body>Not found</body></html>", jpeg_},
      {"icon is a web page", png_, "<html></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    // These files must be placed after Forget, which empties the data folder, and before the start
    // that checks them.
    PutCacheFile("image.png", c.picture);
    PutCacheFile("icon.png", c.icon);
    const int before = server_.Hits();
    StartOnline();
    EXPECT_EQ(ErrorCount(), 1u);
    EXPECT_TRUE(Logged(LogLevel::Error, "removed it, it is downloaded again"));
    // One bad file costs both downloads: in the last case the picture is sound, yet it is fetched
    // again along with the icon.
    EXPECT_EQ(server_.Hits() - before, 3) << "the probe and both pictures";
    EXPECT_EQ(ReadBytes(DataFile("houseads/image.png")), png_);
    EXPECT_EQ(ReadBytes(DataFile("houseads/icon.png")), jpeg_);
    EXPECT_TRUE(PanelShown());
  }
}

TEST_F(UILoadTextureTest, CacheFilesOfAnEarlierVersionMoveIntoTheCacheFolder) {
  // The old location is the data folder itself, beside the game's other files.
  std::ofstream(DataFile("image.png"), std::ios::binary) << png_;
  std::ofstream(DataFile("icon.png"), std::ios::binary) << jpeg_;
  StartOnline();
  EXPECT_EQ(server_.Hits(), 0);
  EXPECT_THAT(Statuses(), ElementsAre("SHOWN"));
  // The exact list shows that the files were moved and not copied, as nothing is left in the old
  // place.
  EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/icon.png", "data/houseads/image.png"));
}

TEST_F(UILoadTextureTest, ACachedPictureIsDecodedOnceARun) {
  PutCacheFile("image.png", png_);
  PutCacheFile("icon.png", jpeg_);
  StartOnline();
  // The version is taken after the first showing, so a second decode that replaced the texture
  // would make the later comparison differ.
  const uint64_t shown = ui::Textures::Find(UILoadTexture::kPictureTexture)->version;
  image()->exitCrossPromotion();
  image()->showCrossPromoStaticAd();
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(ui::Textures::Find(UILoadTexture::kPictureTexture)->version, shown) << "shown again without a new decode";
}

TEST_F(UILoadTextureTest, InstalledPromotedGameDownloadsButNeverShows) {
  // The base set-up clears the list of installed packages, so the promoted game is added here,
  // before the launch.
  InstalledPackages::SetFromCommandLine(kPackage);
  StartOnline();
  EXPECT_THAT(Statuses(), ElementsAre("INTERNET-AVAILABLE", "TEXTURE-LOADED", "ICON-LOADED"));
  EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/icon.png", "data/houseads/image.png"));
  EXPECT_TRUE(image()->isAdLoaded);
  AdConstants::showAd = true;
  // This is the call made for code 25. It declines because the game is installed, not because a
  // picture is missing, as the checks above have established.
  image()->showCrossPromoStaticAd();
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(AdConstants::showAd) << "a declined show lets the dispatcher try the next code";
  EXPECT_THAT(Statuses(), IsEmpty());
}

}  // namespace
}  // namespace qf::test
