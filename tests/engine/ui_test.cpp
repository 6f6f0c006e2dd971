// The widget layer: layout under a scaled canvas, the pointer's top-most rules, the on-screen
// joystick's drag, widget wiring with the values of their events, key edges per frame, the menu
// keys' focus, and the driver's pointer and keyboard commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/input.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "engine/ui/layout.h"
#include "engine/ui/menu_focus.h"
#include "engine/ui/pointer.h"
#include "state/constants.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using qf::GameObject;
using qf::Vec2;
using Words = std::vector<std::string>;
namespace ui = qf::ui;

// Records what wiring calls it with, in order.
class UiProbe : public qf::Component {
 public:
  // Strings and floats go into separate lists, so the order is kept within one kind of call but
  // not between a Said and a Valued. Tests clear the lists themselves between stages.
  Words words;
  std::vector<float> values;
  void Said(std::string word) { words.push_back(word); }
  void Valued(float value) { values.push_back(value); }
};

// Wiring names its calls by these strings, and the parameter type behind the name decides what an
// event may hand over: Said wants a string and Valued a float, which the wiring test relies on to
// have mismatched events refused.
QF_REGISTER_TYPE(UiProbe) {
  type.op("Said", &UiProbe::Said);
  type.op("Valued", &UiProbe::Valued);
}

// What game code sees of one key in each frame's Update.
class UiKeySampler : public qf::Component {
 public:
  // The three flags are taken in the same Update. The defaulted comparison lets a test check a
  // whole frame at once, so an unexpected extra edge fails as surely as a missing one.
  struct Sample {
    bool held, down, up;
    bool operator==(const Sample&) const = default;
  };
  std::vector<Sample> samples;
  // Adds one sample per Update, so after a frame has run samples.back() is what game code saw in
  // it.
  void Update() override {
    samples.push_back({qf::Input::GetKey("escape"), qf::Input::GetKeyDown("escape"), qf::Input::GetKeyUp("escape")});
  }
};

QF_REGISTER_TYPE(UiKeySampler) {}

// --- Scene snippets -------------------------------------------------------------------------

json Vec(Vec2 v) { return json::array({v.x, v.y}); }

// A widget placed by its anchoredPosition from the parent's centre.
// Lists are built as vectors: a braced list of one JSON value would be that value, not a list.
using List = std::vector<json>;

// The RectTransform goes in front of the given components. Anchors and pivot are left unset, which
// leaves them at the centre: on a 1080x1920 canvas at scale 1, a box at {-340, 560} has its centre
// at 540 - 340 = 200 across and 960 + 560 = 1520 up. The pointer tests' coordinates are worked out
// this way.
json Box(const std::string& name, Vec2 at, Vec2 size, List components = {}, List children = {}) {
  components.insert(components.begin(), json{{"type", "RectTransform"},
                                             {"fields", {{"anchoredPosition", Vec(at)}, {"sizeDelta", Vec(size)}}}});
  return {{"name", name}, {"components", components}, {"children", children}};
}

// All the layout fields are spelled out, for cases that must not lean on the centred defaults.
// Where the anchors are apart, sizeDelta is added to the distance between them; where they
// coincide, it is the size itself.
json Anchored(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 at,
              List children = {}) {
  json rect = {{"type", "RectTransform"},
               {"fields", {{"anchorMin", Vec(anchorMin)}, {"anchorMax", Vec(anchorMax)}, {"pivot", Vec(pivot)},
                           {"sizeDelta", Vec(sizeDelta)}, {"anchoredPosition", Vec(at)}}}};
  return {{"name", name}, {"components", List{rect}}, {"children", children}};
}

// Anchors on opposite corners with a sizeDelta of zero make the widget cover its parent exactly,
// whatever the parent's size. Children, an id or the active flag are added by the caller
// afterwards.
json Fill(const std::string& name, List components = {}) {
  components.insert(components.begin(), json{{"type", "RectTransform"},
                                             {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}});
  return {{"name", name}, {"components", components}};
}

// The fixed arg is what lets this call hang on any event here: onClick carries no value, and a
// call to Said without an arg is refused there. On a slider's event the word is passed on instead
// of the float.
json Said(const std::string& word) { return {{"target", "probe"}, {"component", "UiProbe"}, {"op", "Said"}, {"arg", word}}; }
json ImageOf(bool raycastTarget = true) { return {{"type", "Image"}, {"fields", {{"raycastTarget", raycastTarget}}}}; }
// A button with interactable false keeps its wiring, so a test that finds no word recorded shows
// that the click was held back, not that nothing was wired.
json ButtonSaying(const std::string& word, bool interactable = true) {
  return {{"type", "Button"}, {"fields", {{"interactable", interactable}, {"onClick", List{Said(word)}}}}};
}

// The RectTransform has no fields because the canvas writes its own position and size during
// layout. With the default match of 0 the scale follows the width alone.
json CanvasRoot(const std::string& name, Vec2 reference, List children, float match = 0) {
  return {{"name", name},
          {"components", {{{"type", "Canvas"}, {"fields", {{"referenceResolution", Vec(reference)}, {"matchWidthOrHeight", match}}}},
                          {{"type", "RectTransform"}}}},
          {"children", children}};
}

// The id is what the wired calls name as their target, so this object has to be in the same
// document as the widgets that call it.
json ProbeObject() { return {{"id", "probe"}, {"name", "Probe"}, {"components", List{{{"type", "UiProbe"}}}}}; }

// The tolerance of a thousandth of a unit absorbs float rounding from the scaled canvas, while an
// error of a whole pixel still fails.
void ExpectRect(const ui::Rect& r, ui::Rect want, const std::string& what) {
  EXPECT_NEAR(r.min.x, want.min.x, 1e-3) << what;
  EXPECT_NEAR(r.min.y, want.min.y, 1e-3) << what;
  EXPECT_NEAR(r.max.x, want.max.x, 1e-3) << what;
  EXPECT_NEAR(r.max.y, want.max.y, 1e-3) << what;
}

class UiTest : public ::testing::Test {
 protected:
  // Screen size, keys, axis and text focus are shared by the whole process, so they are put back
  // before a test as well as after it. A screen size of zero makes a canvas use its reference
  // resolution as the screen, so in tests that set no size one design unit is one pixel.
  void SetUp() override {
    qf::Log::SetEcho(false);
    ui::SetScreenSize(Vec2(0.0f));
    qf::Input::Reset();
    ui::Keyboard::Focus(nullptr);
  }
  void TearDown() override {
    ui::SetScreenSize(Vec2(0.0f));
    qf::Input::Reset();
    qf::Log::SetEcho(true);
  }

  // Builds root objects from a scene snippet into the world.
  void Build(const List& objects) {
    // The second argument is only a label for the source of the snippet. When the build fails, the
    // assertion shows the builder's own message, which usually points at a typing slip in the
    // JSON.
    auto built = qf::BuildObjects(json{{"objects", objects}}, "ui-test");
    ASSERT_TRUE(built.ok()) << built.error;
    // The roots are noted down so that At() can find them by name; the objects themselves are
    // handed over to the world on the next step.
    roots.insert(roots.end(), built.roots.begin(), built.roots.end());
    world.Adopt(std::move(built.objects));
  }
  // "Canvas/Panel/Button", inactive objects included.
  GameObject* At(const std::string& path) const {
    size_t slash = path.find('/');
    for (GameObject* node : roots) {
      if (node->name != path.substr(0, slash)) continue;
      for (size_t start = slash; node && start != std::string::npos;) {
        size_t next = path.find('/', start + 1);
        node = node->Child(path.substr(start + 1, next == std::string::npos ? next : next - start - 1));
        start = next;
      }
      if (node) return node;
    }
    ADD_FAILURE() << "no object " << path;
    return nullptr;
  }
  // Looks the probe up anew on each call and dereferences it at once, so it can be used only in
  // tests whose scene includes the probe object.
  UiProbe& probe() const { return *At("Probe")->GetComponent<UiProbe>(); }
  // Places the widget at the time of the call, so a new screen size or anchoredPosition shows in
  // the answer even if LayoutScreen has not been run since.
  ui::Rect ScreenRect(const std::string& path) const { return ui::Place(*At(path))->screenRect(); }

