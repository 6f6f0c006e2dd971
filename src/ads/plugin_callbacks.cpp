#include "ads/plugin_callbacks.h"

#include "ads/ad_controller.h"
#include "engine/core/ref_traits.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/platform/network.h"
#include "engine/prefs/prefs.h"
#include "engine/time/clock.h"
#include "game/constants.h"
#include "game/pref_keys.h"
#include "game/scene_names.h"

using qf::Log;

namespace {

// The menus and the HUD are reached by their registered names, as the scene wires them, so the
// ad framework does not depend on their code. `activeOnly` false also finds a component whose
// object is hidden: the main menu's controller sits on its panel, hidden while the player is on
// the garage or the level selection, and its pop-ups are reached all the same.
qf::Component* FindOfType(std::string_view typeName, bool activeOnly) {
  const qf::TypeInfo* type = qf::Registry::Get().Find(typeName);
  if (!type) return nullptr;
  for (auto& object : qf::World::Current().objects())
    if ((object->activeInHierarchy() || !activeOnly) && !object->destroyed())
      if (qf::Component* c = object->GetComponent(*type)) return c;
  return nullptr;
}

qf::Component* FindActive(std::string_view typeName) { return FindOfType(typeName, true); }

void Call(qf::Component* component, std::string_view op) {
  if (!component) return;
  if (const qf::OpInfo* info = component->type()->Op(op)) info->call(*component, {});
}

// Shows or hides the object held in a component's field, such as a main-menu pop-up.
void SetFieldObjectActive(qf::Component* component, std::string_view field, bool active) {
  if (!component) return;
  const qf::FieldInfo* info = component->type()->Field(field);
  if (!info || info->ops != qf::OpsOf<qf::Ref<qf::GameObject>>()) return;
  auto* ref = static_cast<qf::Ref<qf::GameObject>*>(info->address(component));
  if (*ref) (*ref)->SetActive(active);
}

}  // namespace

void PluginCallBackManager::OnEnable() {
  AdController::gaveRewardMethod.Add(this, [this] { GaveReward(); });
  AdController::noRewardedVideoMethod.Add(this, [this] { NoRewardedVideo(); });
  AdController::loadNextScene.Add(this, [this] { LoadScene(); });
}

void PluginCallBackManager::OnDisable() {
  AdController::gaveRewardMethod.Remove(this);
  AdController::noRewardedVideoMethod.Remove(this);
  AdController::loadNextScene.Remove(this);
}

void PluginCallBackManager::GaveReward() {
  using qf::Prefs;
  Log::Info("Gave Rewards");
  const std::string& kind = Constants::whichReward;
  if (kind == "FreeCoins") {
    Prefs::SetInt(PrefKeys::TotalCoins, Prefs::GetInt(PrefKeys::TotalCoins) + 50);
    qf::Component* menu = FindActive("MainMenuUIController");
    Call(menu, "Reset");
    SetFieldObjectActive(menu, "congratsPopup", true);
  } else if (kind == "RefillHealth") {
    Call(FindActive("PlayerHealthHud"), "RefillHealth");
    qf::Time::setTimeScale(1);
  } else if (kind == "UnlockNextLevel") {
    Prefs::SetInt(PrefKeys::LevelManager, Prefs::GetInt(PrefKeys::LevelManager) + 1);
    Call(FindActive("LevelSelectionUIController"), "UnlockedLevels");
    SetFieldObjectActive(FindOfType("MainMenuUIController", false), "unlockNextLevelPanel", false);
  }
  if (AdConstants::sawRewardedAd) AdConstants::sawRewardedAd = false;
}

void PluginCallBackManager::NoRewardedVideo() {
  Log::Info("No Rewards");
  const std::string& scene = qf::ActiveSceneName();
  if (scene == SceneNames::kMainMenu) Call(FindActive("MenuManager"), "NotAvailableVideo");
  else if (scene == SceneNames::kGameplay) Call(FindActive("GamePlayUIController"), "NotAvailableVideo");
}

