#pragma once
// A portrait of the Figure on its object, for a screen that shows a fighter without an arena
// (the garage): the window's 3D pass draws that figure alone, standing idle, turned `turn`
// degrees from facing the viewer, with its shadow, lit by the arena's sun, on a clear background,
// into the picture `texture` of ui::Textures (`texels` in size), once each time the portrait goes
// live; a RawImage naming `texture` shows it. The figure itself never appears in an arena.
// Headless nothing draws it and the picture stays missing, as every picture there does.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qf::render {

class Figure;

class FigurePortrait : public Component {
 public:
  std::string texture;
  Vec2 texels{456, 520};
  float turn = 0;

  // The figure this portrait shows, none when there is no Figure beside it.
  const Figure* figure() const;
  bool drawn() const { return drawn_; }
  void MarkDrawn() { drawn_ = true; }

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<FigurePortrait*>& live();
  // Whether `figure` sits for a live portrait.
  static bool Sits(const Figure& figure);

 private:
  bool drawn_ = false;
};

}  // namespace qf::render