  qf::World world;
  // Plain pointers in the order of building, used for finding objects by path; the world holds the
  // objects.
  std::vector<GameObject*> roots;
};

// --- Layout ---------------------------------------------------------------------------------

TEST_F(UiTest, UiCanvasScaleFollowsTheScreenByWidthHeightOrBoth) {
  // The scale is screen over reference, taken by width at match 0 and by height at match 1:
  // 1080x2400 on a 1080x1920 design gives 1080 / 1080 = 1 or 2400 / 1920 = 1.25. In between, the
  // two ratios are blended as powers: ratios of 2 and 1 at match 0.5 give 2^0.5 * 1^0.5 = 1.4142,
  // where a plain average would give 1.5.
  struct Case {
    Vec2 reference, screen;
    float match;
    float scale;
  } cases[] = {
      {{1080, 1920}, {540, 960}, 0, 0.5f},
      {{1080, 1920}, {1080, 2400}, 0, 1.0f},     // a taller phone, matched by width
      {{1080, 1920}, {1080, 2400}, 1, 1.25f},    // the same, matched by height
      {{1920, 1080}, {960, 600}, 1, 600.0f / 1080.0f},
      {{1920, 1080}, {3840, 1080}, 0.5f, 1.41421356f},  // 2x wide, 1x high: the log-space middle
      {{1080, 1920}, {0, 0}, 0, 1.0f},           // no screen yet: the canvas is its own screen
  };
  for (auto& c : cases) {
    ui::SetScreenSize(c.screen);
    GameObject* root = world.CreateObject("Canvas");
    auto* canvas = root->AddComponent<ui::Canvas>();
    auto* rect = root->AddComponent<ui::RectTransform>();
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    std::string what = "screen " + Vec(c.screen).dump() + " match " + std::to_string(c.match);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4) << what;

    // The canvas drives its own object: centred on the screen, spanning it in canvas units.
    ui::Place(*root);
    // With no screen size set, the expected screen is the reference itself, so the same checks
    // hold for that case: a 1080x1920 design is centred on 540, 960.
    Vec2 screen = c.screen.x > 0 ? c.screen : c.reference;
    EXPECT_NEAR(rect->anchoredPosition.x, screen.x / 2, 1e-3) << what;
    EXPECT_NEAR(rect->anchoredPosition.y, screen.y / 2, 1e-3) << what;
    // The size is kept in canvas units, so it is multiplied by the scale before being compared
    // with pixels. The first case spans 1080 units, and 1080 * 0.5 = 540.
    EXPECT_NEAR(rect->sizeDelta.x * c.scale, screen.x, 1e-2) << what;
    EXPECT_NEAR(root->transform.position().x, screen.x / 2, 1e-3) << what;
    qf::Destroy(root);
    world.Frame(0);
  }
}

TEST_F(UiTest, UiRectsFollowAnchorsAndPivotUnderAScaledCanvas) {
  // A 1080x1920 design on a 540x960 screen: every design unit is half a pixel.
  ui::SetScreenSize({540, 960});
  // Anchors, size and position are in design units, the expected rectangle in pixels. For the
  // top-right corner the anchor is at (1080, 1920) and the offset (-10, -20) puts the pivot at
  // (1070, 1900); a size of 100 from there runs from (970, 1800), halved to (485, 900) up to (535,
  // 950). For the stretched inset the width is 1080 - 100 = 980, centred from 50 to 1030, which is
  // 25 to 515 on the screen.
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    ui::Rect screen;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {{220, 455}, {320, 505}}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {40, 60}, {{20, 30}, {120, 80}}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -20}, {{485, 900}, {535, 950}}},
      {"stretched with an inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {{25, 50}, {515, 910}}},
      {"stretched, the inset all at the top right", {0, 0}, {1, 1}, {0, 0}, {-100, -200}, {0, 0}, {{0, 0}, {490, 860}}},
      {"a bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 150}, {0, 0}, {{0, 885}, {540, 960}}},
      {"pivot at its top-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {200, 100}, {0, 0}, {{270, 430}, {370, 480}}},
      {"stretched across, offset up", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-80, 100}, {0, 300}, {{20, 605}, {520, 655}}},
  };
  List children;
  for (auto& c : cases) children.push_back(Anchored(c.name, c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchoredPosition));
  Build({CanvasRoot("Canvas", {1080, 1920}, children)});

  auto placements = ui::LayoutScreen();
  // One placement per widget and one more for the canvas itself.
  ASSERT_EQ(placements.size(), std::size(cases) + 1);
  for (auto& c : cases) {
    GameObject* widget = At(std::string("Canvas/") + c.name);
    ExpectRect(ScreenRect(std::string("Canvas/") + c.name), c.screen, c.name);
    // The design size, and the pivot where the transform stands: world space is screen pixels.
    auto* rect = widget->GetComponent<ui::RectTransform>();
    // rect() stays in design units while the expected width is in pixels, hence the half: a width
    // of 200 has to match 100 on the screen.
    EXPECT_NEAR(rect->rect().width() * 0.5f, c.screen.width(), 1e-3) << c.name;
    // The pivot is a fraction of the rectangle, so the expected point is the lower corner plus
    // that share of the size. In the top-right case it is 485 + 50 * 1 = 535 across and 900 + 50 *
    // 1 = 950 up.
    Vec2 pivotOnScreen = c.screen.min + c.screen.size() * c.pivot;
    EXPECT_NEAR(widget->transform.position().x, pivotOnScreen.x, 1e-3) << c.name;
    EXPECT_NEAR(widget->transform.position().y, pivotOnScreen.y, 1e-3) << c.name;
  }
}

TEST_F(UiTest, UiNestedRectsSitInTheirParentsAndPlainObjectsCoverTheirParent) {
  // A panel in the bottom-left corner; a badge in the panel's top-right corner; a plain group
  // (no RectTransform) moved and halved by its transform, with a filler inside.
  json group = {{"name", "Group"},
                {"transform", {{"position", {40, 0, 0}}, {"scale", {0.5, 0.5, 1}}}},
                {"children", List{Fill("Filler")}}};
  Build({CanvasRoot("Canvas", {1080, 1920},
                    {Anchored("Panel", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 100},
                              {Anchored("Badge", {1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0}), group})})});

  // No screen size is set, so the scale is 1 and design units can be read as pixels. The badge
  // hangs from the panel's upper corner at (500, 500) and reaches 50 back from it.
  ExpectRect(ScreenRect("Canvas/Panel"), {{100, 100}, {500, 500}}, "panel");
  ExpectRect(ScreenRect("Canvas/Panel/Badge"), {{450, 450}, {500, 500}}, "badge");
  // The panel's rectangle around its pivot (its corner), halved about that corner, moved 40.
  ExpectRect(ScreenRect("Canvas/Panel/Group/Filler"), {{140, 100}, {340, 300}}, "filler");
}

