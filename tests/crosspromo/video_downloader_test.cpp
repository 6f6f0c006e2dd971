// The video house ad against a loopback server: the first start downloads the video while the
// label counts seconds and keeps the panel closed; a start that finds the file plays it; the
// third store-button press of a run stops the video for good; failed transfers leave no file.
#include "crosspromo/video_downloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "crosspromo/house_ad_fixture.h"
#include "state/pref_keys.h"

namespace qf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPackage = "games.quorbek.streetrun";
constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=games.quorbek.streetrun";

// Generates a short clip, serves it as trailer.mp4 and keeps its bytes in mp4_, so a test can
// compare the file on disk with what was sent byte for byte.
class VideoDownloaderTest : public HouseAdFixture {
 protected:
  void SetUp() override {
    HouseAdFixture::SetUp();
    clip_ = MakeClip(clipDir_, 10);
    // GTEST_SKIP returns from SetUp and the test body is not run, so the lines below can
    // dereference clip_.
    if (!clip_) GTEST_SKIP() << "ffmpeg is not installed";
    mp4_ = ReadBytes(*clip_);
    server_.Serve("trailer.mp4", mp4_);
    Configure(server_.Url("/file/trailer.mp4"));
  }
  // The settings are static and outlive a test, so a test that wants another address or file name
  // must call this before Launch.
  static void Configure(const std::string& address, const std::string& file = "videoFile.mp4") {
    AdConstants::crossPromoVideoAd = {address, kPackage, file};
  }
  // A run in which only the video widget starts.
  void Launch() {
    HouseAdFixture::Launch("http://127.0.0.1:1/");
    // With the image widget off before the first Run, the requests and cache files that the tests
    // count belong to the video.
    image()->setEnabled(false);
  }
  void Start() {
    Launch();
    Run(0.1);
  }
  // Resets what one case of a loop would hand to the next: the data folder, the log and the status
  // queue, which Statuses() empties as it reads. The server's hit counts are not reset.
  void Forget() {
    std::filesystem::remove_all(DataPath());
    std::filesystem::create_directories(DataPath());
    Statuses();
    Log::Clear();
  }
  bool PanelShown() const { return video()->videoAdWidget->activeSelf(); }
  std::string Label() const { return video()->loadingTimeText->text; }
  VideoPlayer* player() const { return video()->videoPlayer.get(); }

  TempDir clipDir_;
  std::optional<std::string> clip_;
  std::string mp4_;
};

TEST_F(VideoDownloaderTest, FirstStartDownloadsQuietlyTheNextOnePlaysFromTheFile) {
  // Launch rather than Start, because the label checks below add up game time from zero and Start
  // would already have spent 0.1 s.
  Launch();
  EXPECT_EQ(video()->loadTimer, 0);
  Run(0.5);
  EXPECT_TRUE(video()->isDownloaded);
  EXPECT_EQ(ReadBytes(DataFile("houseads/videoFile.mp4")), mp4_);
  EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/videoFile.mp4"));
  EXPECT_FALSE(PanelShown()) << "a video downloaded in this run does not open by itself";
  EXPECT_TRUE(video()->isAdLoaded) << "but ad code 26 may play it";
  EXPECT_EQ(Label(), "");
  // The download began in the first frame, 1/60 s in; the label steps a second after that.
  Run(0.49);
  // Now at 0.99 s, short of the step due at 1/60 + 1 = 1.017 s. The next 0.05 s reaches 1.04 s and
  // passes it.
  EXPECT_EQ(Label(), "");
  Run(0.05);
  EXPECT_EQ(Label(), "1");
  Run(2);
  EXPECT_EQ(Label(), "3") << "the label goes on counting";
  EXPECT_THAT(Statuses(), IsEmpty());
  const int requests = server_.Hits();
  EXPECT_EQ(requests, 1);

  // A second run over the same data folder, which still holds the file from the first. The
  // unchanged hit count below shows that nothing was requested again.
  Start();
  EXPECT_TRUE(PanelShown());
  EXPECT_THAT(Statuses(), ElementsAre("VIDEO-PLAYED"));
  ASSERT_NE(player(), nullptr);
  EXPECT_TRUE(player()->isPlaying);
  EXPECT_EQ(player()->url, DataFile("houseads/videoFile.mp4"));
  EXPECT_EQ(server_.Hits(), requests);
  Run(0.3);
  EXPECT_GE(player()->frame, 3) << "the video runs on game time";
  ASSERT_NE(ui::Textures::Find(player()->targetTexture), nullptr);
  EXPECT_EQ(ui::Textures::Find(player()->targetTexture)->picture.width, 64);

  video()->disableAd();
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(player()->isPlaying) << "closing the panel stops the video";
}

TEST_F(VideoDownloaderTest, FailedTransfersLeaveNoFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"not found", server_.Url("/missing")},
      {"cut off", server_.Url("/cut/trailer.mp4")},
      {"empty body", server_.Url("/empty")},
      {"no address", ""},
  };
  for (const auto& [name, address] : cases) {
    SCOPED_TRACE(name);
    Forget();
    Configure(address);
    Start();
    EXPECT_THAT(CacheFiles(), IsEmpty());
    EXPECT_FALSE(video()->isAdLoaded);
    // An explicit request to play must also leave the panel closed when there is nothing to show.
    video()->playVideo();
    EXPECT_FALSE(PanelShown());
  }
}