void PluginCallBackManager::LoadScene() {
  Log::Info("Scene Loading");
  qf::LoadSceneAsync(SceneNames::kMainMenu);
}

void PluginCallBackTest::OnEnable() {
  if (reward) reward->text = jsonStatus;
  AdController::gaveRewardMethod.Add(this, [this] { GaveReward(); });
  AdController::noRewardedVideoMethod.Add(this, [this] { NoRewardedVideo(); });
}

void PluginCallBackTest::OnDisable() {
  AdController::gaveRewardMethod.Remove(this);
  AdController::noRewardedVideoMethod.Remove(this);
}

void PluginCallBackTest::GaveReward() {
  Log::Info("Gave Rewards");
  val += 20;
  if (reward) reward->text = "reward: " + std::to_string(val);
  if (AdConstants::sawRewardedAd) AdConstants::sawRewardedAd = false;
}

void PluginCallBackTest::NoRewardedVideo() {
  Log::Info("No Rewards");
  if (!qf::GameObject::FindWithTag("NoAdsAlert")) qf::Resources::Instantiate(noVideoDialog);
}

void AdsCallingManager::OnEnable() {
  if (showBanner) {
    if (AdController::instance) AdController::instance->ShowBannerAd(1);
  } else if (AdController::instance) {
    AdController::instance->HideBannerAd(1);
  }
  if (showAd) CallAd();
}

void AdsCallingManager::CallAd() {
  AdConstants::currentState = currentState;
  if (!AdController::instance) return;
  if (currentState == AdConstants::States::OnBecomeActive) {
    if (AdConstants::isfirstTime) AdConstants::isfirstTime = false;
    else AdConstants::currentState = AdConstants::States::OnMainMenu;
  }
  AdController::instance->ChangeState();
}

void CustomBannerScript::OnEnable() {
  if (qf::GameObject* ui = qf::GameObject::FindWithTag("UI")) {
    UI = ui;
    if (auto* controller = ui->GetComponent<AdController>()) controller->showNativeBannerAd();
  }
}

void CustomBannerScript::OnDisable() {
  if (!UI || !UI->activeInHierarchy()) return;
  if (AdController* controller = AdController::OnTaggedObject()) controller->hideNativeBannerAd();
}

void NoVideoAlertDialogManager::okButtonClicked() { qf::Destroy(gameObject()->root()); }

void IOSRateMenuSupportManager::Start() { qf::Time::setTimeScale(0); }

void IOSRateMenuSupportManager::okButtonCLicked() {
  qf::Time::setTimeScale(1);
  qf::Destroy(gameObject());
}

void CheckIfInternet::OnEnable() {
  if (!qf::Network::reachable()) gameObject()->SetActive(false);
}

void SceneLoadingScript::OnEnable() { Invoke("LoadScene", 3); }

void SceneLoadingScript::LoadScene() { qf::LoadSceneAsync(SceneNames::kMainMenu); }

QF_REGISTER_TYPE(PluginCallBackManager) {
  type.field("val", &PluginCallBackManager::val);
  type.op("GaveReward", &PluginCallBackManager::GaveReward);
  type.op("NoRewardedVideo", &PluginCallBackManager::NoRewardedVideo);
  type.op("LoadScene", &PluginCallBackManager::LoadScene);
}

QF_REGISTER_TYPE(PluginCallBackTest) {
  type.field("noVideoDialog", &PluginCallBackTest::noVideoDialog);
  type.field("reward", &PluginCallBackTest::reward);
  type.field("val", &PluginCallBackTest::val);
  type.staticField("jsonStatus", &PluginCallBackTest::jsonStatus);
  type.op("GaveReward", &PluginCallBackTest::GaveReward);
  type.op("NoRewardedVideo", &PluginCallBackTest::NoRewardedVideo);
}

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