// The position can be changed from two sides, through the transform or through anchoredPosition,
// and layout has to carry whichever one changed over to the other. The stages run in sequence on
// the same panel, each starting from the state the last one left.
TEST_F(UiTest, UiATransformMovedByATweenKeepsItsPlaceAndAnchoredPositionFollows) {
  ui::SetScreenSize({540, 960});
  Build({CanvasRoot("Canvas", {1080, 1920}, {Box("Panel", {100, 0}, {400, 400})})});
  GameObject* panel = At("Canvas/Panel");
  auto* rect = panel->GetComponent<ui::RectTransform>();
  ui::LayoutScreen();
  // Canvas and panel are both centred, so the anchored offset and the local position are the same
  // numbers. They are in design units, although the screen is half the design's size.
  EXPECT_EQ(panel->transform.localPosition(), qf::Vec3(100, 0, 0));

  // A tween moves the world position to the screen centre: layout keeps it there.
  panel->transform.setPosition({270, 480, 0});
  ui::LayoutScreen();
  // World position (270, 480) is the middle of the 540x960 screen, so the offset from the centred
  // anchor works out as 0. The panel's 400 units are 200 pixels there, which gives 170 to 370
  // across.
  EXPECT_NEAR(rect->anchoredPosition.x, 0, 1e-3);
  ExpectRect(ScreenRect("Canvas/Panel"), {{170, 380}, {370, 580}}, "after the tween");

  // Game code sets anchoredPosition: the transform follows.
  rect->anchoredPosition = {-200, 0};
  ui::LayoutScreen();
  EXPECT_NEAR(panel->transform.localPosition().x, -200, 1e-3);

  // A new screen size keeps the anchored offset, not the old transform.
  ui::SetScreenSize({1080, 1920});
  // At the new scale of 1 the centre is at 540, the kept offset of -200 moves it to 340, and half
  // the size on each side gives 140 to 540. Had the old pixel position been kept, the panel would
  // stand elsewhere.
  ExpectRect(ScreenRect("Canvas/Panel"), {{140, 760}, {540, 1160}}, "on a bigger screen");
}

// --- Pointer rules --------------------------------------------------------------------------

// Overlapping widgets on a 1080x1920 canvas at scale 1 (screen = design units), and an overlay
// canvas over it.
class UiPointerTest : public UiTest {
 protected:
  // Children are drawn in the order they are listed, and the later one is on top, so changing the
  // order here changes which widget wins. Upper has no image of its own: its touches land on the
  // Label text that covers it and pass up to its button. Glass covers the whole canvas but lets
  // touches through, so it must not affect any result.
  void SetUp() override {
    UiTest::SetUp();
    Build({ProbeObject(),
           CanvasRoot("Canvas", {1080, 1920},
                      {Box("Lower", {0, 0}, {400, 400}, {ImageOf(), ButtonSaying("Lower")},
                           {Box("Badge", {-150, 0}, {100, 100}, {ImageOf(), ButtonSaying("Badge")})}),
                       Box("Upper", {200, 0}, {400, 400}, {ButtonSaying("Upper")}, {Fill("Label", {{{"type", "Text"}}})}),
                       [] {
                         // Box has no setting for inactive objects, so the flag is added to the
                         // finished JSON inside a lambda, which keeps the widget at its place in
                         // the list.
                         json hidden = Box("Hidden", {260, 0}, {100, 100}, {ImageOf(), ButtonSaying("Hidden")});
                         hidden["active"] = false;
                         return hidden;
                       }(),
                       Fill("Glass", {ImageOf(false)}),
                       Box("Under", {0, 340}, {300, 300}, {ImageOf(), ButtonSaying("Under")}),
                       Box("Locked", {0, 340}, {200, 200}, {ImageOf(), ButtonSaying("Locked", false)}),
                       Box("Ghost", {-340, -560}, {200, 200},
                           {{{"type", "Image"}, {"enabled", false}}, ButtonSaying("Ghost")}),
                       Box("Buried", {0, -700}, {200, 200}, {ImageOf(), ButtonSaying("Buried")}),
                       Box("Sheet", {0, -700}, {600, 300}, {ImageOf()}),
                       Box("Beneath", {0, 700}, {300, 300}, {ImageOf(), ButtonSaying("Beneath")}),
                       Box("Block", {-340, 560}, {200, 200},
                           {ImageOf(), {{"type", "Button"},
                                        {"fields", {{"onClick", List{Said("Block")}},
                                                    {"onPointerDown", List{Said("down")}},
                                                    {"onPointerUp", List{Said("up")}}}}}})}),
           CanvasRoot("Overlay", {1080, 1920}, {Box("Popup", {0, 700}, {200, 200}, {ImageOf(), ButtonSaying("Popup")})})});
  }
};

TEST_F(UiPointerTest, PointerClickGoesToTheTopMostActiveRaycastTarget) {
  // The target is the graphic that was hit, and the receiver is the object the touch goes to after
  // passing up from it. They differ where a child without a widget covers a button: at (700, 960)
  // Lower reaches to 740 and Upper starts at 540, the later Upper wins, its Label is hit and its
  // button gets the click.
  struct Case {
    const char* what;
    Vec2 point;
    const char* receiver;  // "" for nothing
    const char* target;
    Words clicked;
  } cases[] = {
      {"a lone button, under glass that takes no touches", {400, 900}, "Lower", "Lower", {"Lower"}},
      {"a later sibling is over an earlier one", {700, 960}, "Upper", "Label", {"Upper"}},
      {"a child is over its parent", {390, 960}, "Badge", "Badge", {"Badge"}},
      {"an inactive widget never receives", {800, 960}, "Upper", "Label", {"Upper"}},
      {"a non-interactable button takes the click and does nothing", {540, 1300}, "Locked", "Locked", {}},
      {"beside it the button below gets it", {670, 1300}, "Under", "Under", {"Under"}},
      {"a disabled image takes no touches", {200, 400}, "", "", {}},
      {"a panel without a widget swallows the click", {540, 260}, "Sheet", "Sheet", {}},
      {"a later canvas is over an earlier one", {540, 1660}, "Popup", "Popup", {"Popup"}},
      {"nothing there", {20, 20}, "", "", {}},
  };
  for (auto& c : cases) {
    // The probe is shared by all the cases, so words left by the previous click would be counted
    // against this one.
    probe().words.clear();
    ui::PointerHit hit = ui::Pointer::Click(c.point);
    // An empty receiver in the table means a null one, which is turned into an empty name here so
    // that both kinds of case go through the same comparison.
    EXPECT_EQ(hit.receiver() ? hit.receiver()->name : "", c.receiver) << c.what;
    EXPECT_EQ(hit.target ? hit.target->name : "", c.target) << c.what;
    // A receiver alone does not prove that a click was acted on: Locked and Sheet both take theirs
    // and record nothing.
    EXPECT_EQ(probe().words, c.clicked) << c.what;
  }
}

TEST_F(UiPointerTest, PointerClickObjectClicksItsCentreThroughTheSameRules) {
  struct Case {
    const char* object;
    const char* receiver;
  } cases[] = {
      {"Canvas/Lower/Badge", "Badge"},
      {"Canvas/Buried", "Sheet"},       // the panel over it takes the click
      {"Canvas/Hidden", "Upper"},       // inactive: what lies at its centre gets it
      {"Canvas/Beneath", "Popup"},
  };
  // The call names an object, but it is a click at that object's centre, and whatever lies on top
  // there gets it. That makes it possible to aim at an inactive widget: Hidden's centre is at
  // (800, 960), where Upper lies.
  for (auto& c : cases) EXPECT_EQ(ui::Pointer::ClickObject(At(c.object)).receiver()->name, c.receiver) << c.object;
  // Four clicks leave three words, because the one aimed at Buried ends at Sheet, which has no
  // button.
  EXPECT_EQ(probe().words, (Words{"Badge", "Upper", "Popup"}));
  EXPECT_EQ(ui::Pointer::ClickObject(At("Probe")).receiver(), nullptr) << "not on a canvas";
  for (auto& placed : ui::LayoutScreen()) EXPECT_NE(placed.object->name, "Hidden") << "an inactive widget is not drawn";

  // A button made non-interactable or hidden at run time stops receiving.
  probe().words.clear();
  // The badge still takes this click, as a locked button does, so neither its own word nor Lower's
  // is recorded.
  At("Canvas/Lower/Badge")->GetComponent<ui::Button>()->interactable = false;
  ui::Pointer::ClickObject(At("Canvas/Lower/Badge"));
  // With the pop-up gone from the overlay canvas, the same spot falls through to the canvas below
  // and Beneath is reached. Its word is the only one since the list was cleared.
  At("Overlay/Popup")->SetActive(false);
  EXPECT_EQ(ui::Pointer::ClickObject(At("Canvas/Beneath")).receiver()->name, "Beneath");
  EXPECT_EQ(probe().words, (Words{"Beneath"}));
}

