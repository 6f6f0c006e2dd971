// The house ads in the real program, driven by scripts against a loopback server: the first
// launch downloads the picture (shown on ad code 25) and the video; the next launch finds both
// in the data folder, asks the server nothing and plays the video on ad code 26.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "crosspromo/house_ad_fixture.h"

namespace qf::test {
namespace {

using nlohmann::json;

// Both launches get their assets and data folder from the same directory, which is how the second
// one finds what the first one cached. Error output is merged into the captured text, so a failed
// run explains itself in the test's message.
CommandRun RunGame(const TempDir& dir, const std::string& name, const std::string& script, const std::string& flags) {
  std::string path = dir.file(name);
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game opens it.
  std::ofstream(path) << script;
  return RunCommand(GameBinary() + " --script " + path + " --assets " + dir.file("assets") + " --data-dir " +
                    dir.file("data") + " --local-config " + flags + " 2>&1");
}

// A missing file reads as an empty string, which the parser rejects by throwing, so a wrong path
// ends the test here instead of passing on an empty document.
json ReadJson(const std::filesystem::path& path) { return json::parse(ReadBytes(path)); }
void WriteJson(const std::filesystem::path& path, const json& document) {
  std::ofstream(path, std::ios::trunc) << document.dump(2);
}

// The shipped assets, with the widgets' probe and the configuration's house ads on the server.
void CopyAssetsFor(const TempDir& dir, HouseAdServer& server) {
  // The edits below go into a copy, so the shipped assets stay as they are for other tests.
  std::filesystem::copy(TestAssets(), dir.file("assets"), std::filesystem::copy_options::recursive);
  auto widgets = std::filesystem::path(dir.file("assets")) / "resources/CrossPromotion.json";
  json resource = ReadJson(widgets);
  for (auto& component : resource["objects"][0]["components"])
    if (component["type"] == "UILoadTexture") component["fields"]["connectivityProbeUrl"] = server.Url("/probe");
  WriteJson(widgets, resource);
  auto config = std::filesystem::path(dir.file("assets")) / "config/androidJson.json";
  json document = ReadJson(config);
  // Entries are read by position: picture address, package, picture file, title, icon address,
  // icon file. The video list below holds address, package and file.
  document["crossPromoArray"] = {server.Url("/file/banner.png"), "games.quorbek.streetrun", "image.png",
                                 "Quorbek Street Run", server.Url("/file/icon.jpg"), "icon.png"};
  document["crossPromoVideoAd"] = {server.Url("/file/trailer.mp4"), "games.quorbek.streetrun", "videoFile.mp4"};
  WriteJson(config, document);
}

// Each settle lets the transfer in flight end and the frame after it lets the widget react, which
// starts the next transfer. The quarter second covers the pause between the probe's answer and the
// picture's download. The panel is closed before code 25 is walked, so finding it open again is
// the dispatcher's doing.
constexpr const char* kFirstLaunch = R"(# The widgets arrive with the menu; their probe, then the picture, then the icon.
wait 4
net settle
frames 1
wait 0.25
net settle
frames 1
net settle
frames 1
expect get @UILoadTexture isAdLoaded == true
expect active CrossPromotion/StaticAdPanel == true
expect get CrossPromotion/StaticAdPanel/Title Text.text == "Quorbek Street Run"
expect get @VideoDownloader isAdLoaded == true
expect active CrossPromotion/VideoAdPanel == false
click CrossPromotion/StaticAdPanel/CloseButton
expect active CrossPromotion/StaticAdPanel == false
events
set AdConstants.onMainMenuValues "25+0"
set AdConstants.currentState OnMainMenu
call @AdController ChangeState
expect active CrossPromotion/StaticAdPanel == true
expect get CrossPromotion/StaticAdPanel/Picture RawImage.texture == "CrossPromoPicture"
expect events == [{"name":"CrossPromotion","params":{"Status":"SHOWN"}},{"name":"Ads-Analysis","params":{"Version | v_1.0 |":"CP-INTERSTITIAL"}}]
click CrossPromotion/StaticAdPanel/InstallButton
expect urls contains "https://play.google.com/store/apps/details?id=games.quorbek.streetrun"
)";

// Only the video panel is closed before code 26, which proves that the walk reopened it. The frame
// check after half a second shows that playback advances and is not merely flagged as playing.
constexpr const char* kSecondLaunch = R"(# Both house ads open by themselves from the data folder.
wait 4
frames 1
expect active CrossPromotion/StaticAdPanel == true
expect active CrossPromotion/VideoAdPanel == true
click CrossPromotion/VideoAdPanel/CloseButton
expect active CrossPromotion/VideoAdPanel == false
events
set AdConstants.onMainMenuValues "26+0"
set AdConstants.currentState OnMainMenu
call @AdController ChangeState
expect active CrossPromotion/VideoAdPanel == true
expect get @VideoPlayer isPlaying == true
expect get @VideoPlayer url contains "videoFile.mp4"
expect events == [{"name":"CrossPromotion","params":{"Status":"VIDEO-PLAYED"}},{"name":"Ads-Analysis","params":{"Version | v_1.0 |":"CP-VIDEO"}}]
wait 0.5
expect get @VideoPlayer frame >= 4
expect logged video playing:
)";

TEST(HouseAdsDriverTest, DownloadedPictureShowsOnCode25AndTheCachedVideoPlaysOnCode26) {
  // The game processes inherit this, so a proxy configured on the machine does not take their
  // loopback requests.
  setenv("NO_PROXY", "*", 1);
  TempDir dir;
  auto clip = MakeClip(dir, 10);
  if (!clip) GTEST_SKIP() << "ffmpeg is not installed";
  HouseAdServer server;
  server.Serve("banner.png", EncodePicture(90, 60, false));
  server.Serve("icon.jpg", EncodePicture(16, 16, true));
  server.Serve("trailer.mp4", ReadBytes(*clip));
  // This needs the running server, since its port is part of the addresses written into the
  // assets.
  CopyAssetsFor(dir, server);

  CommandRun first = RunGame(dir, "first.qfs", kFirstLaunch, "--fresh-data");
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(server.Hits("/probe"), 1);
  EXPECT_EQ(server.Hits("/file/trailer.mp4"), 1);
  // The first process has ended by now, so none of its requests can still arrive and change the
  // total.
  const int requests = server.Hits();

  // Without the fresh-data flag the folder filled by the first launch is kept.
  CommandRun second = RunGame(dir, "second.qfs", kSecondLaunch, "");
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(server.Hits(), requests) << "a launch with everything cached asks nothing";
}

}  // namespace
}  // namespace qf::test
