#include "game/combo_cool_down.h"

#include "engine/core/game_object.h"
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
}