TEST_F(UiPointerTest, PointerHoldButtonGetsItsReleaseWhereverThePointerIsThen) {
  auto* block = At("Canvas/Block")->GetComponent<ui::Button>();
  // The first point is Block's centre, 540 - 340 across and 960 + 560 up. The second is a corner
  // with no widget, so only the memory of the press can lead a release from there to the button.
  Vec2 onBlock{200, 1520}, elsewhere{20, 20};

  // Released off the button: the release still comes, the click does not.
  EXPECT_EQ(ui::Pointer::Down(onBlock).widget, block);
  EXPECT_EQ(probe().words, (Words{"down"}));
  // The result of Up is the widget that was pressed, not what lies under the release point.
  EXPECT_EQ(ui::Pointer::Up(elsewhere).widget, block);
  EXPECT_EQ(probe().words, (Words{"down", "up"}));

  // Released on it: release, then click.
  probe().words.clear();
  ui::Pointer::Down(onBlock);
  ui::Pointer::Up(onBlock);
  EXPECT_EQ(probe().words, (Words{"down", "up", "Block"}));

  // A hold never sticks: the release comes though the button stopped being interactable.
  probe().words.clear();
  ui::Pointer::Down(onBlock);
  // Changing the flag between press and release separates the two duties: the release is still
  // owed to whoever saw the press, but the click is dropped.
  block->interactable = false;
  ui::Pointer::Up(onBlock);
  EXPECT_EQ(probe().words, (Words{"down", "up"}));

  // Not interactable: nothing at all.
  probe().words.clear();
  // The button is still not interactable from the stage above, so this press starts no hold and
  // its release has nothing to report.
  ui::Pointer::Down(onBlock);
  ui::Pointer::Up(onBlock);
  EXPECT_TRUE(probe().words.empty());
  // The release before this one ended the press, so there is no widget left to give this one to.
  EXPECT_EQ(ui::Pointer::Up(onBlock).widget, nullptr) << "a release without a press goes nowhere";
}

// --- The on-screen joystick -----------------------------------------------------------------

// A 1080x1920 design on a 540x960 screen, so design units and pixels differ by half. A stick
// (ring 300 across, radius 150) with a button over its top-right corner, a stick whose image is
// off (before the cut-scene ends) and one that is not interactable.
class UiJoystickTest : public UiTest {
 protected:
  // The screen's 540 pixels over the design's 1080 units. Keeping the two apart shows up any place
  // that mixes pixels with design units.
  static constexpr float kScale = 0.5f;
  // The ring's size of 300 is twice the radius, so the rim of the widget and the full deflection
  // coincide. The image is passed in because it, not the joystick, decides whether touches are
  // taken.
  static json Stick(const std::string& name, Vec2 at, json image, bool interactable = true, List children = {}) {
    json fields = {{"radius", 150}, {"interactable", interactable}};
    // The knob is named by id, so the reference is added only when a child was passed; the sticks
    // without one would otherwise point at the first stick's knob.
    if (!children.empty()) fields["knob"] = {{"ref", "knob"}};
    return Box(name, at, {300, 300}, {image, {{"type", "Joystick"}, {"fields", fields}}}, children);
  }
  void SetUp() override {
    UiTest::SetUp();
    ui::SetScreenSize({540, 960});
    json knob = Box("Knob", {0, 0}, {130, 130}, {ImageOf(false)});
    knob["id"] = "knob";
    Build({ProbeObject(),
           CanvasRoot("Canvas", {1080, 1920},
                      {Stick("Stick", {-200, -500}, ImageOf(), true, {knob}),
                       Box("Over", {-90, -390}, {100, 100}, {ImageOf(), ButtonSaying("Over")}),
                       Stick("Ghost", {200, -500}, {{"type", "Image"}, {"enabled", false}}),
                       Stick("Locked", {200, 0}, ImageOf(), false)})});
  }
  // A point given in design units, on the screen.
  static Vec2 Screen(Vec2 design) { return design * kScale; }
  // Reads the shared input axis and not the joystick, since that is where game code gets its
  // steering from.
  static void ExpectAxis(Vec2 want, const std::string& what) {
    EXPECT_NEAR(qf::Input::axis().x, want.x, 1e-4) << what;
    EXPECT_NEAR(qf::Input::axis().y, want.y, 1e-4) << what;
  }

  // The canvas centre plus the stick's offset: 540 - 200 and 960 - 500.
  const Vec2 centre{340, 460};  // the stick's, in design units
  // Unlike the centre, this is in pixels: it goes to the pointer without Screen(). It lies near
  // the upper right corner of the 540x960 screen, away from all the widgets.
  const Vec2 elsewhere{530, 950};
};

TEST_F(UiJoystickTest, JoystickDragSetsTheAxisByTheKnobsOffsetOverTheRadiusAndTheReleaseCentres) {
  // The axis is the offset divided by the radius of 150, so {-60, -90} gives (-0.4, -0.6). An
  // offset longer than the radius is shortened to length 1 with its direction kept: {300, 300}
  // gives 0.7071 on both axes, where limiting them one by one would give (1, 1), a faster
  // diagonal.
  struct Case {
    const char* what;
    Vec2 drag;  // design units from the centre
    Vec2 axis;
  } cases[] = {
      {"half-way to the right", {75, 0}, {0.5f, 0}},
      {"up to the rim", {0, 150}, {0, 1}},
      {"down and left, inside", {-60, -90}, {-0.4f, -0.6f}},
      {"past the rim to the right: held at it", {600, 0}, {1, 0}},
      {"past the rim on a diagonal: its length is held, not each axis", {300, 300}, {0.70710678f, 0.70710678f}},
      {"off the screen below: still followed", {0, -1000}, {0, -1}},
  };
  auto* stick = At("Canvas/Stick")->GetComponent<ui::Joystick>();
  auto* knob = At("Canvas/Stick/Knob")->GetComponent<ui::RectTransform>();
  for (auto& c : cases) {
    // Pressing exactly at the centre gives an offset of zero, so the deflection checked below
    // comes from the drag alone.
    EXPECT_EQ(ui::Pointer::Down(Screen(centre)).widget, stick) << c.what;
    EXPECT_EQ(ui::Joystick::held(), stick) << c.what;
    EXPECT_EQ(ui::Pointer::Drag(Screen(centre + c.drag)), stick) << c.what;
    ExpectAxis(c.axis, c.what);
    ui::LayoutScreen();
    Vec2 knobAt = ScreenRect("Canvas/Stick/Knob").center();
    // The knob follows the held axis and not the finger: a drag of 600 to the right still leaves
    // it at 340 + 150 = 490 design units, 245 pixels.
    EXPECT_NEAR(knobAt.x, Screen(centre + c.axis * 150.0f).x, 1e-3) << c.what;
    EXPECT_NEAR(knobAt.y, Screen(centre + c.axis * 150.0f).y, 1e-3) << c.what;

    // Let go off the stick: the release still comes and centres both.
    EXPECT_EQ(ui::Pointer::Up(elsewhere).widget, stick) << c.what;
    ExpectAxis({0, 0}, c.what);
    // Checked on the field itself, so a knob left off-centre shows even before the next layout.
    EXPECT_EQ(knob->anchoredPosition, Vec2(0.0f)) << c.what;
    EXPECT_EQ(ui::Joystick::held(), nullptr) << c.what;
  }
}

