/*
 * Keeps a shared list of the portraits now enabled, in the order they went live, which OnEnable
 * joins, OnDisable leaves, and live() and Sits() read.
 */
#include "engine/render/figure_portrait.h"

#include <algorithm>

#include "engine/core/needs.h"
#include "engine/reflect/registry.h"
#include "engine/render/scene_shapes.h"

namespace qf::render {
namespace {

std::vector<FigurePortrait*>& Live() {
  static std::vector<FigurePortrait*> portraits;
  return portraits;
}

}  // namespace

const Figure* FigurePortrait::figure() const { return GetComponent<Figure>(); }

void FigurePortrait::OnEnable() {
  // Going live again asks for a fresh picture, even when one was drawn before the portrait was
  // disabled.
  drawn_ = false;
  Live().push_back(this);
}

void FigurePortrait::OnDisable() { std::erase(Live(), this); }

const std::vector<FigurePortrait*>& FigurePortrait::live() { return Live(); }

bool FigurePortrait::Sits(const Figure& figure) {
  // A portrait with no Figure beside it gives null here, which never equals a real figure's
  // address.
  return std::any_of(Live().begin(), Live().end(), [&](const FigurePortrait* p) { return p->figure() == &figure; });
}

QF_REGISTER_TYPE(FigurePortrait) {
  type.field("texture", &FigurePortrait::texture);
  type.field("texels", &FigurePortrait::texels);
  type.field("turn", &FigurePortrait::turn);
  type.need("", needs::Beside<Figure>("the portrait is of that figure"));
  type.need("texture", [](const FigurePortrait& p) -> Unmet {
    if (p.texture.empty()) return "names no picture to draw into";
    return {};
  });
}

}  // namespace qf::render
