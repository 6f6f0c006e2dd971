/*
 * Turns the screen's pixel size, or the reference resolution while either dimension is not
 * positive, into one scale factor, which Fit writes to the canvas's object along with the screen
 * centre. Nothing is cached, so a new screen size or setting reaches the object only when Fit runs
 * again.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace qf::ui {
namespace {
Vec2 screenPixels{0.0f};
}

void SetScreenSize(Vec2 pixels) { screenPixels = pixels; }
Vec2 ScreenSize() { return screenPixels; }

Vec2 Canvas::screenSize() const {
  return screenPixels.x > 0 && screenPixels.y > 0 ? screenPixels : referenceResolution;
}

float Canvas::scaleFactor() const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Blending in log space makes a 2x wider and 2x shorter screen, matched half and half, scale 1.
  Vec2 screen = screenSize();
  // The smaller ratio wins, so neither side of the reference overflows the screen.
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  float byWidth = std::log2(screen.x / referenceResolution.x);
  float byHeight = std::log2(screen.y / referenceResolution.y);
  // With 800x600 on a 1600x600 screen and a match of 0.5, the logs 1 and 0 blend to 0.5, a scale
  // of about 1.41.
  return std::exp2(std::lerp(byWidth, byHeight, std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
}

Rect Canvas::Fit() {
  Vec2 screen = screenSize();
  float scale = scaleFactor();
  // In canvas units, unlike the positions below: 1600x1200 pixels at scale 2 give a size of
  // 800x600 centred at (800, 600).
  Vec2 size = screen / scale;
  Transform& t = gameObject()->transform;
  t.setLocalPosition(Vec3(screen * 0.5f, t.localPosition().z));
  t.setLocalScale(Vec3(scale));
  if (auto* rt = GetComponent<RectTransform>()) {
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    rt->pivot = Vec2(0.5f);
    rt->sizeDelta = size;
    rt->anchoredPosition = screen * 0.5f;
  }
  return {-size * 0.5f, size * 0.5f};
}

QF_REGISTER_TYPE(Canvas) {
  RegisterEnum<Canvas::ScreenMatchMode>(
      {{"MatchWidthOrHeight", Canvas::ScreenMatchMode::MatchWidthOrHeight}, {"Expand", Canvas::ScreenMatchMode::Expand}});
  type.field("referenceResolution", &Canvas::referenceResolution);
  type.field("screenMatchMode", &Canvas::screenMatchMode);
  type.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  type.field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace qf::ui
