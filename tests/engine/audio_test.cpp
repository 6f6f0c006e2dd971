// Audio: clips by name, one-shots that overlap, music objects that play while active, and the
// driver's `sounds` record.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "support/test_support.h"

namespace qf::Audio {
// GoogleTest finds this by argument-dependent lookup because it sits in the namespace of Played,
// so a failed record comparison prints readable entries: a button one-shot at half volume shows as
// {button '' 0.5}.
void PrintTo(const Played& p, std::ostream* os) { *os << "{" << p.clip << " '" << p.music << "' " << p.volume << "}"; }
}  // namespace qf::Audio

namespace {

using nlohmann::json;
using qf::Audio::Played;
using Record = std::vector<Played>;

// A name that does not resolve records a non-fatal failure and gives back an empty clip, so the
// calling test carries on instead of reading an empty optional.
qf::AudioClip Clip(const std::string& name) {
  auto clip = qf::AudioClip::Named(name);
  EXPECT_TRUE(clip) << name;
  return clip.value_or(qf::AudioClip{});
}

TEST(AudioClipTest, NamesFindTheirFileInTheAudioFolderAndNothingElse) {
  struct Case {
    std::string name;
    std::string file;  // empty: refused
  };
  // A name is neither a file name nor a path. Pasted between the folder and the extension,
  // "../audio/button" would lead back to the real button.wav, and it must still be refused.
  const Case cases[] = {
      {"button", "audio/button.wav"},
      {"menu_music", "audio/menu_music.ogg"},
      {"no_such_clip", ""},
      {"button.wav", ""},
      {"../audio/button", ""},
      {"audio/button", ""},
      {"/etc/passwd", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto clip = qf::AudioClip::Named(c.name, &error);
    if (c.file.empty()) {
      EXPECT_FALSE(clip) << c.name;
      EXPECT_NE(error.find(c.name), std::string::npos) << error;
    } else {
      // The assert must come before the dereference below; when it fails it leaves the whole test,
      // so the remaining cases do not run.
      ASSERT_TRUE(clip) << c.name << ": " << error;
      EXPECT_EQ(clip->path, qf::Assets::Path(c.file));
    }
  }
}

TEST(AudioClipTest, SceneRefusesAClipWithoutAFileAndTakesAnEmptyNameAsNone) {
  auto source = [](const std::string& clip) {
    return json{{"objects", {{{"name", "Speaker"}, {"components", {{{"type", "AudioSource"}, {"fields", {{"clip", clip}}}}}}}}}};
  };
  auto refused = qf::BuildObjects(source("no_such_clip"), "audio-test");
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error.find("clip"), std::string::npos) << refused.error;
  // The error has to name both the field and the bad value, so that whoever edits the scene can
  // find the entry.
  EXPECT_NE(refused.error.find("no_such_clip"), std::string::npos) << refused.error;

  auto none = qf::BuildObjects(source(""), "audio-test");
  ASSERT_TRUE(none.ok()) << none.error;
  // The component is still built, just with no clip: an empty name is a valid setting, unlike a
  // wrong one.
  EXPECT_TRUE(none.objects[0]->GetComponent<qf::AudioSource>()->clip.empty());
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Log::SetEcho(false);
    // The record outlives a test, so this throws away what earlier tests played and lets the first
    // TakeNew of a test answer for that test alone.
    qf::Audio::TakeNew();
  }
  void TearDown() override { qf::Log::SetEcho(true); }

  // A music object as a scene holds it: a looping source that plays when enabled.
  qf::GameObject* Music(bool active) {
    auto built = qf::BuildObjects(
        json{{"objects", {{{"name", "Music"}, {"active", active},
                           {"components", {{{"type", "AudioSource"},
                                            {"fields", {{"clip", "menu_music"}, {"loop", true}, {"playOnAwake", true}}}}}}}}}},
        "audio-test");
    EXPECT_TRUE(built.ok()) << built.error;
    // The pointer is read before the list is moved. Moving the list hands over ownership and
    // leaves the object at its address, so the pointer stays good while the world keeps the
    // object.
    qf::GameObject* object = built.objects[0].get();
    world.Adopt(std::move(built.objects));
    return object;
  }

