// The window's drawing that needs no display: fill shapes, text layout and widget tints; and
// one real frame of the main menu in a window (skipped where no display can be had).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/sdl_library.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/gui/gui.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/render/fill_geometry.h"
#include "engine/render/font.h"
#include "engine/render/ui_batcher.h"
#include "engine/ui/controls.h"
#include "engine/ui/joystick.h"
#include "engine/ui/textures.h"
#include "support/test_support.h"

namespace {

using qf::Vec2;
namespace render = qf::render;
namespace ui = qf::ui;
using Method = ui::Image::FillMethod;

// Sums half the cross product of two edges of each triple of points. The absolute value makes the
// winding irrelevant, but overlapping triangles count twice, so the sum equals the covered area
// only when they don't overlap.
float Area(const std::vector<Vec2>& t) {
  float area = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec2 a = t[i + 1] - t[i], b = t[i + 2] - t[i];
    area += std::abs(a.x * b.y - a.y * b.x) / 2;
  }
  return area;
}

// True when p lies on the same side of all three edges of some triangle. Accepting all-positive or
// all-negative makes it work for either winding, and the zero in both comparisons counts a point
// on an edge as covered.
bool Covers(const std::vector<Vec2>& t, Vec2 p) {
  // The sign says on which side of the line from a to b the point lies: for a (0, 0), b (1, 0) and
  // p (0, 1) it is 1 * 1 - 0 * 0 = 1.
  auto side = [](Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    float d0 = side(t[i], t[i + 1], p), d1 = side(t[i + 1], t[i + 2], p), d2 = side(t[i + 2], t[i], p);
    if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
  }
  return false;
}

