/*
 * Locks a button's image against touches on a click and frees it through a delayed call by name.
 * coolingDown() asks for that same string, so its spelling must stay alike in all places.
 */
#include "game/combo_cool_down.h"

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/reflect/registry.h"
#include "engine/ui/graphics.h"

void ComboCoolDown::ComboClick() {
  SetTouchable(false);
  Invoke("DisbaleFillImage", kCoolDown);
}

void ComboCoolDown::DisbaleFillImage() {
  SetTouchable(true);
  if (!gameObject()->children().empty()) gameObject()->children().front()->SetActive(false);
}

void ComboCoolDown::SetTouchable(bool touchable) {
  if (auto* image = GetComponent<qf::ui::Image>()) image->raycastTarget = touchable;
}

QF_REGISTER_TYPE(ComboCoolDown) {
  type.op("ComboClick", &ComboCoolDown::ComboClick);
  type.op("DisbaleFillImage", &ComboCoolDown::DisbaleFillImage);
  type.need("", qf::needs::Beside<qf::ui::Image>("the button's touches it locks"));
  // An empty result means the need is met. The first child is tested because DisbaleFillImage
  // hides it by position.
  type.need("", [](const ComboCoolDown& c) -> qf::Unmet {
    const auto& children = c.gameObject()->children();
    if (!children.empty() && children.front()->GetComponent<qf::ui::Image>()) return {};
    return "needs the fill image it hides as its first child";
  });
}
