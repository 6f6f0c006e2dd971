#pragma once
// Where a widget sits inside its parent's rectangle, in Unity's terms: anchors (a corner or
// an edge of the parent, as fractions of it), the pivot (the point of the widget that the
// anchors place, as fractions of its own size), the size beyond what the anchors span, and the
// pivot's offset from the anchors.
//
// The object's Transform holds the widget's place: layout writes anchors + anchoredPosition into
// the transform's local position, and when something else moved the transform (a tween), layout keeps
// that place and writes it back into anchoredPosition. Rotation and scale come from the
// Transform too.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf::ui {

// An axis-aligned rectangle; in screen space x runs right and y up from the bottom-left corner.
struct Rect {
  Vec2 min{0.0f}, max{0.0f};

  Vec2 size() const { return max - min; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 sizeDelta{100.0f};
  Vec2 anchoredPosition{0.0f};

  // The widget's rectangle in its own space, the pivot at the origin (Unity's `rect`), for the
  // current screen; a zero rectangle when the object is not on a canvas.
  Rect rect() const;

  // Layout: sizes this widget inside `parent` (the parent's rectangle in the parent's space)
  // and places the object's transform. Returns the widget's own rectangle.
  Rect Fit(const Rect& parent);
  // The size this widget takes inside a parent of `parentSize`.
  Vec2 SizeIn(Vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }

 private:
  // What layout last wrote, to tell which side changed since: anchoredPosition (a file, the
  // driver, game code) or the transform (a tween).
  bool placed_ = false;
  Vec2 placedAnchored_{0.0f};
  Vec2 placedLocal_{0.0f};
};

}  // namespace qf::ui