TEST(RenderFillTest, FillsCoverTheirShareFromTheirOriginInTheirDirection) {
  // shown must lie inside the filled part and hidden outside it. The point (2, 2) lies outside the
  // unit square and stands for "no such point": a whole fill hides nothing and an empty one shows
  // nothing.
  struct Case {
    const char* name;
    Method method;
    float amount;
    float area;  // of the unit square
    Vec2 shown, hidden;
  };
  // Here y grows upwards, so a vertical fill of 0.3 holds (0.5, 0.1). The two partial Radial360
  // cases fix start and direction together: a quarter fills the lower left corner, and at three
  // quarters the lower right one is still empty.
  const Case cases[] = {
      {"horizontal from the left", Method::Horizontal, 0.3f, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
      {"vertical from the bottom", Method::Vertical, 0.3f, 0.3f, {0.5f, 0.1f}, {0.5f, 0.5f}},
      {"radial 90 from the left edge", Method::Radial90, 0.5f, 0.5f, {0.1f, 0.9f}, {0.9f, 0.1f}},
      {"radial 180 from the left", Method::Radial180, 0.5f, 0.5f, {0.1f, 0.5f}, {0.9f, 0.5f}},
      {"radial 360 a quarter: down to left", Method::Radial360, 0.25f, 0.25f, {0.1f, 0.1f}, {0.9f, 0.1f}},
      {"radial 360 three quarters", Method::Radial360, 0.75f, 0.75f, {0.9f, 0.9f}, {0.9f, 0.1f}},
      {"radial 360 whole", Method::Radial360, 1, 1, {0.9f, 0.1f}, {2, 2}},
      {"clamped above 1", Method::Radial180, 1.5f, 1, {0.9f, 0.1f}, {2, 2}},
      {"nothing at 0", Method::Horizontal, 0, 0, {2, 2}, {0.01f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto triangles = render::FillTriangles(c.method, c.amount);
    // The area alone would accept a fill that grows from the wrong side, and the points alone a
    // wrong amount, so each case checks both.
    EXPECT_NEAR(Area(triangles), c.area, 1e-4);
    // Skips the check for the empty fill, whose shown point is (2, 2).
    if (c.shown.x <= 1) {
      EXPECT_TRUE(Covers(triangles, c.shown));
    }
    EXPECT_FALSE(Covers(triangles, c.hidden));
  }
}

// --- Text layout ----------------------------------------------------------------------------

class RenderFontTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test bodies from running, so they can use font without checking it for
  // null.
  void SetUp() override {
    std::string error;
    font = render::Font::Load({render::kDefaultFontPath, render::kCjkFontPath}, error);
    if (!font) GTEST_SKIP() << error;
  }
  // Starts inside out, so the first quad replaces both corners. Text that yields no quads keeps
  // these extreme values, which no check would take for a real position.
  struct Bounds {
    Vec2 min{1e9f}, max{-1e9f};
  };
  // Joins the quads of all glyphs at size 20 into one box. Since it measures drawn quads and not
  // advances, the tests allow a few pixels of slack at the edges.
  Bounds Layout(const std::string& text, Vec2 box, ui::TextAnchor alignment) {
    Bounds b;
    for (auto& q : font->Layout(text, 20, box, alignment).quads) {
      b.min = glm::min(b.min, q.min);
      b.max = glm::max(b.max, q.max);
    }
    return b;
  }
  std::unique_ptr<render::Font> font;
};

TEST_F(RenderFontTest, AlignmentPlacesTheTextInsideItsBox) {
  const Vec2 box(300, 100);
  Bounds centred = Layout("PLAY", box, ui::TextAnchor::MiddleCenter);
  // The box's middle is (150, 50), so the text's middle may lie between 148 and 152 across and
  // between 46 and 54 down.
  EXPECT_NEAR((centred.min.x + centred.max.x) / 2, box.x / 2, 2);
  EXPECT_NEAR((centred.min.y + centred.max.y) / 2, box.y / 2, 4);

  Bounds upperLeft = Layout("PLAY", box, ui::TextAnchor::UpperLeft);
  EXPECT_LT(upperLeft.min.x, 4);
  EXPECT_LT(upperLeft.min.y, 10);
  Bounds lowerRight = Layout("PLAY", box, ui::TextAnchor::LowerRight);
  // Bounded from both sides: the right edge must fall between 296 and 301.5, which catches text
  // that stops short as well as text that runs out of the box.
  EXPECT_GT(lowerRight.max.x, box.x - 4);
  EXPECT_LE(lowerRight.max.x, box.x + 1.5f);  // the atlas pads each glyph by a pixel
  EXPECT_GT(lowerRight.max.y, box.y - 12);
  EXPECT_LE(lowerRight.max.y, box.y + 1.5f);
}

TEST_F(RenderFontTest, WordsWrapAtTheBoxWidthAndLineBreaksAlwaysBreak) {
  Bounds one = Layout("GARAGE LEVELS", {1000, 0}, ui::TextAnchor::UpperLeft);
  // The width comes from the one-line measurement and not from a fixed number, so the test holds
  // whatever the font's real metrics are. At 70% either word fits alone but not both together.
  Bounds wrapped = Layout("GARAGE LEVELS", {one.max.x * 0.7f, 0}, ui::TextAnchor::UpperLeft);
  // At 1000 wide nothing needs to wrap, so only the line break can start the second line.
  Bounds broken = Layout("GARAGE\nLEVELS", {1000, 0}, ui::TextAnchor::UpperLeft);
  EXPECT_GT(wrapped.max.y - wrapped.min.y, 1.8f * (one.max.y - one.min.y)) << "two lines";
  EXPECT_LE(wrapped.max.x, one.max.x * 0.7f);
  // A wrap and an explicit break must put the second line at the same height.
  EXPECT_NEAR(broken.max.y, wrapped.max.y, 0.5f);
}

TEST_F(RenderFontTest, EachCharacterComesFromTheFirstFaceThatHasItElseShowsAsAQuestionMark) {
  // Tells glyphs apart by where they sit in the atlas: equal uvMin means the same picture. The
  // EXPECT doesn't stop the lambda, so an empty result must be handled before quads[0] is read,
  // and -1 matches no place in the atlas.
  auto glyph = [&](const std::string& text) {
    auto quads = font->Layout(text, 20, {100, 40}, ui::TextAnchor::UpperLeft).quads;
    EXPECT_EQ(quads.size(), 1u) << text;
    return quads.empty() ? Vec2(-1) : quads[0].uvMin;
  };
  // The fallback's atlas position, against which the other characters are compared.
  Vec2 question = glyph("?");
  // The fixture can load without this face, but the Chinese and Japanese characters below would
  // then fall back to the question mark and fail the test.
  if (!std::filesystem::exists(render::kCjkFontPath)) GTEST_SKIP() << "no CJK font: " << render::kCjkFontPath;
  // An em dash, Cyrillic and Greek from DejaVu, Chinese and Japanese from the CJK face.
  for (const char* text : {"\u2014", "\u0416", "\u03A9", "\u62F3", "\u3042", "é"})
    EXPECT_NE(glyph(text), question) << text;
  EXPECT_EQ(glyph("\U0010FFFD"), question) << "in no face";
}

TEST_F(RenderFontTest, AnEllipsisCutsALongNameToItsBox) {
  const std::string name = "Aleksandr the Unbreakable of Kazan";
  float whole = Layout(name, {0, 0}, ui::TextAnchor::MiddleLeft).max.x;
  // Half of the measured width, so the name can't fit on one line whatever the font's metrics are.
  const Vec2 box(whole / 2, 40);
  auto cut = font->Layout(name, 20, box, ui::TextAnchor::MiddleLeft, ui::TextOverflow::Ellipsis);
  auto wrapped = font->Layout(name, 20, box, ui::TextAnchor::MiddleLeft);
  ASSERT_FALSE(cut.quads.empty());
  // The extra 1.5 allows for the padding around the glyph's quad. Together with the next check it
  // places the end of the cut text between 80% of the box's width and its right edge.
  EXPECT_LE(cut.quads.back().max.x, box.x + 1.5f);
  EXPECT_GT(cut.quads.back().max.x, box.x * 0.8f) << "as much of the name as fits";
  // A lone ellipsis is laid out to learn its atlas position. The last quad having the same one
  // shows that the cut ends in the ellipsis and not in a letter of the name.
  EXPECT_EQ(cut.quads.back().uvMin, font->Layout("\u2026", 20, box, ui::TextAnchor::MiddleLeft).quads[0].uvMin);
  // The caret stands on the last line and y runs down, so a larger caret.y means more lines.
  EXPECT_GT(wrapped.caret.y, cut.caret.y) << "wrapping takes more lines; the ellipsis keeps one";
  auto fits = font->Layout("Bo", 20, box, ui::TextAnchor::MiddleLeft, ui::TextOverflow::Ellipsis);
  EXPECT_EQ(fits.quads.size(), 2u) << "a name that fits is left whole";
}

TEST_F(RenderFontTest, AFieldBeingTypedInKeepsItsEndAndCaretInTheBox) {
  const std::string name = "Aleksandr the Unbreakable of Kazan";
  float whole = Layout(name, {0, 0}, ui::TextAnchor::MiddleLeft).max.x;
  const Vec2 box(whole / 2, 40);
  // The last argument marks a field being typed in. It turns the cut around: the start of the name
  // goes and its end stays, although the overflow is still Ellipsis.
  auto typing = font->Layout(name, 20, box, ui::TextAnchor::MiddleLeft, ui::TextOverflow::Ellipsis, true);
  auto end = font->Layout("n", 20, box, ui::TextAnchor::MiddleLeft);
  ASSERT_FALSE(typing.quads.empty());
  EXPECT_GE(typing.quads.front().min.x, 0) << "the start is cut, not drawn left of the box";
  // The caret's position is not enough: the gap before it and its own width must fit in the box
  // too.
  EXPECT_LE(typing.caret.x + render::Font::kCaretGap + render::Font::CaretWidth(20), box.x + 0.01f);
  EXPECT_GT(typing.caret.x, box.x * 0.8f) << "as much of the end as fits";
  // The name ends in "n", so its last quad must share the atlas position of the "n" laid out
  // alone.
  EXPECT_EQ(typing.quads.back().uvMin, end.quads[0].uvMin) << "the last character typed is shown";
  auto fits = font->Layout("Bo", 20, box, ui::TextAnchor::MiddleLeft, ui::TextOverflow::Wrap, true);
  EXPECT_EQ(fits.quads.size(), 2u) << "a name that fits is left whole";
}

TEST_F(RenderFontTest, TheCaretStandsAfterTheLastCharacter) {
  const Vec2 box(300, 60);
  // Empty text has no quads but still has a caret, which a field needs before the first character
  // is typed.
  auto empty = font->Layout("", 20, box, ui::TextAnchor::MiddleLeft);
  auto typed = font->Layout("Quorbek", 20, box, ui::TextAnchor::MiddleLeft);
  EXPECT_EQ(empty.caret.x, 0);
  EXPECT_NEAR(typed.caret.x, typed.quads.back().max.x, 3);
  // caret.y is the top of the line, so half the line height is added to reach its middle, which
  // should be near 30 in this box of 60.
  EXPECT_NEAR(typed.caret.y + typed.lineHeight / 2, box.y / 2, 1) << "centred like the line";
}

// --- Widget tints ---------------------------------------------------------------------------

TEST(RenderTintTest, DisabledOverPressedOverHighlightedOverNormal) {
  qf::World world;
  // Two buttons are needed because WidgetStates names the highlighted and the pressed widget by
  // pointer: the "normal" case points both at the other button, which must leave this one
  // untinted.
  auto* button = world.CreateObject("Button")->AddComponent<ui::Button>();
  auto* other = world.CreateObject("Other")->AddComponent<ui::Button>();
  struct Case {
    const char* name;
    bool interactable;
    render::WidgetStates states;
  };
  // Each later case also holds the states before it: the pressed button is highlighted too, and
  // the disabled one is both. That is what tests the precedence. The checks below index tints in
  // this order.
  const Case cases[] = {
      {"normal", true, {other, other}},
      {"highlighted", true, {button, nullptr}},
      {"pressed", true, {button, button}},
      {"disabled", false, {button, button}},
  };
  std::vector<qf::Vec4> tints;
  for (const Case& c : cases) {
    button->interactable = c.interactable;
    tints.push_back(render::WidgetTint(*button, c.states));
  }
  EXPECT_EQ(tints[0], qf::Vec4(1.0f));
  EXPECT_LT(tints[1].r, tints[0].r);
  EXPECT_LT(tints[2].r, tints[1].r);
  EXPECT_LT(tints[3].a, 1.0f) << "disabled fades";
}

// --- One frame in a window ------------------------------------------------------------------

TEST(RenderWindowTest, TheMainMenuDrawsAPictureOfManyColours) {
  qf::test::TempDir run;
  std::string shot = run.file("menu.png");
  // The unnamed stream is destroyed at the end of this statement, so the script is written out and
  // closed before the game starts and reads it.
  std::ofstream(run.file("shot.qfs")) << "frames 10\nscreenshot " << shot << "\n";
  std::string game = qf::test::GameBinary() + " --window --script " + run.file("shot.qfs") + " --scene MainMenu" +
                     " --local-config --assets " + qf::test::TestAssets() + " --data-dir " + run.file("data") +
                     " --fresh-data > " + run.file("out.txt") + " 2>&1";
  // An empty command means there is neither a display nor a way to make one.
  std::string command = qf::test::WithDisplay(game);
  if (command.empty()) GTEST_SKIP() << "no display and no xvfb-run";
  int status = std::system(command.c_str());
  std::ifstream outFile(run.file("out.txt"));
  std::string out{std::istreambuf_iterator<char>(outFile), {}};
  // Only a failure that the game itself reports with "--window:" counts as having no usable window
  // and skips. Any other non-zero status fails at the next check.
  if (status != 0 && out.find("--window:") != std::string::npos) GTEST_SKIP() << out;
  ASSERT_EQ(status, 0) << out;

  std::ifstream in(shot, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto picture = ui::DecodePicture(bytes);
  // Must stop the test, since the lines below dereference picture. A screenshot that was not
  // written reads as no bytes and ends here as well.
  ASSERT_TRUE(picture.has_value()) << "no PNG at " << shot;
  EXPECT_EQ(picture->width, 1280);
  EXPECT_EQ(picture->height, 720);
  // Packs red, green and blue into one number and leaves alpha out, so (255, 0, 0) becomes
  // 0xFF0000 and pixels that differ only in alpha count as one colour.
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < picture->rgba.size(); i += 4)
    colours.insert(uint32_t(picture->rgba[i]) << 16 | uint32_t(picture->rgba[i + 1]) << 8 | picture->rgba[i + 2]);
  EXPECT_GE(colours.size(), 16u) << "panels, fills and anti-aliased text give many colours";
}

// --- The window in this process --------------------------------------------------------------

// Draws what the test gives it in each GUI pass.
class RenderGuiOverlay : public qf::Component {
 public:
  // Set by each test that uses the overlay. It may stay empty, and OnGUI checks for that because
  // calling an empty std::function throws.
  std::function<void()> draw;
  void OnGUI() override {
    if (draw) draw();
  }
};

QF_REGISTER_TYPE(RenderGuiOverlay) {}

// With a display, each test opens a real window in this process. Without one, SetUp runs the same
// test in a child and sets ranInChild, and the body must then return at once because window is
// null. Each new test in this fixture needs that first line.
class RenderInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // xvfb-run sets DISPLAY for the child, so the child opens its window here and doesn't start
    // another child.
    if (!std::getenv("DISPLAY")) {
      RunUnderXvfb();
      return;
    }
    std::string error;
    window = render::Window::Open({320, 240, false}, error);
    if (!window) GTEST_SKIP() << error;
    // Input and GUI state belong to the process and not to the window, so they are reset before
    // and after each test to keep keys or presses from leaking into the next one.
    qf::Input::Reset();
    qf::gui::Reset();
  }
  // Runs after a skip or a child run too, when window is null and the pictures were never put in
  // the store, so each step must do nothing in that case.
  void TearDown() override {
    window.reset();
    ui::Textures::Remove("render-test-red");
    ui::Textures::Remove("render-test-clip");
    qf::Input::Reset();
    qf::gui::Reset();
  }
  // Without a display, the test runs in a child of this binary under xvfb-run, and passes or
  // fails with it.
  void RunUnderXvfb() {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string command = qf::test::WithDisplay(self + " --gtest_filter=" + test->test_suite_name() + "." + test->name() +
                                      " > " + dir.file("child.txt") + " 2>&1");
    if (command.empty()) GTEST_SKIP() << "no display and no xvfb-run";
    int status = std::system(command.c_str());
    std::ifstream in(dir.file("child.txt"));
    std::string out{std::istreambuf_iterator<char>(in), {}};
    // Set before the skip below, because GTEST_SKIP returns from this function at once.
    ranInChild = true;
    // A skip in the child also exits with status 0, so it has to be read from the output and
    // passed on here, before the checks for a pass.
    if (out.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << out;
    EXPECT_EQ(status, 0) << out;
    // The status alone proves little: a filter that matches no test also exits with 0, but its
    // summary says 0 tests and not 1.
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
  }
  bool ranInChild = false;  // the child process ran the test body and its result is ours
  // One full frame with a fixed step, so results don't depend on real time. Events pushed before
  // the call are taken up within it.
  void Frame() {
    window->BeginFrame();
    world.Frame(1.0 / 60.0);
    window->EndFrame();
  }
  // The frame as a picture, rows from the top (GUI coordinates).
  ui::Picture Shot() {
    std::string error;
    // A failed save is reported but doesn't stop the helper, which then returns a default Picture
    // for the caller's checks to fail on.
    EXPECT_TRUE(window->SaveScreenshot(dir.file("shot.png"), error)) << error;
    std::ifstream in(dir.file("shot.png"), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return ui::DecodePicture(bytes).value_or(ui::Picture{});
  }
  // Colours come back in the range 0 to 1. Outside the picture every channel is -1, which equals
  // no real colour. In a picture 320 wide, pixel (40, 120) starts at byte (120 * 320 + 40) * 4 =
  // 153760.
  static qf::Vec4 At(const ui::Picture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return qf::Vec4(-1);
    const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
    return qf::Vec4(px[0], px[1], px[2], px[3]) / 255.0f;
  }
  // A canvas button over the whole window.
  ui::Button* FullWindowButton() {
    qf::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>()->referenceResolution = {320, 240};
    qf::GameObject* object = world.CreateObject("Button", canvas);
    object->AddComponent<ui::RectTransform>()->sizeDelta = {320, 240};
    object->AddComponent<ui::Image>();
    return object->AddComponent<ui::Button>();
  }
  // SDL copies the event into its queue, so the parameter may go away after the call.
  void Push(SDL_Event event) { SDL_PushEvent(&event); }
  // For button events only. A motion event keeps its position in another member of the SDL_Event
  // union, so the tests that move the pointer fill that in themselves.
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }

  qf::World world;
  std::unique_ptr<render::Window> window;
  qf::test::TempDir dir;
};

TEST_F(RenderInWindowTest, TheGuiDrawsButtonsAndTurnedPicturesOverTheCanvases) {
  if (ranInChild) return;
  ui::Textures::Put("render-test-red", ui::Picture{2, 2, std::vector<uint8_t>(16, 255)});
  auto& red = const_cast<ui::Picture&>(ui::Textures::Find("render-test-red")->picture);
  // Clears green and blue in each four-byte pixel, turning opaque white into opaque red before the
  // first frame draws it.
  for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i + 1] = red.rgba[i + 2] = 0;
  world.CreateObject("Overlay")->AddComponent<RenderGuiOverlay>()->draw = [] {
    // Drawn before the rotation is set, so the button stays upright.
    qf::gui::Button({20, 20, 120, 40}, "OK");
    // A 40x20 picture at (230, 140) turned a quarter around its centre stands 20x40.
    qf::gui::RotateAroundPivot(90, {250, 150});
    qf::gui::DrawTexture({230, 140, 40, 20}, "render-test-red");
  };
  Frame();
  ui::Picture shot = Shot();
  ASSERT_EQ(shot.width, 320);
  EXPECT_GT(At(shot, 25, 25).b, 0.2f) << "the button's face";
  // Unturned, the picture spans x 230 to 270 and y 140 to 160; turned, x 240 to 260 and y 130 to
  // 170. So (250, 133) is inside only after the turn, and (234, 150) only before it.
  EXPECT_EQ(At(shot, 250, 133), qf::Vec4(1, 0, 0, 1)) << "inside the turned picture";
  EXPECT_EQ(At(shot, 234, 150), qf::Vec4(0, 0, 0, 1)) << "where it stood before the turn";
}