TEST_F(VideoDownloaderTest, DownloadsThatCannotBePlayedAreRefusedAndAskedForAgain) {
  // Both transfers succeed with a body that is not empty, so the refusal has to come from looking
  // at the content: one is a web page, the other the first half of the real clip.
  server_.Serve("page.html", "<!DOCTYPE html><html><body>Download limit reached</body></html>");
  server_.Serve("half.mp4", mp4_.substr(0, mp4_.size() / 2));
  for (const std::string name : {"page.html", "half.mp4"}) {
    SCOPED_TRACE(name);
    Forget();
    Configure(server_.Url("/file/" + name));
    // Forget runs once per name and not per start, so a refused file kept by the first start would
    // be found by the second and the count would stay at 1.
    for (int start = 1; start <= 2; ++start) {
      Start();
      EXPECT_EQ(server_.Hits("/file/" + name), start) << "each start asks again";
      EXPECT_THAT(CacheFiles(), IsEmpty());
      EXPECT_FALSE(video()->isAdLoaded);
      EXPECT_TRUE(Logged(LogLevel::Warning, "the download cannot be played"));
    }
  }
}

TEST_F(VideoDownloaderTest, ACachedFileThatCannotBePlayedIsRemovedAndDownloadedAgain) {
  PutCacheFile("videoFile.mp4", "<html><body>Not found</body></html>");
  Start();
  EXPECT_TRUE(Logged(LogLevel::Error, "cannot be played"));
  EXPECT_EQ(server_.Hits("/file/trailer.mp4"), 1);
  EXPECT_EQ(ReadBytes(DataFile("houseads/videoFile.mp4")), mp4_);
  EXPECT_TRUE(video()->isAdLoaded);
  EXPECT_FALSE(PanelShown()) << "a video downloaded in this run does not open by itself";
}

TEST_F(VideoDownloaderTest, FileNamesThatAreNotPlainFallBackToTheDefault) {
  // Names with a path, names with another extension and a hidden file. The download itself still
  // goes ahead, stored under the default name.
  for (const std::string name : {"../escape.mp4", "clips/trailer.mp4", "..", "prefs.db", "notifications.json",
                                 "trailer.png", ".trailer.mp4"}) {
    SCOPED_TRACE(name);
    Forget();
    Configure(server_.Url("/file/trailer.mp4"), name);
    Start();
    EXPECT_THAT(CacheFiles(), ElementsAre("data/houseads/videoFile.mp4"));
    EXPECT_TRUE(Logged(LogLevel::Error, "\"" + name + "\" is not a safe video file name"));
  }
}

TEST_F(VideoDownloaderTest, WriteFailureIsLoggedAndChangesNothing) {
  // A directory that is not empty stands where the video belongs, so no file can be moved into
  // that place. CacheFiles stays empty because it does not list directories.
  std::filesystem::create_directories(DataPath() / "houseads" / "videoFile.mp4" / "in-the-way");
  Start();
  EXPECT_TRUE(Logged(LogLevel::Error, "Exception in Native Ad: "));
  EXPECT_FALSE(video()->isAdLoaded);
  EXPECT_THAT(CacheFiles(), IsEmpty()) << "no temporary file is left behind";
}

TEST_F(VideoDownloaderTest, ThirdStorePressOfARunStopsTheVideoForGood) {
  PutCacheFile("videoFile.mp4", mp4_);
  // Two presses in each of two runs never count as three.
  for (int run = 0; run < 2; ++run) {
    Start();
    Statuses();
    video()->downloadGame();
    video()->downloadGame();
    EXPECT_FALSE(Prefs::HasKey(PrefKeys::VideoClicked)) << "run " << run;
  }
  // The list of opened addresses grows across runs and already holds those of the four presses
  // above, so only the part after this count is compared.
  const size_t urlsBefore = Application::OpenedURLs().size();
  Start();
  // Drops the VIDEO-PLAYED of the start, leaving just the three clicks to compare.
  Statuses();
  for (int press = 0; press < 3; ++press) video()->downloadGame();
  EXPECT_EQ(Prefs::GetInt(PrefKeys::VideoClicked), 1);
  EXPECT_THAT(Statuses(), ElementsAre("VIDEO-CLICKED", "VIDEO-CLICKED", "VIDEO-CLICKED"));
  const Strings urls = Application::OpenedURLs();
  EXPECT_EQ(Strings(urls.begin() + long(urlsBefore), urls.end()), Strings(3, kStorePage));

  // From now on the panel opens and reports, but no video starts.
  Start();
  EXPECT_TRUE(PanelShown());
  EXPECT_THAT(Statuses(), ElementsAre("VIDEO-PLAYED"));
  EXPECT_FALSE(player()->isPlaying);
}

TEST_F(VideoDownloaderTest, InstalledPromotedGameKeepsThePanelClosed) {
  PutCacheFile("videoFile.mp4", mp4_);
  InstalledPackages::SetFromCommandLine(kPackage);
  Start();
  // The cached video counts as loaded even so; it is playVideo that declines, without a status
  // report.
  EXPECT_TRUE(video()->isAdLoaded);
  video()->playVideo();
  EXPECT_FALSE(PanelShown());
  EXPECT_THAT(Statuses(), IsEmpty());
}

}  // namespace
}  // namespace qf::test
