#pragma once
// A canvas: the root of a screen of widgets, on a root object. Widgets are laid out in the
// canvas's reference resolution and scaled to the screen, matching its width, its height or a
// blend of the two (Unity's "scale with screen size"), or expanding so the whole reference
// resolution fits on any screen shape (the widgets anchored to the centre stay on screen from
// portrait to ultra-wide, those anchored to an edge follow that edge). The canvas drives its own object: the
// transform sits at the screen centre with the scale factor, and a RectTransform on it, if any,
// spans the screen (anchoredPosition = the screen centre, sizeDelta = the screen in canvas units).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace qf::ui {

// The screen in pixels, set by the window. Zero (headless, before a window) lets every canvas
// take its reference resolution as the screen, so positions are design positions.
void SetScreenSize(Vec2 pixels);
Vec2 ScreenSize();

class Canvas : public Component {
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
  Vec2 referenceResolution{800.0f, 600.0f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 scales by the width, 1 by the height, between blends them
  // Canvases draw in this order, lowest first; equal ones in world order. A persistent overlay
  // (a house ad) stays above the screens of every scene loaded after it.
  int sortingOrder = 0;

  Vec2 screenSize() const;   // the screen this canvas lays out on
  float scaleFactor() const; // screen pixels per canvas unit
  // The canvas's own rectangle in canvas units, centred on its origin; drives its object.
  Rect Fit();
};

}  // namespace qf::ui