// The render thread draws from copies the frames hand it: a picture replaced between frames (a
// video frame) shows its new version, one that is gone draws as its plain colour, and a plain
// colour drawn after it in the same batch keeps its own.
TEST_F(RenderInWindowTest, APictureShowsItsLatestVersionAndNoneOnceGone) {
  if (ranInChild) return;
  qf::GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>()->referenceResolution = {320, 240};
  // Makes a rect half as wide as the window. With x at -80 or 80 from the middle it covers x 0 to
  // 160 or 160 to 320, so the samples at 40 and 280 lie well inside each half.
  auto half = [&](const char* name, float x) {
    qf::GameObject* object = world.CreateObject(name, canvas);
    auto* rect = object->AddComponent<ui::RectTransform>();
    rect->sizeDelta = {160, 240};
    rect->anchoredPosition = {x, 0};
    return object;
  };
  half("Picture", -80)->AddComponent<ui::RawImage>()->texture = "render-test-clip";
  half("Plain", 80)->AddComponent<ui::Image>()->color = {0, 0, 1, 1};
  // Keeps the same name and size at each call, so only the pixels tell one version from the next.
  auto put = [](uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    ui::Textures::Put("render-test-clip", ui::Picture{2, 2, rgba});
  };
  put(255, 0, 0);
  Frame();
  ui::Picture shot = Shot();
  EXPECT_EQ(At(shot, 40, 120), qf::Vec4(1, 0, 0, 1));
  EXPECT_EQ(At(shot, 280, 120), qf::Vec4(0, 0, 1, 1));
  put(0, 255, 0);
  Frame();
  Frame();
  EXPECT_EQ(At(Shot(), 40, 120), qf::Vec4(0, 1, 0, 1)) << "the new version";
  ui::Textures::Remove("render-test-clip");
  Frame();
  shot = Shot();
  EXPECT_EQ(At(shot, 40, 120), qf::Vec4(1, 1, 1, 1)) << "gone: the RawImage's own colour";
  EXPECT_EQ(At(shot, 280, 120), qf::Vec4(0, 0, 1, 1));
}

