/*
 * Freezes the game while the player rates it. A star click stores the rating in index, redraws the
 * stars and enables the rate button; the button's handler then reads index to choose between
 * opening the store page and only closing. Both ways out end in laterBtnClicked, which sets time
 * running again and destroys the dialog.
 */
#include "ads/rate_dialog.h"

#include "adconfig/ad_constants.h"
#include "adconfig/ad_vocabulary.h"
#include "analytics/analytics_manager.h"
#include "engine/core/needs.h"
#include "engine/core/ref_traits.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/time/clock.h"
#include "engine/ui/textures.h"

void NativeAndroidRateDialogListener::Start() {
  qf::Time::setTimeScale(0);
  AnalyticsManager::Instance()->miniEvents("Rate", "Shown");
  // The disabled button also marks that no star has been picked: starsClicked ignores clicks once
  // it is interactable.
  if (rateButton) rateButton->interactable = false;
  if (title) title->text = "Enjoying " + qf::Application::productName();
}

void NativeAndroidRateDialogListener::starsClicked(qf::GameObject* star) {
  if (!star || !rateButton || rateButton->interactable) return;  // the first star click decides
  auto number = AdVocabulary::ParseStrictInt(star->name);
  // Returning here leaves the button disabled, so a later click on another star can still decide.
  if (!number) {
    qf::Log::Warning("rate dialog: the star '" + star->name + "' is not named by its number");
    return;
  }
  index = *number;
  // A star named 4 gives index 4: positions 0 to 3 get activeStar, position 4 gets passiveStar.
  for (size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->sprite = int(i) < index ? activeStar : passiveStar;
  rateButton->interactable = true;
  qf::Log::Info("here");
  if (index >= 3) {
    if (description) description->text = "RATE GAME IN PLAY STORE";
    if (finalPanel) finalPanel->SetActive(true);
  }
}

void NativeAndroidRateDialogListener::rateInStoreClicked() {
  // The same threshold as index >= 3 in starsClicked, so change both together. Ratings of 1 and 2
  // only close the dialog.
  if (index > 2) {
    qf::Application::OpenURL(StoreLinks::AppDetails(storeHost, AdConstants::packageName));
    AnalyticsManager::Instance()->miniEvents("Rate", "Visited Store");
    AdConstants::userHasRatedApp();
  }
  laterBtnClicked();
}

void NativeAndroidRateDialogListener::laterBtnClicked() {
  // Start keeps no earlier scale, so time runs at 1 afterwards whatever it was before.
  qf::Time::setTimeScale(1);
  qf::Destroy(gameObject());
}

QF_REGISTER_TYPE(NativeAndroidRateDialogListener) {
  type.field("gameIcon", &NativeAndroidRateDialogListener::gameIcon);
  type.field("passiveStar", &NativeAndroidRateDialogListener::passiveStar);
  type.field("activeStar", &NativeAndroidRateDialogListener::activeStar);
  type.field("description", &NativeAndroidRateDialogListener::description);
  type.field("title", &NativeAndroidRateDialogListener::title);
  type.field("stars", &NativeAndroidRateDialogListener::stars);
  type.field("finalPanel", &NativeAndroidRateDialogListener::finalPanel);
  type.field("rateButton", &NativeAndroidRateDialogListener::rateButton);
  type.field("index", &NativeAndroidRateDialogListener::index);
  type.field("storeHost", &NativeAndroidRateDialogListener::storeHost);
  type.op("starsClicked", &NativeAndroidRateDialogListener::starsClicked);
  type.op("rateInStoreClicked", &NativeAndroidRateDialogListener::rateInStoreClicked);
  type.op("laterBtnClicked", &NativeAndroidRateDialogListener::laterBtnClicked);
  using R = NativeAndroidRateDialogListener;
  // starsClicked lights stars by position, so this order matters.
  type.need("stars", qf::needs::Positions(&R::stars, {"star 1", "star 2", "star 3", "star 4", "star 5"}));
  type.need("activeStar", qf::needs::Sprite(&R::activeStar));
  type.need("passiveStar", qf::needs::Sprite(&R::passiveStar));
  type.need("rateButton", qf::needs::Wired(&R::rateButton));
  type.need("finalPanel", qf::needs::Wired(&R::finalPanel));
  type.need("title", qf::needs::Wired(&R::title));
  type.need("description", qf::needs::Wired(&R::description));
}