  qf::World world;
};

TEST_F(AudioSourceTest, OneShotsOverlapAndTakeTheSourceVolume) {
  auto* source = world.CreateObject("Speaker")->AddComponent<qf::AudioSource>();
  source->volume = 0.5f;
  source->PlayOneShot(Clip("button"));
  source->PlayOneShot(Clip("button"));
  source->PlayOneShot(Clip("fail"), 0.5f);
  source->PlayOneShot(qf::AudioClip{});  // no clip, no sound
  // The recorded volume is the source's times the call's: 0.5 for a plain one-shot, 0.5 * 0.5 =
  // 0.25 for "fail". Two equal clips stay two entries, and the empty clip leaves none.
  EXPECT_EQ(qf::Audio::TakeNew(), (Record{{"button", "", 0.5f}, {"button", "", 0.5f}, {"fail", "", 0.25f}}));
  EXPECT_TRUE(qf::Audio::TakeNew().empty());
}

TEST_F(AudioSourceTest, MusicPlaysWhileItsObjectIsActive) {
  qf::GameObject* music = Music(false);
  EXPECT_TRUE(qf::Audio::TakeNew().empty());
  music->SetActive(true);
  music->SetActive(false);
  music->SetActive(true);
  qf::Destroy(music);
  // Destroy is deferred to the end of a frame, so without this frame the last "stop" would be
  // missing from the record.
  world.Frame(1.0 / 60);
  EXPECT_EQ(qf::Audio::TakeNew(), (Record{{"menu_music", "start", 1},
                                          {"menu_music", "stop", 1},
                                          {"menu_music", "start", 1},
                                          {"menu_music", "stop", 1}}));
}

TEST_F(AudioSourceTest, PlayingALoopAgainRestartsItInsteadOfAddingAVoice) {
  // The active object starts its music on being adopted, which is the first "start" expected
  // below. Play then adds a stop and a start, the first Stop adds a stop, and the second Stop adds
  // nothing.
  auto* source = Music(true)->GetComponent<qf::AudioSource>();
  source->Play();
  source->Stop();
  source->Stop();
  EXPECT_FALSE(source->isLooping());
  EXPECT_EQ(qf::Audio::TakeNew(), (Record{{"menu_music", "start", 1},
                                          {"menu_music", "stop", 1},
                                          {"menu_music", "start", 1},
                                          {"menu_music", "stop", 1}}));
}

TEST(AudioDriverTest, SoundsAnswersWhatPlayedSinceTheLastCall) {
  qf::Log::SetEcho(false);
  // Both paths are process-wide and the program replaces them, so they are saved first and put
  // back once the program is gone.
  std::string previousData = qf::Application::persistentDataPath(), previousRoot = qf::Assets::Root();
  qf::test::TempDir data;
  {
    qf::Options options;
    options.driver = true;
    options.headless = true;
    options.assets = qf::test::TestAssets();
    options.dataDir = data.path().string();
    qf::Program program(options);
    ASSERT_TRUE(program.Start());
    qf::Driver driver(program);
    // Reading the record empties it, so the answer checked below holds just this test's sounds.
    driver.Execute("sounds");  // whatever the first scene played

    auto* source = program.world().CreateObject("Speaker")->AddComponent<qf::AudioSource>();
    source->PlayOneShot(Clip("button"));
    source->clip = Clip("gameplay_music");
    source->loop = true;
    source->Play();
    source->Stop();

    // The comparison is exact: a one-shot carries no "music" key, and full volume is not
    // mentioned.
    EXPECT_EQ(driver.Execute("sounds"), json::parse(R"({"ok":true,"value":[
      {"clip":"button"},
      {"clip":"gameplay_music","music":"start"},
      {"clip":"gameplay_music","music":"stop"}]})"));
    EXPECT_EQ(driver.Execute("sounds"), json::parse(R"({"ok":true,"value":[]})"));
  }
  qf::Application::SetPersistentDataPath(previousData);
  qf::Assets::SetRoot(previousRoot);
  qf::Log::SetEcho(true);
}

}  // namespace