TEST_F(RenderInWindowTest, TheWindowTakesTheShippedIconAndRefusesAMissingOne) {
  if (ranInChild) return;
  // The missing file comes first, so that hasIcon() also shows a failed load leaves no icon set.
  EXPECT_FALSE(window->SetIcon(dir.file("missing.png")));
  EXPECT_FALSE(window->hasIcon());
  EXPECT_TRUE(window->SetIcon(qf::test::SourceDir() + "/assets/icons/256x256/games.quorbek.fight.png"));
  EXPECT_TRUE(window->hasIcon());
}

TEST_F(RenderInWindowTest, ABlockedAreaKeepsThePointerFromTheCanvasesButNotFromTheButtonsOverIt) {
  if (ranInChild) return;
  FullWindowButton();
  int presses = 0;
  // The order matters: the button is drawn before the block is declared, and so is not covered by
  // it. The block spans the whole window, canvas button included.
  world.CreateObject("Overlay")->AddComponent<RenderGuiOverlay>()->draw = [&presses] {
    if (qf::gui::Button({20, 20, 120, 40}, "OK")) ++presses;
    qf::gui::BlockPointer({0, 0, 320, 240});
  };
  // The GUI reads the real pointer of the focused window: the test's window takes the focus and
  // the pointer is moved there.
  SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
  ASSERT_NE(sdlWindow, nullptr);
  SDL_SetWindowInputFocus(sdlWindow);
  // Moves the real pointer, which the GUI reads, and also queues a motion event with the same
  // position, so that both ways of following the pointer agree.
  auto moveTo = [&](int x, int y) {
    SDL_WarpMouseInWindow(sdlWindow, x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
    Frame();
    Frame();  // the pass that sees the pointer there
  };
  moveTo(200, 200);
  // Sampled once the pointer is already over the window, so the press is the only difference from
  // the later shot. The point lies outside the overlay's button.
  float normal = At(Shot(), 300, 230).r;
  Mouse(SDL_MOUSEBUTTONDOWN, 200, 200);
  Frame();
  EXPECT_EQ(At(Shot(), 300, 230).r, normal) << "the canvas button under the blocked area took no press";
  // Ends this press before the pointer moves, so that the next one starts fresh on the overlay's
  // button.
  Mouse(SDL_MOUSEBUTTONUP, 200, 200);
  Frame();

  moveTo(60, 40);
  Mouse(SDL_MOUSEBUTTONDOWN, 60, 40);
  Frame();
  Mouse(SDL_MOUSEBUTTONUP, 60, 40);
  Frame();
  Frame();
  // The overlay draws in each GUI pass, so exactly 1 also shows that a click is reported once and
  // not again in the frame that follows.
  EXPECT_EQ(presses, 1) << "the button drawn before the block still takes its press";
}

TEST_F(RenderInWindowTest, MouseKeysAndCloseBecomeUiPointerInputAndQuit) {
  if (ranInChild) return;
  ui::Button* button = FullWindowButton();
  Frame();
  // Sampled in a corner, far from the pointer at (160, 120): the tint covers the whole button.
  float normal = At(Shot(), 10, 10).r;

  Mouse(SDL_MOUSEBUTTONDOWN, 160, 120);
  Frame();
  float pressed = At(Shot(), 10, 10).r;
  EXPECT_LT(pressed, normal) << "the held button is tinted";
  // Changed while the mouse button is still down, so the disabled look has to win over the pressed
  // one.
  button->interactable = false;
  Frame();
  EXPECT_LT(At(Shot(), 10, 10).r, pressed) << "disabled shows darker still";
  Mouse(SDL_MOUSEBUTTONUP, 160, 120);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  Frame();
  window->BeginFrame();  // the edge is seen in the frame after the event
  EXPECT_TRUE(qf::Input::GetKeyDown("escape"));
  window->EndFrame();

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Frame();
  EXPECT_TRUE(qf::Application::quitRequested());
  // The quit request belongs to the whole process and would otherwise still be set for later
  // tests.
  qf::Application::ResetQuit();
}

// A window run is heard: its first sound loads SDL2_mixer and opens the sound device (SDL's
// dummy output here, which needs no sound server).
TEST_F(RenderInWindowTest, TheFirstSoundLoadsTheMixerAndOpensTheDevice) {
  if (ranInChild) return;
  // Must be set before the first sound, since that is what opens the device. The last argument
  // replaces any value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto clip = qf::AudioClip::Named("button");
  ASSERT_TRUE(clip.has_value());
  // Starts from an empty log, so that an "audio:" line found below can only come from this clip.
  qf::Log::Clear();
  // Lifted only around the one sound; the tests otherwise run headless.
  qf::Application::SetHeadless(false);
  qf::Audio::PlayOnce(*clip, 1);
  qf::Application::SetHeadless(true);
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so the check can't
  // load the mixer itself and pass by accident.
  EXPECT_NE(dlopen(QF_SONAME_SDL2_MIXER, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the mixer is loaded";
  EXPECT_FALSE(qf::Log::Contains("audio:")) << "the device opened and read the clip";
}

TEST_F(RenderInWindowTest, MouseAndFingerDragTheJoystickAndTheKeysTakeOverWhenItIsLetGo) {
  if (ranInChild) return;
  // A stick 200 across in the middle of the window, radius 100: window pixels are canvas units.
  qf::GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>()->referenceResolution = {320, 240};
  qf::GameObject* ring = world.CreateObject("Ring", canvas);
  ring->AddComponent<ui::RectTransform>()->sizeDelta = {200, 200};
  ring->AddComponent<ui::Image>();
  auto* stick = ring->AddComponent<ui::Joystick>();
  stick->radius = 100;
  qf::GameObject* knob = world.CreateObject("Knob", ring);
  stick->knob = knob->AddComponent<ui::RectTransform>();

  auto mouse = [&](Uint32 type, int x, int y) {
    if (type != SDL_MOUSEMOTION) return Mouse(type, x, y);
    SDL_Event e{};
    e.type = type;
    e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;  // moved with the button held
    Push(e);
  };
  auto finger = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so pixel (160, 120) becomes (0.5,
    // 0.5).
    e.tfinger.x = float(x) / 320, e.tfinger.y = float(y) / 240;
    Push(e);
  };
  auto key = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = SDLK_d;
    Push(e);
  };
  auto expectAxis = [](Vec2 want, const std::string& what) {
    EXPECT_NEAR(qf::Input::axis().x, want.x, 1e-4) << what;
    EXPECT_NEAR(qf::Input::axis().y, want.y, 1e-4) << what;
  };
  // Both sources run through the same steps below and must steer alike; only the event types and
  // the way they are filled in differ.
  struct Source {
    const char* name;
    std::function<void(Uint32, int, int)> send;
    Uint32 down, move, up;
  } sources[] = {
      {"mouse", mouse, SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP},
      {"finger", finger, SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP},
  };
  for (auto& s : sources) {
    SCOPED_TRACE(s.name);
    // Held down through the whole drag, so that the stick has something to override and the axis
    // something to fall back to.
    key(SDL_KEYDOWN);
    Frame();
    expectAxis({1, 0}, "the key steers");

    // Window y runs down: 50 pixels up the window is half the radius up.
    s.send(s.down, 160, 120);
    s.send(s.move, 160, 70);
    Frame();
    expectAxis({0, 0.5f}, "the stick under the pointer, over the held key");
    Frame();
    // No event arrived in this frame: a pointer held still must keep the stick where it is.
    expectAxis({0, 0.5f}, "still, a frame later");

    // Released far outside the ring, which spans x 60 to 260 and y 20 to 220, so letting go ends
    // the drag wherever the pointer is.
    s.send(s.up, 10, 10);
    Frame();
    expectAxis({1, 0}, "let go: the held key takes the axis back");
    // Also leaves no key held when the next source starts.
    key(SDL_KEYUP);
    Frame();
    expectAxis({0, 0}, "and centres it when released");
  }
}

// A game controller's buttons hold the fight's keys (src/app/play_keys.cpp, the table of
// docs/controls.md) while they are down.
TEST_F(RenderInWindowTest, ControllerButtonsHoldTheFightsKeys) {
  if (ranInChild) return;
  const std::pair<SDL_GameControllerButton, const char*> buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, "j"},          {SDL_CONTROLLER_BUTTON_B, "k"},
      {SDL_CONTROLLER_BUTTON_X, "u"},          {SDL_CONTROLLER_BUTTON_Y, "i"},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "l"}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "o"},
      {SDL_CONTROLLER_BUTTON_START, "escape"}, {SDL_CONTROLLER_BUTTON_BACK, "escape"},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "up"},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right"},
  };
  // Runs a frame after each event, so that the key state is up to date when the caller checks it.
  auto press = [&](Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = Uint8(button);
    Push(e);
    Frame();
  };
  // Each button is let go before the next is pressed. Start and Back both hold "escape", so
  // pressed together they couldn't be told apart.
  for (auto [button, key] : buttons) {
    press(SDL_CONTROLLERBUTTONDOWN, button);
    EXPECT_TRUE(qf::Input::GetKey(key)) << key;
    press(SDL_CONTROLLERBUTTONUP, button);
    EXPECT_FALSE(qf::Input::GetKey(key)) << key;
  }
  press(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSTICK);  // stands for no key
  // Goes through all the keys of the table, since a wrong fallback could hold any one of them.
  for (auto [button, key] : buttons) EXPECT_FALSE(qf::Input::GetKey(key)) << key;
}

}  // namespace
