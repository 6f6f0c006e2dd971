/*
 * Works out a widget's size and place from its parent's rectangle. rect() only computes sizes from
 * the canvas down, while Fit also writes the transform and remembers what it wrote, which its next
 * call compares to see which side changed.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"

namespace qf::ui {

Rect RectTransform::rect() const {
  // A size depends only on the sizes up the chain, so this needs no layout pass.
  std::vector<const GameObject*> chain;
  const GameObject* root = gameObject();
  for (; root->parent(); root = root->parent()) chain.push_back(root);
  const Canvas* canvas = root->GetComponent<Canvas>();
  if (!canvas || !canvas->enabled()) return {};
  Vec2 size = canvas->screenSize() / canvas->scaleFactor();
  Rect r{-size * 0.5f, size * 0.5f};
  // Goes from the canvas's child down to this object; one without a RectTransform passes its
  // parent's size on.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto* rt = (*it)->GetComponent<RectTransform>()) {
      Vec2 s = rt->SizeIn(r.size());
      r = {-rt->pivot * s, (Vec2(1.0f) - rt->pivot) * s};
    }
  return r;
}

Rect RectTransform::Fit(const Rect& parent) {
  Vec2 size = SizeIn(parent.size());
  // The pivot blends stretched anchors: with a parent from -400 to 400, anchors 0 and 1 and pivot
  // 0.25, the point is -400 + 800 * 0.25 = -200.
  Vec2 anchorPoint = parent.min + parent.size() * glm::mix(anchorMin, anchorMax, pivot);
  Transform& t = gameObject()->transform;
  Vec3 local = t.localPosition();
  Vec2 at(local);
  // A transform moved since the last layout keeps its place, unless anchoredPosition was set too.
  if (placed_ && anchoredPosition == placedAnchored_ && at != placedLocal_) anchoredPosition = at - anchorPoint;
  else at = anchorPoint + anchoredPosition;
  local.x = at.x;
  local.y = at.y;
  t.setLocalPosition(local);
  // Until this is set, anchoredPosition wins over whatever place the transform held.
  placed_ = true;
  placedAnchored_ = anchoredPosition;
  placedLocal_ = at;
  return {-pivot * size, (Vec2(1.0f) - pivot) * size};
}

QF_REGISTER_TYPE(RectTransform) {
  type.field("anchorMin", &RectTransform::anchorMin);
  type.field("anchorMax", &RectTransform::anchorMax);
  type.field("pivot", &RectTransform::pivot);
  type.field("sizeDelta", &RectTransform::sizeDelta);
  type.field("anchoredPosition", &RectTransform::anchoredPosition);
}

}  // namespace qf::ui
