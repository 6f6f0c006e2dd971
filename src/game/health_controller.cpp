/*
 * A coroutine begun at start refreshes the bar, sleeps and repeats. Each refresh looks the
 * character up again through the parent chain, so no pointer to it is kept between refreshes.
 */
#include "game/health_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "game/gameplay_manager.h"
#include "packages/thirdperson/character_health.h"

void HealthController::Start() { StartCoroutine(HealthChecker()); }

qf::Routine HealthController::HealthChecker() {
  for (;;) {
    Refresh();
    co_await qf::WaitForSeconds{kRefreshSeconds};
  }
}

void HealthController::Refresh() {
  if (GamePlayManager::instance && GamePlayManager::instance->mainCamera)
    transform().LookAt(GamePlayManager::instance->mainCamera->transform().position());
  if (!healthSlider) return;
  if (CharacterHealth* character = Character()) {
    // A maximum of 0 would divide by zero, so 100 stands in: 30 health then fills 0.3. The clamp
    // holds the fill within the bar for health below 0 or above the maximum.
    float full = character->maxHealth > 0 ? character->maxHealth : kFullHealth;
    healthSlider->fillAmount = std::clamp(character->currentHealth / full, 0.0f, 1.0f);
  }
}

CharacterHealth* HealthController::Character() const {
  // The search begins at the parent, so the nearest ancestor with a CharacterHealth wins.
  for (qf::GameObject* object = gameObject()->parent(); object; object = object->parent())
    if (auto* health = object->GetComponent<CharacterHealth>()) return health;
  return nullptr;
}

QF_REGISTER_TYPE(HealthController) {
  type.field("healthSlider", &HealthController::healthSlider);
  type.need("healthSlider", qf::needs::Wired(&HealthController::healthSlider));
}