TEST_F(UiJoystickTest, JoystickTakesOnlyThePressesThePointerRulesGiveIt) {
  const Vec2 keys{0.3f, -0.3f};  // what the keys set before the press; only the stick may change it
  // Presses are in design units but the drag is in pixels. From 360 the offset is 20, so the axis
  // is 20 / 150; 30 more pixels are 60 design units, which makes 80 / 150. Where the stick does
  // not take the press, both expected values are the ones the keys had set.
  struct Case {
    const char* what;
    Vec2 press;  // design units
    const char* receiver;
    Vec2 pressed, dragged;  // the axis after the press, and after 30 more pixels to the right
  } cases[] = {
      {"on the knob, which lets touches through: a press off the centre steers at once", {360, 460}, "Stick",
       {20.0f / 150, 0}, {80.0f / 150, 0}},
      {"a button over the ring's corner takes it", {450, 570}, "Over", keys, keys},
      {"a ring whose image is off takes no touches", {815, 460}, "", keys, keys},
      {"a ring that is not interactable takes it and does nothing", {815, 960}, "Locked", keys, keys},
  };
  for (auto& c : cases) {
    // Set again for each case, because a release of the stick leaves the axis at zero and the next
    // case must start from the keys' value.
    qf::Input::SetAxis(keys);
    ui::PointerHit hit = ui::Pointer::Down(Screen(c.press));
    EXPECT_EQ(hit.receiver() ? hit.receiver()->name : "", c.receiver) << c.what;
    ExpectAxis(c.pressed, c.what);
    ui::Pointer::Drag(Screen(c.press) + Vec2(30, 0));
    ExpectAxis(c.dragged, c.what);
    EXPECT_EQ(ui::Joystick::held() != nullptr, c.receiver == std::string("Stick")) << c.what;
    ui::Pointer::Up(Screen(c.press));
    // Only a stick that was held may zero the axis. If a refused press did so on release, steering
    // by keys would stop whenever another widget was touched.
    ExpectAxis(c.receiver == std::string("Stick") ? Vec2(0.0f) : keys, c.what);
  }
  // A single word also shows that the other presses in the table set off no click.
  EXPECT_EQ(probe().words, (Words{"Over"})) << "the button over the ring got its click";
}

TEST_F(UiJoystickTest, JoystickHiddenMidDragLetsGo) {
  // Run before any press in this test, so no widget is held and the drag has to be ignored.
  EXPECT_EQ(ui::Pointer::Drag(Screen(centre)), nullptr) << "a drag with no press held goes nowhere";
  ui::Pointer::Down(Screen(centre));
  ui::Pointer::Drag(Screen(centre + Vec2(0, 150)));
  ExpectAxis({0, 1}, "held up");

  // No frame runs between this and the checks, so hiding the stick has to clear the axis, the hold
  // and the knob right away. Left to the next pointer event, the player would go on moving.
  At("Canvas/Stick")->SetActive(false);
  ExpectAxis({0, 0}, "hidden");
  EXPECT_EQ(ui::Joystick::held(), nullptr);
  EXPECT_EQ(At("Canvas/Stick/Knob")->GetComponent<ui::RectTransform>()->anchoredPosition, Vec2(0.0f));
  // The pointer has not been released, so this tests that the old press no longer leads to the
  // hidden stick.
  ui::Pointer::Drag(Screen(centre + Vec2(150, 0)));
  ExpectAxis({0, 0}, "dragged after it let go");
}

// --- Widget values --------------------------------------------------------------------------

TEST_F(UiTest, UiSliderPassesItsValueToCallsWithoutAnArg) {
  Build({ProbeObject(),
         CanvasRoot("Canvas", {1080, 1920},
                    {Box("Slider", {0, 0}, {800, 40},
                         {{{"type", "Slider"},
                           {"fields", {{"maxValue", 2},
                                       {"fillRect", {{"ref", "fill"}}},
                                       {"onValueChanged", {{{"target", "probe"}, {"component", "UiProbe"}, {"op", "Valued"}},
                                                           Said("changed")}}}}}},
                         {Fill("Background", {ImageOf()}),
                          [] {
                            json fill = Fill("Fill", {ImageOf(false)});
                            fill["id"] = "fill";
                            return fill;
                          }()})})});
  // The slider is 800 wide and centred on a canvas at scale 1, so it runs from 140 to 940, and its
  // values from 0 to 2. Touches are taken by the Background image and passed up, since the slider
  // object has no graphic of its own.
  auto* slider = At("Canvas/Slider")->GetComponent<ui::Slider>();

  slider->SetValue(0.25f);
  slider->SetValue(0.25f);  // unchanged: no event
  slider->SetValue(5);      // clamped to the range
  // Three calls make two events: the repeat is dropped, and 5 arrives as the limited value 2, not
  // as the number passed in.
  EXPECT_EQ(probe().values, (std::vector<float>{0.25f, 2.0f}));
  // Both calls wired to the event ran each time; this one has a fixed arg and so gets its word
  // instead of the value.
  EXPECT_EQ(probe().words, (Words{"changed", "changed"}));

  // A press three quarters along sets the value there; layout then fills to it.
  ui::PointerHit hit = ui::Pointer::Click({140 + 600, 960});
  EXPECT_EQ(hit.widget, slider);
  // 600 of 800 along the track is 0.75, and 0.75 of the range up to 2 is 1.5.
  EXPECT_FLOAT_EQ(slider->value, 1.5f);
  ui::LayoutScreen();
  // The fill takes the same share of the track: 140 + 0.75 * 800 = 740. It needs the layout pass
  // above to catch up with the new value.
  ExpectRect(ScreenRect("Canvas/Slider/Fill"), {{140, 940}, {740, 980}}, "fill");

  // Dragging the held press moves the value with it, clamped at the ends.
  ui::Pointer::Down({140 + 200, 960});
  // The press alone sets the value, 200 / 800 * 2 = 0.5, with no release needed.
  EXPECT_FLOAT_EQ(slider->value, 0.5f);
  // The height of 800 is well below the slider, which shows that a held drag follows the pointer
  // off the widget and counts only the distance along it.
  ui::Pointer::Drag({140 + 400, 800});
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  ui::Pointer::Drag({2000, 960});
  EXPECT_FLOAT_EQ(slider->value, 2.0f);
  ui::Pointer::Up({2000, 960});
  slider->SetValue(1.5f);

  slider->interactable = false;
  // At 200 an interactable slider would take (200 - 140) / 800 * 2 = 0.15, far enough from 1.5 to
  // show that the click was refused.
  ui::Pointer::Click({200, 960});
  EXPECT_FLOAT_EQ(slider->value, 1.5f);
  // The events so far carried 0.25, 2, 1.5, 0.5, 1, 2 and 1.5. The repeated 0.25, the release at
  // the far end and the refused click added none.
  EXPECT_EQ(probe().values.size(), 7u);

  // Through the registry, as the driver's `call` and wiring reach it.
  const qf::OpInfo* setValue = slider->type()->Op("SetValue");
  ASSERT_NE(setValue, nullptr);
  // The slider is still not interactable here and takes the value all the same: the flag holds
  // back the pointer, not calls made by code.
  setValue->call(*slider, {json(0.5)});
  EXPECT_EQ(probe().values.back(), 0.5f);
}

TEST_F(UiTest, UiWiringLeavesOutTheArgOnlyWhereTheEventCarriesThatKind) {
  // A call without an arg is filled in from the event, so the kinds have to agree when the scene
  // is built, before any event is fired. The probe's two ops give one match and one mismatch for
  // the events that carry a value.
  struct Case {
    const char* component;
    const char* field;
    const char* op;
    bool accepted;
  } cases[] = {
      {"Slider", "onValueChanged", "Valued", true},
      {"Slider", "onValueChanged", "Said", false},   // the event carries a float, not a string
      {"InputField", "onEndEdit", "Said", true},
      {"InputField", "onEndEdit", "Valued", false},
      {"Button", "onClick", "Said", false},           // a click carries nothing
  };
  for (auto& c : cases) {
    // The arg is left out on purpose; with one, the kind the event carries would not be put to the
    // test.
    json call = {{"target", "probe"}, {"component", "UiProbe"}, {"op", c.op}};
    json spec = {{"name", "Widget"}, {"components", List{{{"type", c.component}, {"fields", {{c.field, List{call}}}}}}}};
    json doc = {{"objects", {ProbeObject(), spec}}};
    auto built = qf::BuildObjects(doc, "wiring");
    EXPECT_EQ(built.ok(), c.accepted) << c.component << "." << c.field << " -> " << c.op << ": " << built.error;
    // A refused document has no objects to look at, so the rest applies only to the accepted
    // cases.
    if (!c.accepted) continue;
    // The value is handed on, and the call writes back out without an arg.
    world.Adopt(std::move(built.objects));
    // The widget comes after the probe in the document, so it is the last object in the world,
    // also when earlier cases have left theirs there.
    qf::Component* widget = world.objects().back()->GetComponent(c.component);
    const qf::FieldInfo* field = widget->type()->Field(c.field);
    // Reads the field back as JSON through its registered ops. An arg appearing in the first call
    // would mean the event's value had been written into the wiring, and saving the scene would
    // then freeze it.
    EXPECT_FALSE(field->ops->get(field->address(widget))[0].contains("arg")) << c.component;
  }
}

