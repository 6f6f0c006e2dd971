/*
 * Seeds absent preference keys when the component starts, puts the shared statics back to launch
 * values on request, and exposes the seeding and the statics to reflection by name.
 */
#include "state/constants.h"

#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"
#include "state/pref_keys.h"

using qf::Prefs;

void Constants::Start() {
  stopAttack = false;
  SetPrefs();
}

void Constants::SetPrefs() {
  // HasKey guards each write, so running this again is harmless to stored values: a LevelManager
  // of 4 stays 4, an absent one becomes 1.
  if (!Prefs::HasKey(PrefKeys::MusicManager)) Prefs::SetString(PrefKeys::MusicManager, PrefKeys::kFirstMusicManager);
  if (!Prefs::HasKey(PrefKeys::SensitivityManager)) Prefs::SetFloat(PrefKeys::SensitivityManager, PrefKeys::kFirstSensitivity);
  if (!Prefs::HasKey(PrefKeys::LevelManager)) Prefs::SetInt(PrefKeys::LevelManager, PrefKeys::kFirstLevelManager);
  if (!Prefs::HasKey(PrefKeys::FirstAd)) Prefs::SetInt(PrefKeys::FirstAd, PrefKeys::kFirstFirstAd);
}

// Repeats the class's initialisers by hand, so a default changed there must change here too.
// Stored preferences stay.
void Constants::ResetForLaunch() {
  targetEnemies = 0;
  selectedPlayer = 0;
  selectedLevel = 0;
  counter = 0;
  stopAttack = true;
  whichReward = "Null";
  currentHealth = 0.0f;
  onBecomeActiveChecker = true;
}

QF_REGISTER_TYPE(Constants) {
  type.op("SetPrefs", &Constants::SetPrefs);
  type.staticField("targetEnemies", &Constants::targetEnemies);
  type.staticField("selectedPlayer", &Constants::selectedPlayer);
  type.staticField("selectedLevel", &Constants::selectedLevel);
  type.staticField("counter", &Constants::counter);
  type.staticField("stopAttack", &Constants::stopAttack);
  type.staticField("whichReward", &Constants::whichReward);
  type.staticField("currentHealth", &Constants::currentHealth);
  type.staticField("onBecomeActiveChecker", &Constants::onBecomeActiveChecker);
}
