/*
 * Small scene components turn engine callbacks and button operations into ad requests, dialog
 * closings, a pause and a scene change. AdsCallingManager carries the main flow: enabling it sets
 * the banner first, then hands a placement to AdController. The components hold no references to
 * one another; what they share is global, namely the dispatcher, the AdConstants flags and the
 * time scale.
 */
#include "ads/plugin_callbacks.h"

#include "ads/ad_controller.h"
#include "engine/core/ref_traits.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/platform/network.h"
#include "engine/time/clock.h"
#include "state/scene_names.h"

using qf::Log;

void AdsCallingManager::OnEnable() {
  if (showBanner) {
    if (AdController::instance) AdController::instance->ShowBannerAd(1);
  } else if (AdController::instance) {
    AdController::instance->HideBannerAd(1);
  }
  if (showAd) CallAd();
}

// With a dispatcher, a return to the app counts as such only the first time; later ones ask
// for the main menu's placement.
void AdsCallingManager::CallAd() {
  // Works on a copy, so currentState keeps its configured value for the next call.
  AdConstants::States placement = currentState;
  if (AdController::instance && placement == AdConstants::States::OnBecomeActive) {
    // The flag is global to all calling points: with OnBecomeActive set, the first call clears it
    // and requests OnBecomeActive, the second requests OnMainMenu.
    if (AdConstants::isfirstTime) AdConstants::isfirstTime = false;
    else placement = AdConstants::States::OnMainMenu;
  }
  AdController::RequestPlacement(placement, AdController::Asking::FirstDispatcher,
                                 AdController::WithoutDispatcher::NotePlacement);
}

void CustomBannerScript::OnEnable() {
  if (qf::GameObject* ui = qf::GameObject::FindWithTag("UI")) {
    UI = ui;
    if (auto* controller = ui->GetComponent<AdController>()) controller->showNativeBannerAd();
  }
}

void CustomBannerScript::OnDisable() {
  // UI is still unset if no tagged object was found on enabling.
  if (!UI || !UI->activeInHierarchy()) return;
  if (AdController* controller = AdController::OnTaggedObject()) controller->hideNativeBannerAd();
}

void NoVideoAlertDialogManager::okButtonClicked() { qf::Destroy(gameObject()->root()); }

// The scale stays 0 until okButtonCLicked sets it to 1, whatever it was before.
void IOSRateMenuSupportManager::Start() { qf::Time::setTimeScale(0); }

void IOSRateMenuSupportManager::okButtonCLicked() {
  qf::Time::setTimeScale(1);
  qf::Destroy(gameObject());
}

void CheckIfInternet::OnEnable() {
  // Nothing here polls: once hidden, the object must be activated again to repeat the check.
  if (!qf::Network::reachable()) gameObject()->SetActive(false);
}

void SceneLoadingScript::OnEnable() { Invoke("LoadScene", 3); }

void SceneLoadingScript::LoadScene() { qf::LoadSceneAsync(SceneNames::kMainMenu); }

QF_REGISTER_TYPE(AdsCallingManager) {
  type.field("showBanner", &AdsCallingManager::showBanner);
  type.field("showAd", &AdsCallingManager::showAd);
  type.field("currentState", &AdsCallingManager::currentState);
  type.op("CallAd", &AdsCallingManager::CallAd);
}

QF_REGISTER_TYPE(CustomBannerScript) { type.field("UI", &CustomBannerScript::UI); }

QF_REGISTER_TYPE(NoVideoAlertDialogManager) {
  type.field("description", &NoVideoAlertDialogManager::description);
  type.staticField("descriptionText", &NoVideoAlertDialogManager::descriptionText);
  type.op("okButtonClicked", &NoVideoAlertDialogManager::okButtonClicked);
}

QF_REGISTER_TYPE(IOSRateMenuSupportManager) { type.op("okButtonCLicked", &IOSRateMenuSupportManager::okButtonCLicked); }

QF_REGISTER_TYPE(CheckIfInternet) {}

QF_REGISTER_TYPE(SceneLoadingScript) { type.op("LoadScene", &SceneLoadingScript::LoadScene); }