TEST_F(UiTest, UiInputFieldTakesTypedTextAndEndsItsEditWithTheText) {
  // The label lies over the whole field but takes no touches, so a press there lands on the
  // field's own image.
  json label = Fill("Label", {{{"type", "Text"}, {"fields", {{"raycastTarget", false}}}}});
  label["id"] = "label";
  json endEdit = {{"target", "probe"}, {"component", "UiProbe"}, {"op", "Said"}};
  json field = {{"type", "InputField"},
                {"fields", {{"textComponent", {{"ref", "label"}, {"component", "Text"}}}, {"onEndEdit", List{endEdit}}}}};
  Build({ProbeObject(), CanvasRoot("Canvas", {1080, 1920},
                                   {Box("Name", {0, 200}, {600, 100}, {ImageOf(), field}, {label}),
                                    Box("Elsewhere", {0, -400}, {300, 300}, {ImageOf()})})});
  auto* input = At("Canvas/Name")->GetComponent<ui::InputField>();
  auto* shown = At("Canvas/Name/Label")->GetComponent<ui::Text>();
  Vec2 onField{540, 1160};

  // The answer tells whether some field took the text; before any click there is none.
  EXPECT_FALSE(ui::Keyboard::Type("x")) << "no field has the focus";
  ui::Pointer::Click(onField);
  ASSERT_TRUE(input->isFocused());
  EXPECT_TRUE(ui::Keyboard::Type("Bob"));
  EXPECT_TRUE(ui::Keyboard::Type(" Né"));
  // The accented letter is two bytes in UTF-8, so deleting a single byte would leave a broken
  // character behind. From "Bob Né" this has to give "Bob N".
  EXPECT_TRUE(ui::Keyboard::KeyDown("backspace"));  // one character, two bytes
  EXPECT_EQ(input->text, "Bob N");
  // The text component follows at once, without a frame or a layout pass in between.
  EXPECT_EQ(shown->text, "Bob N");
  EXPECT_TRUE(probe().words.empty());

  ui::Pointer::Click(onField);  // a press on the focused field keeps the edit going
  EXPECT_TRUE(probe().words.empty());
  ui::Keyboard::KeyDown("Return");
  EXPECT_FALSE(input->isFocused());
  // One entry shows that the second press on the field did not end and restart the edit, which
  // would have recorded the text twice. The mixed-case key name works as well.
  EXPECT_EQ(probe().words, (Words{"Bob N"}));

  // A press anywhere else also ends the edit, with what was typed; emptied text ends empty.
  ui::Keyboard::KeyUp("return");
  ui::Pointer::Click(onField);
  // The text has five characters, so the sixth backspace meets an empty field and has to leave it
  // empty.
  for (int i = 0; i < 6; ++i) ui::Keyboard::KeyDown("backspace"), ui::Keyboard::KeyUp("backspace");
  ui::Pointer::Click({540, 560});
  EXPECT_EQ(probe().words, (Words{"Bob N", ""}));

  // Deactivated while focused: the focus goes quietly.
  ui::Pointer::Click(onField);
  // Deactivating drops the focus at once but is not an end of the edit: the count of words below
  // stays at two.
  At("Canvas/Name")->SetActive(false);
  EXPECT_EQ(ui::Keyboard::focused(), nullptr);
  EXPECT_EQ(probe().words.size(), 2u);

  // A field that is not interactable takes no focus.
  At("Canvas/Name")->SetActive(true);
  // The field is active again before the flag is cleared, so a missing focus can only be due to
  // interactable.
  input->interactable = false;
  ui::Pointer::Click(onField);
  EXPECT_EQ(ui::Keyboard::focused(), nullptr);
}

TEST_F(UiTest, UiAnimationToggleBlinksWhileEnabledAndRestsOff) {
  GameObject* root = world.CreateObject("Level");
  GameObject* lit = world.CreateObject("Lit", root);
  GameObject* dim = world.CreateObject("Dim", root);
  auto* image = root->AddComponent<ui::Image>();
  auto* toggle = root->AddComponent<ui::AnimationToggle>();
  // Switched off while the fields are filled in, so that switching it on below starts the blink
  // with its objects, colours and interval in place.
  toggle->setEnabled(false);
  toggle->onObject = lit;
  toggle->offObject = dim;
  toggle->graphic = image;
  toggle->onColor = {1, 1, 0, 1};
  toggle->offColor = {1, 1, 1, 1};
  toggle->interval = 0.5f;
  // Gathers the flag and its visible effects, so that they are checked to change together. Blue
  // tells the two colours apart, as it is 0 in the on colour and 1 in the off colour.
  auto state = [&] { return std::vector<bool>{toggle->isOn, lit->activeSelf(), dim->activeSelf(), image->color.b == 0}; };

  toggle->setEnabled(true);
  EXPECT_EQ(state(), (std::vector<bool>{true, true, false, true})) << "on at once";
  world.clock.setTimeScale(0);  // a paused screen still blinks
  // A quarter second is half the interval, so nothing may change yet; the next quarter brings it
  // to 0.5 and the state flips. With the time scale at zero, this must be counted in unscaled
  // time.
  world.Frame(0.25);
  EXPECT_TRUE(toggle->isOn);
  world.Frame(0.25);
  EXPECT_EQ(state(), (std::vector<bool>{false, false, true, false}));
  world.Frame(0.25);
  world.Frame(0.25);
  EXPECT_EQ(state(), (std::vector<bool>{true, true, false, true}));

  toggle->setEnabled(false);
  // The toggle was on when it was disabled, so this shows that disabling puts the off state in
  // place at once.
  EXPECT_EQ(state(), (std::vector<bool>{false, false, true, false}));
  // A full second is two intervals, and two flips would end where they started; the steady state
  // is checked as the flag after a time in which a running toggle would have been through the on
  // state.
  for (int i = 0; i < 4; ++i) world.Frame(0.25);
  EXPECT_FALSE(toggle->isOn);
}

// --- Keys -----------------------------------------------------------------------------------

