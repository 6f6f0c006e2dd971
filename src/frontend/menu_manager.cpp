/*
 * Each button handler moves the player by showing the next panel and hiding the one just left.
 * Play leads from the main menu to the garage and schedules Ad for a moment later; the two Back
 * handlers lead from level selection to the garage and from there to the main menu. Choosing a
 * level only raises the loading object, whose activation starts the scene load. Start must run
 * before other code can reach the manager through `instance`.
 */
#include "frontend/menu_manager.h"

#include "adconfig/ad_constants.h"
#include "ads/ad_controller.h"
#include "engine/core/needs.h"
#include "engine/core/game_object.h"
#include "engine/core/ref_traits.h"
#include "engine/platform/application.h"
#include "engine/reflect/registry.h"
#include "frontend/menu_calls.h"
#include "state/constants.h"

void MenuManager::Start() {
  instance = this;
  // Only the value 1 asks for the banner; any other value ends Start here.
  if (AdConstants::shouldBannerShowInMatch != 1) return;
  // The lookup may give null, and then no banner is requested.
  if (AdController* dispatcher = AdController::OnTaggedObject()) dispatcher->ShowBannerAd(1);
}

// The back key's quit, asked first: Escape on the main menu opens the question, whose YES comes here.
void MenuManager::QuitGame() { qf::Application::Quit(); }

void MenuManager::MainMenuPlayButtonPressed() {
  MenuCalls::PlayButtonSound();
  qf::SetShown(VehicleSelectionPanel, true);
  qf::SetShown(MainMenuPanel, false);
  // The delayed method is given by name as text, so renaming Ad means changing this string as
  // well.
  Invoke("Ad", kMainMenuAdDelay);
}

// Before the first level click of the run, that click asks for its own ad instead.
void MenuManager::Ad() {
  // The flag is read when the 0.7 seconds are over, not when the button is pressed.
  // LevelSelectionUIController lowers it at the first level click.
  if (Constants::onBecomeActiveChecker) return;
  AdController::RequestPlacement(AdConstants::States::OnMainMenu, AdController::Asking::TaggedDispatcher,
                                 AdController::WithoutDispatcher::NotePlacement);
}

// Unlike the Back handler of the level selection, this one asks for no click sound.
void MenuManager::VehicleSelectionBackButtonPressed() {
  qf::SetShown(MainMenuPanel, true);
  qf::SetShown(VehicleSelectionPanel, false);
}

void MenuManager::LevelSelectionBackButtonPressed() {
  MenuCalls::PlayButtonSound();
  // The way back leads to the garage even when the levels were reached by the main menu's direct
  // route.
  qf::SetShown(VehicleSelectionPanel, true);
  qf::SetShown(LevelSelectionPanel, false);
}

// The level selection stays active beneath the loading screen.
void MenuManager::LevelSelected() {
  MenuCalls::PlayButtonSound();
  // The number of the chosen level is not handled here: LevelSelectionUIController records it in
  // Constants.
  qf::SetShown(loading, true);
}

void MenuManager::NotAvailableVideo() { qf::SetShown(rewardedVideoNotAvailablePanel, true); }

// Nothing is delayed here, whatever the name suggests: both camera objects are shown at once.
void MenuManager::wait() {
  qf::SetShown(camera3D, true);
  qf::SetShown(camera2D, true);
}

void MenuManager::CancelSetting() { MenuCalls::PlayButtonSound(); }

void MenuManager::ButtonSound() { MenuCalls::PlayButtonSound(); }

QF_REGISTER_TYPE(MenuManager) {
  type.field("MainMenuPanel", &MenuManager::MainMenuPanel);
  type.field("LevelSelectionPanel", &MenuManager::LevelSelectionPanel);
  type.field("VehicleSelectionPanel", &MenuManager::VehicleSelectionPanel);
  type.field("loading", &MenuManager::loading);
  type.field("camera3D", &MenuManager::camera3D);
  type.field("camera2D", &MenuManager::camera2D);
  type.field("rewardedVideoNotAvailablePanel", &MenuManager::rewardedVideoNotAvailablePanel);
  type.op("MainMenuPlayButtonPressed", &MenuManager::MainMenuPlayButtonPressed);
  type.op("Ad", &MenuManager::Ad);
  type.op("VehicleSelectionBackButtonPressed", &MenuManager::VehicleSelectionBackButtonPressed);
  type.op("LevelSelectionBackButtonPressed", &MenuManager::LevelSelectionBackButtonPressed);
  // The body is empty in the header, but the operation is registered so that the name can still be
  // called.
  type.op("VehicleSelectionPlayButtonPressed", &MenuManager::VehicleSelectionPlayButtonPressed);
  type.op("LevelSelected", &MenuManager::LevelSelected);
  type.op("NotAvailableVideo", &MenuManager::NotAvailableVideo);
  type.op("wait", &MenuManager::wait);
  type.op("CancelSetting", &MenuManager::CancelSetting);
  type.op("ButtonSound", &MenuManager::ButtonSound);
  type.op("QuitGame", &MenuManager::QuitGame);
  type.op("MoreGames", &MenuManager::MoreGames);
  type.op("RateUS", &MenuManager::RateUS);
  using qf::needs::Wired;
  type.need("MainMenuPanel", Wired(&MenuManager::MainMenuPanel));
  type.need("LevelSelectionPanel", Wired(&MenuManager::LevelSelectionPanel));
  type.need("VehicleSelectionPanel", Wired(&MenuManager::VehicleSelectionPanel));
  type.need("loading", Wired(&MenuManager::loading));
  type.need("camera3D", Wired(&MenuManager::camera3D));
  type.need("camera2D", Wired(&MenuManager::camera2D));
  type.need("rewardedVideoNotAvailablePanel", Wired(&MenuManager::rewardedVideoNotAvailablePanel));
}
