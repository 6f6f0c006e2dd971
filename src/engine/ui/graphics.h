#pragma once
// What a canvas draws: text labels, images and raw images. Each fills its object's rectangle
// and, while `raycastTarget` is on, takes touches there (see pointer.h).
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf::ui {

class Graphic : public Component {
 public:
  ~Graphic() override;
  Vec4 color{1.0f};           // RGBA, 0 to 1; an image's tint, a label's text colour
  bool raycastTarget = true;  // takes touches; off lets them through to what lies below
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// What a text does with more than its box holds: wrap words onto more lines, or stay on one line
// cut with "…" at the box's width (a name in a field of fixed size).
enum class TextOverflow { Wrap, Ellipsis };

class Text : public Graphic {
 public:
  Text() { color = Vec4(0.196f, 0.196f, 0.196f, 1.0f); }  // dark grey, readable on the default white
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  TextOverflow overflow = TextOverflow::Wrap;
};

// A sprite tinted by `color`, or, with no sprite, a plain rectangle of that colour. A fill amount
// below 1 shows only that part of it, cut by the fill method (cool-downs, progress bars).
class Image : public Graphic {
 public:
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  std::string sprite;      // a picture under assets/textures, by name; empty for a plain colour
  float fillAmount = 1;    // 0 to 1; drawn clamped
  FillMethod fillMethod = FillMethod::Radial360;
};

// A whole texture (a downloaded picture, a video frame) tinted by `color`.
class RawImage : public Graphic {
 public:
  std::string texture;  // by name
};

}  // namespace qf::ui