TEST_F(UiTest, InputKeyEdgesLastOneFrame) {
  auto* sampler = world.CreateObject("Sampler")->AddComponent<UiKeySampler>();
  using S = UiKeySampler::Sample;
  // Runs one frame and returns what the sampler saw in it. The keys are changed between these
  // calls, as they would be by events arriving between frames.
  auto frame = [&] {
    world.Frame(1.0 / 60);
    return sampler->samples.back();
  };

  EXPECT_EQ(frame(), (S{false, false, false}));
  EXPECT_TRUE(qf::Input::SetKey("Escape", true));  // names are case-blind
  // Still before any frame, so the down edge of the first call is the one seen next; the frame
  // after that shows the key held with no edge.
  EXPECT_TRUE(qf::Input::SetKey("escape", true));  // a repeat is no new edge
  EXPECT_EQ(frame(), (S{true, true, false}));
  EXPECT_EQ(frame(), (S{true, false, false}));
  qf::Input::SetKey("escape", false);
  EXPECT_EQ(frame(), (S{false, false, true}));
  EXPECT_EQ(frame(), (S{false, false, false}));

  // A tap between two frames shows both edges in the next one.
  qf::Input::SetKey("escape", true);
  qf::Input::SetKey("escape", false);
  // Both edges are kept although the key is up again when the frame runs. Comparing only the held
  // state between frames would lose a quick tap.
  EXPECT_EQ(frame(), (S{false, true, true}));
  EXPECT_EQ(frame(), (S{false, false, false}));

  for (const char* name : {"a", "7", "return", "left shift", "f12"}) EXPECT_TRUE(qf::Input::SetKey(name, true)) << name;
  // The answer says whether the name is known. Function keys need a number in range, and two
  // letters are not a key, so a misspelt name is reported instead of being ignored.
  for (const char* name : {"", "esc", "f13", "f0", "ab"}) EXPECT_FALSE(qf::Input::SetKey(name, true)) << name;

  // Values past 1 are brought back to the limit, axis by axis; the second one is in range and
  // stays as it is.
  qf::Input::SetAxis({2, -0.5f});
  EXPECT_EQ(qf::Input::axis(), Vec2(1, -0.5f));
}

// --- Menu keys ------------------------------------------------------------------------------

json Keys(const char* cancel, const char* first = nullptr) {
  // The buttons are referred to by id, so those named here need one in the same document.
  json fields = {{"cancelButton", {{"ref", cancel}, {"component", "Button"}}}};
  // Left out unless given, so the menu tests the default start of the focus and the pop-up the
  // chosen one.
  if (first) fields["firstSelected"] = {{"ref", first}, {"component", "Button"}};
  return {{"type", "MenuScreen"}, {"fields", fields}};
}

// Adds what the widget helpers have no parameters for: the id that references need, and the
// inactive flag.
json Named(json object, const char* id, bool active = true) {
  object["id"] = id;
  if (!active) object["active"] = false;
  return object;
}

// A menu screen of five buttons (one locked, one hidden) and a pop-up over it. The pop-up takes
// no touches around its buttons, so the menu's stay within the pointer's reach: only the top
// screen keeps them out of the focus.
class UiMenuFocusTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The focus is shared by the process like the rest of the input state, so one left by an
    // earlier test would point at a widget that is gone.
    ui::MenuFocus::Clear();
    json menu = Fill("Menu", {Keys("back")});
    menu["children"] = List{
        Named(Box("Back", {-400, 800}, {200, 100}, {ImageOf(), ButtonSaying("Back")}), "back"),
        Box("Left", {-300, 0}, {300, 150}, {ImageOf(), ButtonSaying("Left")}),
        Box("Right", {300, 0}, {300, 150}, {ImageOf(), ButtonSaying("Right")}),
        Box("Locked", {0, -300}, {300, 100}, {ImageOf(), ButtonSaying("Locked", false)}),
        Named(Box("Hidden", {0, -450}, {300, 100}, {ImageOf(), ButtonSaying("Hidden")}), "hidden", false),
        Box("Low", {350, -600}, {300, 100}, {ImageOf(), ButtonSaying("Low")})};
    // Starts inactive, so that opening it during a test is an event the focus has to notice. It
    // names its No button both as cancel and as the first selected.
    json popup = Named(Fill("Popup", {Keys("no", "no")}), "popup", false);
    json slider = Box("Slider", {-200, 200}, {300, 60}, {{{"type", "Slider"}, {"fields", {{"value", 0.5}}}}},
                      {Fill("Background", {ImageOf()})});
    // Listed after the menu on the canvas, the pop-up is the screen on top once it is active.
    popup["children"] = List{Box("Yes", {-200, 400}, {300, 100}, {ImageOf(), ButtonSaying("Yes")}),
                             Named(Box("No", {200, 400}, {300, 100}, {ImageOf(), ButtonSaying("No")}), "no"), slider};
    Build({ProbeObject(), CanvasRoot("Canvas", {1080, 1920}, {menu, popup})});
  }
  void TearDown() override {
    ui::MenuFocus::Clear();
    UiTest::TearDown();
  }
  // An empty name stands for no focus, which is the state before the first menu key.
  std::string Focused() const {
    ui::Selectable* widget = ui::MenuFocus::focused();
    return widget ? widget->gameObject()->name : "";
  }
  // Press and release both come before the frame, so the key is up again when it runs, and the
  // checks that follow see the state after one full frame.
  void Tap(const char* key) {
    ui::Keyboard::KeyDown(key);
    ui::Keyboard::KeyUp(key);
    world.Frame(1.0 / 60);
  }
};

TEST_F(UiMenuFocusTest, FocusMovesInReadingOrderAndByDirectionOverReachableButtonsOnly) {
  using Move = ui::MenuFocus::Move;
  // The moves build on each other: each one starts from the widget the line before ended on, so a
  // case cannot be moved or removed alone. Next wraps from Low at the bottom to Back at the top,
  // and Previous goes back over the same edge. Up from Low, at 350, picks Right at 300 over Left
  // at -300.
  struct Case {
    Move move;
    const char* focused;
  } cases[] = {
      {Move::Next, "Back"},  // the first key shows the first in reading order
      {Move::Next, "Left"},      {Move::Next, "Right"},      {Move::Next, "Low"},  // locked and hidden skipped
      {Move::Next, "Back"},      {Move::Previous, "Low"},    {Move::Up, "Right"},
      {Move::Left, "Left"},      {Move::Left, "Left"},       // nothing further: it stays
      {Move::Down, "Low"},       {Move::Up, "Right"},        {Move::Up, "Back"},  // the one way up
  };
  for (const Case& c : cases) {
    ui::MenuFocus::MoveFocus(c.move);
    EXPECT_EQ(Focused(), c.focused) << "after a move to " << int(c.move);
  }
}

TEST_F(UiMenuFocusTest, KeysPressTheFocusAndEscapeTheTopScreensCancel) {
  // The first tap only shows the focus, on Back; it takes the second to move it to Left.
  Tap("tab");
  Tap("tab");
  EXPECT_EQ(Focused(), "Left");
  // Shift stays down across the tap, which turns Next into Previous, and is released afterwards so
  // that the later keys are plain ones.
  ui::Keyboard::KeyDown("left shift");
  Tap("tab");
  ui::Keyboard::KeyUp("left shift");
  EXPECT_EQ(Focused(), "Back");
  Tap("down");
  Tap("return");
  EXPECT_EQ(probe().words, Words{"Left"}) << "Return clicks the focused button";

  At("Canvas/Popup")->SetActive(true);
  // The pop-up takes the focus in the frame after it is activated, so one has to run before the
  // check.
  world.Frame(1.0 / 60);
  EXPECT_EQ(Focused(), "No") << "an opened pop-up takes the focus, on its first selected";
  Tap("left");
  EXPECT_EQ(Focused(), "Yes");
  // Back and Left of the menu both lie further left than Yes, so without the limit to the top
  // screen one of them would be picked here.
  Tap("left");
  EXPECT_EQ(Focused(), "Yes") << "the menu's buttons under the pop-up are out of reach of the keys";
  Tap("down");
  EXPECT_EQ(Focused(), "Slider");
  auto* slider = At("Canvas/Popup/Slider")->GetComponent<ui::Slider>();
  Tap("right");
  Tap("right");
  Tap("left");
  Tap("return");
  // Two steps up and one down from 0.5 leave one step of 0.1. The same keys that moved the focus
  // between buttons change the value while a slider has it.
  EXPECT_FLOAT_EQ(slider->value, 0.6f) << "left and right step a focused slider; Return leaves it";
  EXPECT_EQ(Focused(), "Slider");
  probe().words.clear();
  Tap("escape");
  EXPECT_EQ(probe().words, Words{"No"}) << "Escape presses the pop-up's cancel button";
  At("Canvas/Popup")->SetActive(false);
  world.Frame(1.0 / 60);
  // Left had the focus when the pop-up opened, but the menu starts again at Back and does not
  // return there.
  EXPECT_EQ(Focused(), "Back") << "the focus comes back to the screen beneath";
  Tap("escape");
  EXPECT_EQ(probe().words, (Words{"No", "Back"}));
}

