// The player's key bindings: keys swap their work, the keyboard's events reach the game's keys
// through them, a capture takes the next press, and the file keeps them or is refused whole.
#include "engine/ui/key_bindings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "support/test_support.h"

namespace {

namespace KeyBindings = qf::ui::KeyBindings;

class KeyBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qf::Input::Reset();
    std::string error;
    ASSERT_TRUE(KeyBindings::Open(dir.file("keys.json"), error)) << error;
  }
  void TearDown() override {
    KeyBindings::CancelCapture();
    KeyBindings::Reset();
    std::string error;
    KeyBindings::Open("", error);
    qf::Input::Reset();
  }
  // Presses and holds a keyboard key; answers whether the game's key is held.
  bool Works(const char* key, const char* gameKey) {
    KeyBindings::Press(key, true);
    bool held = qf::Input::GetKey(gameKey);
    KeyBindings::Press(key, false);
    return held;
  }
  qf::World world;
  qf::test::TempDir dir;
};

TEST_F(KeyBindingsTest, ABoundKeyWorksTheGameKeyAndTheTwoSwap) {
  EXPECT_TRUE(Works("j", "j"));
  KeyBindings::Bind("j", "f");  // punch on F
  EXPECT_EQ(KeyBindings::KeyFor("j"), "f");
  EXPECT_EQ(KeyBindings::KeyFor("f"), "j");
  EXPECT_TRUE(Works("f", "j"));
  EXPECT_FALSE(Works("j", "j")) << "the punch moved away from J";
  // Kick onto F: F kicks, and the punch goes to K, kick's former key.
  KeyBindings::Bind("k", "f");
  EXPECT_TRUE(Works("f", "k"));
  EXPECT_TRUE(Works("k", "j"));
  EXPECT_EQ(KeyBindings::KeyFor("j"), "k");
  EXPECT_TRUE(Works("escape", "escape")) << "keys nobody bound stay themselves";
  KeyBindings::Reset();
  EXPECT_TRUE(Works("j", "j"));
  EXPECT_TRUE(Works("f", "f"));
}

TEST_F(KeyBindingsTest, ACaptureTakesTheNextPressInsteadOfTheGame) {
  std::string taken;
  KeyBindings::Capture([&](const std::string& key) { taken = key; });
  KeyBindings::Press("g", true);
  EXPECT_EQ(taken, "g");
  EXPECT_FALSE(qf::Input::GetKey("g"));
  EXPECT_FALSE(KeyBindings::capturing());
  KeyBindings::Press("g", false);
  EXPECT_TRUE(Works("g", "g")) << "only one press was taken";
}

TEST_F(KeyBindingsTest, TheFileKeepsTheBindingsAndABadOneIsRefusedWhole) {
  KeyBindings::Bind("w", "i");
  KeyBindings::Reset();
  KeyBindings::Bind("w", "up");
  std::string error;
  ASSERT_TRUE(KeyBindings::Open(dir.file("keys.json"), error)) << error;
  EXPECT_EQ(KeyBindings::KeyFor("w"), "up");
  EXPECT_EQ(KeyBindings::KeyFor("up"), "w");

  const char* bad[] = {
      "not json",
      R"({"bindings": {"f": "j"}})",            // J would work punch too: two keys for one
      R"({"bindings": {"f": "j", "j": "j"}})",  // punch twice
      R"({"bindings": {"f": 3}})",
      R"([])",
  };
  for (const char* text : bad) {
    std::ofstream(dir.file("bad.json"), std::ios::trunc) << text;
    error.clear();
    EXPECT_FALSE(KeyBindings::Open(dir.file("bad.json"), error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(KeyBindings::KeyFor("w"), "up") << "the bindings stay as they were: " << text;
  }
}

}  // namespace
