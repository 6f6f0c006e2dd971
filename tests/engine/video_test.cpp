// The video player on a real MP4 made by ffmpeg: the decoder's frames, sizes and rewinding; the
// player's pacing on game time, its pause, its end and loop notices; files it refuses.
#include "engine/video/video_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/textures.h"
#include "engine/video/video_decoder.h"
#include "engine/video_clip.h"

namespace qf {
namespace {

// Counts the player's end notices through its wiring.
class ClipWatcher : public Component {
 public:
  int ends = 0;
  void Ended() { ++ends; }
};

// Registration gives the Ended op a name, which MakePlayer needs when it looks the op up with
// Op("Ended") to build the wired call.
QF_REGISTER_TYPE(ClipWatcher) { type.op("Ended", &ClipWatcher::Ended); }

// Each test gets its own folder, world and ten-frame clip. At ten frames a second the clip lasts
// one second, with frames 0 to 9 due at 0.0 to 0.9 seconds, and the times in the tests are chosen
// against that grid.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    ui::Textures::Clear();
    clip_ = test::MakeClip(dir_, 10);
    // A skip in SetUp keeps the test body from running, so the tests and MakePlayer can
    // dereference clip_ without checking it.
    if (!clip_) GTEST_SKIP() << "ffmpeg is not installed";
  }
  void TearDown() override {
    ui::Textures::Clear();
    // The time scale outlives the fixture, and a test that fails while the game is paused would
    // otherwise leave it at 0 for the next one.
    Time::setTimeScale(1);
  }

  // A player on an object of its own, its end wired to a watcher.
  VideoPlayer* MakePlayer(bool looping) {
    GameObject* object = world_.CreateObject("Surface");
    watcher_ = object->AddComponent<ClipWatcher>();
    auto* player = object->AddComponent<VideoPlayer>();
    player->url = *clip_;
    player->targetTexture = "TestClip";
    player->isLooping = looping;
    WiredCall call;
    call.target = object;
    call.type = Registry::Get().Of<ClipWatcher>();
    call.op = call.type->Op("Ended");
    // The call must be in place before Play, since the tests count every end from the first lap
    // on.
    player->loopPointReached.calls.push_back(call);
    world_.Frame(1.0 / 60);  // the start pass
    return player;
  }
  void Run(double seconds) { world_.Advance(seconds); }
  // A missing texture reads as version 0. Comparing versions shows that a new picture was put up
  // without comparing the pixels.
  static uint64_t TextureVersion() {
    const ui::Textures::Entry* entry = ui::Textures::Find("TestClip");
    return entry ? entry->version : 0;
  }

  // Members are destroyed in reverse order, so the world and its players go before the folder that
  // holds the clip they may have open.
  test::TempDir dir_;
  std::optional<std::string> clip_;
  World world_;
  ClipWatcher* watcher_ = nullptr;
};

TEST_F(VideoTest, DecoderGivesEveryFrameInOrderAndRewinds) {
  std::string error;
  auto decoder = video::VideoDecoder::Open(*clip_, error);
  ASSERT_NE(decoder, nullptr) << error;
  EXPECT_EQ(decoder->width(), 64);
  EXPECT_EQ(decoder->height(), 48);
  // Ten frames at ten a second make 1.0 second; the tolerance leaves room for how the container
  // states its length.
  EXPECT_NEAR(decoder->duration(), 1.0, 0.05);

  std::vector<video::VideoFrame> frames;
  while (auto frame = decoder->Next()) frames.push_back(std::move(*frame));
  // The loop ends on an empty result, so the error text is checked to tell the end of the clip
  // from a decoding failure.
  EXPECT_TRUE(decoder->error().empty()) << decoder->error();
  ASSERT_EQ(frames.size(), 10u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_NEAR(frames[i].time, 0.1 * double(i), 1e-6) << "frame " << i;
    EXPECT_EQ(frames[i].picture.width, 64);
    // Four bytes a pixel with no padding between rows: 64 * 48 * 4 = 12288 bytes.
    EXPECT_EQ(frames[i].picture.rgba.size(), 64u * 48u * 4u);
  }
  EXPECT_NE(frames[0].picture.rgba, frames[5].picture.rgba) << "the test pattern moves";

  ASSERT_TRUE(decoder->Rewind());
  auto first = decoder->Next();
  ASSERT_TRUE(first.has_value());
  EXPECT_NEAR(first->time, 0, 1e-6);
  // Comparing the whole picture shows that decoding really restarted, not just that the time went
  // back to 0.
  EXPECT_EQ(first->picture.rgba, frames[0].picture.rgba);
}