// --- Driver ---------------------------------------------------------------------------------

class UiDriverTest : public ::testing::Test {
 protected:
  // Runs the real program with a driver on top, so commands take the same path as in a driven run.
  // The game constants are reset and the program started before the test's own canvas is added to
  // its world.
  void SetUp() override {
    qf::Log::SetEcho(false);
    qf::Input::Reset();
    ui::SetScreenSize(Vec2(0.0f));
    Constants::ResetForLaunch();
    qf::Options options = qf::test::DrivenRunOptions(data.path());
    program = std::make_unique<qf::Program>(options);
    ASSERT_TRUE(program->Start());
    driver = std::make_unique<qf::Driver>(*program);

    // Has press and release wired but no click, so the words recorded show the hold and nothing
    // else.
    json hold = Box("Block", {300, 0}, {200, 200},
                    {ImageOf(), {{"type", "Button"},
                                 {"fields", {{"onPointerDown", List{Said("down")}}, {"onPointerUp", List{Said("up")}}}}}});
    json hidden = Box("Hidden", {-400, -800}, {100, 100}, {ImageOf(), ButtonSaying("Hidden")});
    hidden["active"] = false;
    json endEdit = {{"target", "probe"}, {"component", "UiProbe"}, {"op", "Said"}};
    json field = {{"type", "InputField"}, {"fields", {{"onEndEdit", json::array({endEdit})}}}};
    json hud = CanvasRoot("Hud", {1080, 1920},
                          {Box("Play", {-300, 0}, {200, 200}, {ImageOf(), ButtonSaying("Play")},
                               {Fill("Caption", {{{"type", "Text"}}})}),
                           hold, hidden,
                           Box("Covered", {0, 500}, {100, 100}, {ImageOf(), ButtonSaying("Covered")}),
                           Box("Sheet", {0, 500}, {400, 400}, {ImageOf()}),
                           Box("Name", {0, -400}, {600, 100}, {ImageOf(), field})});
    auto built = qf::BuildObjects(json{{"objects", {ProbeObject(), hud}}}, "ui-driver");
    ASSERT_TRUE(built.ok()) << built.error;
    // The roots are needed after the objects have been moved into the world. Their order follows
    // the document, so the first is the probe and the second the canvas.
    std::vector<GameObject*> roots = built.roots;
    program->world().Adopt(std::move(built.objects));
    for (GameObject* root : roots) qf::DontDestroyOnLoad(root);  // the boot scene may move on
    probe = roots[0]->GetComponent<UiProbe>();
    // The sampler sits on the probe's object, which is kept across scene changes, so its samples
    // go on through all the frames of a test.
    sampler = roots[0]->AddComponent<UiKeySampler>();
  }
  void TearDown() override {
    // The driver was made with a reference to the program, so it has to go first.
    driver.reset();
    program.reset();
    // Puts back the asset root noted when the fixture was made, so that later tests look for their
    // files in the usual place.
    qf::Assets::SetRoot(previousRoot);
    Constants::ResetForLaunch();
    qf::Input::Reset();
    qf::Log::SetEcho(true);
  }

  // Runs a command that has to succeed and returns its value, or null where the answer has none.
  // The failure message shows the line and the whole answer.
  json Value(const std::string& line) {
    json answer = driver->Execute(line);
    EXPECT_EQ(answer["ok"], true) << line << " -> " << answer.dump();
    return answer.value("value", json());
  }
  // The counterpart for commands that must be refused. Called without using the result, it still
  // checks the refusal and leaves the wording open.
  std::string Error(const std::string& line) {
    json answer = driver->Execute(line);
    EXPECT_EQ(answer["ok"], false) << line << " -> " << answer.dump();
    return answer.value("error", std::string());
  }

  // Set while the fixture is constructed, which is before SetUp starts the program, so it holds
  // the root from before the run.
  std::string previousRoot = qf::Assets::Root();
  qf::test::TempDir data;
  std::unique_ptr<qf::Program> program;
  std::unique_ptr<qf::Driver> driver;
  UiProbe* probe = nullptr;
  UiKeySampler* sampler = nullptr;
};

TEST_F(UiDriverTest, PointerCommandsClickPressAndReleaseThroughTheRules) {
  EXPECT_EQ(Value("click Hud/Play"), "Hud/Play") << "its caption bubbles the click up";
  // The answer is the path of whoever got the click, not of the object named: Sheet lies over
  // Covered, and having no widget it records nothing.
  EXPECT_EQ(Value("click Hud/Covered"), "Hud/Sheet");
  EXPECT_EQ(probe->words, (Words{"Play"}));
  EXPECT_NE(Error("click Hud/Hidden").find("nothing takes touches"), std::string::npos);
  EXPECT_NE(Error("click Probe").find("not on a canvas"), std::string::npos);
  // Both lines check that a bad path and a missing one are refused, without tying the test to the
  // message.
  Error("click Hud/Nowhere");
  Error("click");

  EXPECT_EQ(Value("press Hud/Block"), "Hud/Block");
  EXPECT_EQ(probe->words.back(), "down");
  // The path given only says where the pointer is let go. That spot is over Play, yet Block
  // answers, and no click on Play is recorded.
  EXPECT_EQ(Value("release Hud/Play"), "Hud/Block") << "the pressed button gets the release";
  EXPECT_EQ(probe->words, (Words{"Play", "down", "up"}));
  EXPECT_NE(Error("release Hud/Play").find("no widget was pressed"), std::string::npos);

  // A drag presses at the centre and keeps holding, off the button, until the release.
  probe->words.clear();
  // The two numbers are an offset from the centre of the widget. Up is missing from the words
  // until the separate release command, so a script can hold a widget over several commands.
  EXPECT_EQ(Value("drag Hud/Block 400 0"), "Hud/Block");
  EXPECT_EQ(probe->words, (Words{"down"}));
  EXPECT_EQ(Value("release Hud/Block"), "Hud/Block");
  EXPECT_EQ(probe->words, (Words{"down", "up"}));
  EXPECT_NE(Error("drag Hud/Hidden 10 0").find("nothing takes touches"), std::string::npos);
  // One number is not a full offset, and the command is refused instead of taking the other as
  // zero.
  Error("drag Hud/Block 10");
}

TEST_F(UiDriverTest, KeyboardCommandsTypeIntoTheFieldAndSetKeysAndTheAxis) {
  // The rest of the line is the text, spaces included. No click comes first: with one active field
  // there is no doubt which one is meant.
  EXPECT_EQ(Value("type Bob Smithe"), "Bob Smithe") << "the only active field takes it";
  Value("key down backspace");
  // Return ends the edit, which sends the text after the backspace to the probe. The command
  // succeeds but has no value to give.
  EXPECT_TRUE(Value("key down return").is_null());
  EXPECT_EQ(probe->words, (Words{"Bob Smith"}));
  Value("key up return");

  Value("key down escape");
  Value("frames 1");
  Value("key up escape");
  // One frame ran between the two key commands, so the sample shows the press and not yet the
  // release, which arrived after it.
  EXPECT_EQ(sampler->samples.back(), (UiKeySampler::Sample{true, true, false}));
  Error("key down esc");
  Error("key sideways a");

  EXPECT_EQ(Value("axis 0.5 -1"), json::parse("[0.5,-1.0]"));
  EXPECT_EQ(qf::Input::axis(), Vec2(0.5f, -1));
  EXPECT_EQ(Value("axis"), json::parse("[0.5,-1.0]")) << "on its own it answers the axis";
  // The command refuses a value out of range, where Input::SetAxis itself would limit it, so a
  // mistake in a script comes to light.
  Error("axis 2 0");
  Error("axis 1");
}

}  // namespace
