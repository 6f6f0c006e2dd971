/*
 * The main menu's controller shows what the preference store holds and writes the player's input
 * back to it. Start publishes the controller in `instance`, stores defaults for missing keys,
 * fills the labels and sets time running. From then on Update follows the state of saving, and the
 * other methods answer the buttons. Those either switch panels, open a store page or pass a reward
 * request to AdController, with the reward kind left in Constants.
 */
#include "frontend/main_menu_ui_controller.h"

#include "analytics/analytics_manager.h"
#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/core/needs.h"
#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/platform/application.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "frontend/menu_calls.h"
#include "state/constants.h"
#include "state/pref_keys.h"

using qf::Prefs;

void MainMenuUIController::Start() {
  instance = this;
  // Each default is written only where its key is missing, so later starts keep the player's own
  // values.
  if (!Prefs::HasKey(PrefKeys::SoundManager)) Prefs::SetString(PrefKeys::SoundManager, PrefKeys::kFirstSoundManager);
  if (Prefs::HasKey(PrefKeys::PlayerName)) {
    if (playerName) playerName->text = Prefs::GetString(PrefKeys::PlayerName);
  } else {
    // Here the default name is only stored; the label keeps its present text until a later Start
    // or EnterName sets it.
    Prefs::SetString(PrefKeys::PlayerName, PrefKeys::kFirstPlayerName);
  }
  if (!Prefs::HasKey(PrefKeys::TotalCoins)) Prefs::SetInt(PrefKeys::TotalCoins, PrefKeys::kFirstTotalCoins);
  // Comes after the coin default is stored, because Reset reads that key for the label.
  Reset();
  // A level left from its pause menu may have stopped time.
  qf::Time::setTimeScale(1);
}

// Saving can fail or recover while the menu is open (a disk fills up, a folder is made writable).
void MainMenuUIController::Update() {
  // An empty text from SaveProblem means that saving works.
  bool failing = !Prefs::SaveProblem().empty();
  // The present state is compared first, so SetActive is called when the notice has to change and
  // not on every frame.
  if (saveNotice && saveNotice->activeSelf() != failing) saveNotice->SetActive(failing);
}

// Despite its name it clears nothing: it reads the stored coins into the label again, so it can
// follow any change to them.
void MainMenuUIController::Reset() {
  if (totalCoins) totalCoins->text = std::to_string(Prefs::GetInt(PrefKeys::TotalCoins));
}

// The name is taken exactly as typed, the empty name included.
void MainMenuUIController::EnterName() {
  if (!mainInputField) return;
  // The same text goes to the label and the store, so the two agree after each entry.
  const std::string name = mainInputField->text;
  if (playerName) playerName->text = name;
  Prefs::SetString(PrefKeys::PlayerName, name);
}

// A direct route to the levels that skips the garage.
void MainMenuUIController::PlayButtonPressed() {
  // Both panels are switched in one call. MenuManager's own play button opens the garage instead
  // and also schedules the main-menu ad.
  qf::SetShown(LevelSelectionPanel, true);
  qf::SetShown(MainMenuPanel, false);
}

void MainMenuUIController::Setting() { MenuCalls::PlayButtonSound(); }

void MainMenuUIController::MoreGames() {
  MenuCalls::PlayButtonSound();
  qf::Application::OpenURL(DeveloperPageUrl());
  AnalyticsManager::Instance()->moregames();
}

// Plays the click and reports to analytics; the store page is opened by RateUsNow.
void MainMenuUIController::RateUS() {
  MenuCalls::PlayButtonSound();
  AnalyticsManager::Instance()->rateus();
}

void MainMenuUIController::RateUsNow() {
  MenuCalls::PlayButtonSound();
  qf::Application::OpenURL(AppDetailsUrl());
}

void MainMenuUIController::RateUSNotNow() { MenuCalls::PlayButtonSound(); }

// The kind comes from the button's wiring and is passed on unchanged.
void MainMenuUIController::ShowRewrdedVideo(const std::string& rewardSelection) {
  // Must be set before the request, since the placement call itself does not carry the reward
  // kind.
  Constants::whichReward = rewardSelection;
  AdController::RequestPlacement(AdConstants::States::OnRewarded, AdController::Asking::TaggedDispatcher,
                                 AdController::WithoutDispatcher::NotePlacement);
}

std::string MainMenuUIController::DeveloperPageUrl() const {
  // The account is encoded because its name may hold spaces, which a URL cannot carry; the host is
  // inserted as it stands.
  return "https://" + storeHost + "/store/apps/developer?id=" + StoreLinks::UrlEncode(developerAccount) + "&hl=en";
}

std::string MainMenuUIController::AppDetailsUrl() const {
  // The page is found by the running app's own identifier, so no separate setting has to be kept
  // in step.
  return StoreLinks::AppDetails(storeHost, qf::Application::identifier());
}

QF_REGISTER_TYPE(MainMenuUIController) {
  type.field("MainMenuPanel", &MainMenuUIController::MainMenuPanel);
  type.field("unlockNextLevelPanel", &MainMenuUIController::unlockNextLevelPanel);
  type.field("congratsPopup", &MainMenuUIController::congratsPopup);
  type.field("LevelSelectionPanel", &MainMenuUIController::LevelSelectionPanel);
  type.field("totalCoins", &MainMenuUIController::totalCoins);
  type.field("playerName", &MainMenuUIController::playerName);
  type.field("saveNotice", &MainMenuUIController::saveNotice);
  type.field("mainInputField", &MainMenuUIController::mainInputField);
  type.field("storeHost", &MainMenuUIController::storeHost);
  type.field("developerAccount", &MainMenuUIController::developerAccount);
  type.op("Reset", &MainMenuUIController::Reset);
  type.op("EnterName", &MainMenuUIController::EnterName);
  type.op("PlayButtonPressed", &MainMenuUIController::PlayButtonPressed);
  type.op("Setting", &MainMenuUIController::Setting);
  type.op("MoreGames", &MainMenuUIController::MoreGames);
  type.op("RateUS", &MainMenuUIController::RateUS);
  type.op("RateUsNow", &MainMenuUIController::RateUsNow);
  type.op("RateUSNotNow", &MainMenuUIController::RateUSNotNow);
  type.op("ShowRewrdedVideo", &MainMenuUIController::ShowRewrdedVideo);
  using M = MainMenuUIController;
  using qf::needs::Wired;
  // `storeHost` and `developerAccount` have no entry here: they start with defaults in the class.
  type.need("MainMenuPanel", Wired(&M::MainMenuPanel));
  type.need("unlockNextLevelPanel", Wired(&M::unlockNextLevelPanel));
  type.need("congratsPopup", Wired(&M::congratsPopup));
  type.need("LevelSelectionPanel", Wired(&M::LevelSelectionPanel));
  type.need("totalCoins", Wired(&M::totalCoins));
  type.need("playerName", Wired(&M::playerName));
  type.need("mainInputField", Wired(&M::mainInputField));
  type.need("saveNotice", Wired(&M::saveNotice));
}