TEST_F(VideoTest, OnlyPlainVideoFilesOpen) {
  std::ofstream(dir_.file("notes.mp4")) << "not a video at all";
  // The last source names the very clip that opens by its plain path, so only the "file:" prefix
  // can be the reason for its refusal. The others are a missing file, text under a video's name, a
  // folder and a web address.
  for (const std::string& source : {dir_.file("absent.mp4"), dir_.file("notes.mp4"), dir_.path().string(),
                                   std::string("http://127.0.0.1:1/clip.mp4"), "file:" + *clip_}) {
    SCOPED_TRACE(source);
    std::string error;
    EXPECT_EQ(video::VideoDecoder::Open(source, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(VideoTest, PlayerShowsFramesOnGameTimeAndStopsAtTheEnd) {
  VideoPlayer* player = MakePlayer(false);
  player->Play();
  EXPECT_TRUE(player->isPlaying);
  EXPECT_EQ(player->frame, 0) << "the first frame shows at once";
  EXPECT_EQ(player->width, 64);
  ASSERT_NE(ui::Textures::Find("TestClip"), nullptr);
  EXPECT_EQ(ui::Textures::Find("TestClip")->picture.height, 48);
  EXPECT_TRUE(Log::Contains("video playing: " + *clip_));
  const uint64_t firstVersion = TextureVersion();

  // At 0.25 seconds frame 2 (due at 0.2) is showing and frame 3 (due at 0.3) is not yet due.
  // Staying midway between two frames keeps small timing differences from changing the answer.
  Run(0.25);
  EXPECT_EQ(player->frame, 2);
  EXPECT_GT(TextureVersion(), firstVersion);

  Time::setTimeScale(0);
  // Had this second counted, the player would stand at 1.25 seconds, past the end of the clip, and
  // would have stopped.
  Run(1);
  EXPECT_EQ(player->frame, 2) << "a paused game holds the video";
  EXPECT_TRUE(player->isPlaying);
  Time::setTimeScale(1);

  // The held 0.25 seconds plus this one second pass the clip's end at 1.0, and the last frame,
  // index 9, stays as the current one.
  Run(1);
  EXPECT_FALSE(player->isPlaying);
  EXPECT_EQ(player->frame, 9);
  EXPECT_EQ(watcher_->ends, 1);
  EXPECT_TRUE(Log::Contains("video ended: " + *clip_));
  Run(1);
  EXPECT_EQ(watcher_->ends, 1) << "the end is noticed once";
}

TEST_F(VideoTest, LoopingPlayerStartsOverAndStopsWithItsObject) {
  VideoPlayer* player = MakePlayer(true);
  player->Play();
  // One lap takes 1.0 second and leaves 0.55, which lies between frame 5 (0.5) and frame 6 (0.6)
  // of the second lap.
  Run(1.55);
  EXPECT_TRUE(player->isPlaying);
  EXPECT_EQ(watcher_->ends, 1);
  EXPECT_EQ(player->frame, 5) << "half a second into the second lap";

  player->gameObject()->SetActive(false);
  // No frame runs in between, so switching the object off must stop the player by itself.
  EXPECT_FALSE(player->isPlaying);
}

TEST_F(VideoTest, UnplayableFileLogsAndKeepsThePicture) {
  VideoPlayer* player = MakePlayer(false);
  // A recognisable one-pixel picture goes in first, so the last check can see that a refused file
  // leaves it untouched.
  ui::Textures::Put("TestClip", ui::Picture{1, 1, {1, 2, 3, 4}});
  std::ofstream(dir_.file("broken.mp4")) << "broken";
  // MakePlayer has already set the good clip's path; it is replaced before Play, which is when the
  // file is opened.
  player->url = dir_.file("broken.mp4");
  player->Play();
  EXPECT_FALSE(player->isPlaying);
  EXPECT_TRUE(Log::Contains("video cannot be played: " + dir_.file("broken.mp4")));
  EXPECT_EQ(ui::Textures::Find("TestClip")->picture.rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace qf
