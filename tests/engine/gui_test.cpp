// The immediate-mode GUI headless: what each pass records, the transform, and presses asked for
// by label (directly and through the driver's `gui` commands).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "engine/core/world.h"
#include "engine/gui/gui.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "state/constants.h"
#include "support/test_support.h"

namespace {

namespace gui = qf::gui;
using Labels = std::vector<std::string>;

// Runs whatever the test gives it in each GUI pass.
class GuiOverlay : public qf::Component {
 public:
  std::function<void()> draw;
  void OnGUI() override {
    // Calling an empty std::function throws, and the overlay is empty until a test sets it and
    // again after Draw(nullptr).
    if (draw) draw();
  }
};

QF_REGISTER_TYPE(GuiOverlay) {}

class GuiTest : public ::testing::Test {
 protected:
  // The GUI's state belongs to no object of the fixture, so it is cleared on both sides of a test
  // to keep presses and records from leaking.
  void SetUp() override { gui::Reset(); }
  void TearDown() override { gui::Reset(); }

  void Draw(std::function<void()> draw) { overlay->draw = std::move(draw); }
  void Frame() { world.Frame(1.0 / 60.0); }

  qf::World world;
  // Members are initialised in the order they are declared, so world has to stay above this line.
  GuiOverlay* overlay = world.CreateObject("Overlay")->AddComponent<GuiOverlay>();
};

TEST_F(GuiTest, APassRecordsWhatWasDrawnWithItsFontSizeAndTransform) {
  Draw([] {
    gui::SetButtonFontSize(40);
    gui::Button({10, 20, 300, 80}, "Show\nBanner");
    gui::Label({0, 0, 200, 30}, "FPS = 60.00");
    // The transform applies to what is drawn after it: the label above keeps the identity matrix
    // and the texture below gets the turn.
    gui::RotateAroundPivot(90, {100, 100});
    gui::DrawTexture({90, 90, 32, 32}, "cursor");
  });
  Frame();

  const auto& pass = gui::LastPass();
  ASSERT_EQ(pass.size(), 3u);
  EXPECT_EQ(pass[0].kind, gui::Drawn::Kind::Button);
  EXPECT_EQ(pass[0].text, "Show\nBanner");
  EXPECT_EQ(pass[0].rect, (gui::Rect{10, 20, 300, 80}));
  EXPECT_EQ(pass[0].fontSize, 40);
  EXPECT_EQ(pass[1].kind, gui::Drawn::Kind::Label);
  EXPECT_EQ(pass[1].fontSize, gui::kDefaultFontSize) << "the button style is the buttons' own";
  EXPECT_EQ(pass[1].matrix, gui::Matrix(1.0f));
  EXPECT_EQ(pass[2].kind, gui::Drawn::Kind::Texture);
  EXPECT_EQ(pass[2].text, "cursor");

  // y runs down: a quarter turn clockwise takes the point right of the pivot below it, and the
  // pivot stays where it is.
  glm::vec3 right = pass[2].matrix * glm::vec3(120, 100, 1);
  // The third component of 1 lets the matrix's translation take effect. The point (120, 100) lies
  // 20 right of the pivot (100, 100) and lands 20 below it, at (100, 120), within float rounding.
  glm::vec3 pivot = pass[2].matrix * glm::vec3(100, 100, 1);
  EXPECT_NEAR(right.x, 100, 1e-4);
  EXPECT_NEAR(right.y, 120, 1e-4);
  EXPECT_NEAR(pivot.x, 100, 1e-4);
  EXPECT_NEAR(pivot.y, 100, 1e-4);
}

TEST_F(GuiTest, EachPassStartsAfreshAndAFrameThatDrawsNothingLeavesNoRecord) {
  Draw([] {
    gui::RotateAroundPivot(30, {0, 0});
    gui::Button({0, 0, 10, 10}, "A");
  });
  Frame();
  // No rotation is set in this second pass, so an identity matrix below proves that the 30 degrees
  // of the first did not carry over.
  Draw([] { gui::Button({0, 0, 10, 10}, "B"); });
  Frame();
  ASSERT_EQ(gui::LastButtons(), Labels{"B"});
  EXPECT_EQ(gui::LastPass()[0].matrix, gui::Matrix(1.0f)) << "the transform is reset each pass";

  Draw(nullptr);
  Frame();
  EXPECT_TRUE(gui::LastPass().empty());
}

TEST_F(GuiTest, APressAnswersTrueOnceInTheNextPassOnly) {
  // One entry is added per frame, empty ones included, so the index is the frame's number in this
  // test, counted from 0.
  std::vector<Labels> pressed;  // per pass, the buttons that answered true
  bool drawTwin = true;
  Draw([&] {
    Labels now;
    // The label appears twice to show that a press is used up by the first button that matches.
    // Setting drawTwin to false hides both of them, not just the second.
    for (const char* label : {"Show Ad", "Other", "Show Ad"})
      if ((drawTwin || label != std::string("Show Ad")) && gui::Button({0, 0, 10, 10}, label)) now.push_back(label);
    pressed.push_back(now);
  });
  Frame();

  // An empty answer means the press was accepted. It is checked against the last pass drawn, hence
  // the frame before it.
  EXPECT_FALSE(gui::Press("Show Ad").has_value());
  Frame();
  Frame();
  EXPECT_EQ(pressed[1], Labels{"Show Ad"}) << "one press, one true, even with two of the label";
  EXPECT_TRUE(pressed[2].empty()) << "the press is spent";

  // A press the next pass does not draw is dropped, not kept for a later pass.
  EXPECT_FALSE(gui::Press("Show Ad").has_value());
  // The press was accepted because the last pass still drew the label. The next pass leaves it
  // out, and the one after draws it again to show that the press did not wait.
  drawTwin = false;
  Frame();
  drawTwin = true;
  Frame();
  EXPECT_TRUE(pressed[3].empty());
  EXPECT_TRUE(pressed[4].empty());
}

TEST_F(GuiTest, APressOfALabelNotDrawnIsRefusedNamingTheLabelsDrawn) {
  Draw([] {
    gui::Button({0, 0, 10, 10}, "Show\nUnity Video");
    gui::Button({0, 0, 10, 10}, "Hide Banner");
    gui::Label({0, 0, 10, 10}, "Loaded");
  });
  Frame();
  auto error = gui::Press("Loaded");
  ASSERT_TRUE(error.has_value()) << "a label is no button";
  // The message lists the buttons in drawing order and writes a line break as a backslash and an
  // n, which is also the form the driver's press command takes.
  EXPECT_NE(error->find("\"Show\\nUnity Video\", \"Hide Banner\""), std::string::npos) << *error;

  Draw(nullptr);
  Frame();
  error = gui::Press("Hide Banner");
  ASSERT_TRUE(error.has_value()) << "only the last pass counts";
  EXPECT_NE(error->find("none"), std::string::npos) << *error;
}

TEST(GuiScreenTest, ScreenSizeIsTheWindowsElseTheUiScreenElse1280x720) {
  gui::SetWindowSize({0, 0});
  EXPECT_EQ(gui::ScreenSize(), qf::Vec2(1280, 720));
  gui::SetWindowSize({1920, 1080});
  EXPECT_EQ(gui::ScreenSize(), qf::Vec2(1920, 1080));
  // The size is global, so it goes back to zero, which stands for no window, before other tests
  // ask for it.
  gui::SetWindowSize({0, 0});
}

// --- Driver ---------------------------------------------------------------------------------

class GuiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::Reset();
    qf::Log::SetEcho(false);
    Constants::ResetForLaunch();
    qf::Options options = qf::test::DrivenRunOptions(data.path());
    program = std::make_unique<qf::Program>(options);
    ASSERT_TRUE(program->Start());
    driver = std::make_unique<qf::Driver>(*program);
    qf::GameObject* object = program->world().CreateObject("Overlay");
    // The overlay has to outlive scene changes, since the frames run by a test may switch scenes.
    qf::DontDestroyOnLoad(object);
    object->AddComponent<GuiOverlay>()->draw = [this] {
      if (gui::Button({0, 0, 100, 40}, "Show\nUnity Video")) ++pressCount;
    };
  }
  void TearDown() override {
    // The driver was built on the program, so it goes first. The program goes before the fixture's
    // members because the overlay's callback captures this.
    driver.reset();
    program.reset();
    qf::Assets::SetRoot(previousRoot);
    Constants::ResetForLaunch();
    qf::Log::SetEcho(true);
    gui::Reset();
  }
  nlohmann::json Run(const std::string& line) { return driver->Execute(line); }

  std::string previousRoot = qf::Assets::Root();
  qf::test::TempDir data;
  std::unique_ptr<qf::Program> program;
  std::unique_ptr<qf::Driver> driver;
  int pressCount = 0;
};

TEST_F(GuiDriverTest, GuiCommandsListAndPressButtonsWithLineBreaksWrittenAsBackslashN) {
  // A press is checked against the last pass, so one frame must have drawn the button before the
  // commands below.
  Run("frames 1");
  EXPECT_EQ(Run("gui buttons")["value"], nlohmann::json::array({"Show\nUnity Video"}));
  auto answer = Run("gui press Show\\nUnity Video");
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(pressCount, 0) << "the press waits for the next pass";
  Run("frames 2");
  EXPECT_EQ(pressCount, 1);

  // A space does not stand in for the line break: the label must match exactly, and the refusal
  // shows how to write it.
  answer = Run("gui press Show Unity Video");
  EXPECT_EQ(answer["ok"], false);
  EXPECT_NE(answer.value("error", "").find("Show\\nUnity Video"), std::string::npos) << answer.dump();
  EXPECT_EQ(Run("gui")["ok"], false);
}

}  // namespace
