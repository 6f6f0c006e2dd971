/*
 * Gives the rest of the game one place to ask for sounds, reached through the static `instance`.
 * The manager publishes itself in Awake and Start and withdraws in OnDestroy. Effect methods
 * choose a clip and pass it to PlayEffect, which checks the preference and the audio source before
 * playing. Music takes another path: Start applies its preference once through bgDisable, and
 * later changes need a new call to it.
 */
#include "game/sound_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/needs.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/core/ref_traits.h"
#include "engine/reflect/registry.h"
#include "engine/time/random.h"
#include "state/pref_keys.h"

using qf::AudioClip;

// Published at Awake as well as at Start: Awake of a scene's objects all run before any Start,
// so whichever component starts first (the HUD switching the music, a menu playing a click)
// already finds this scene's manager.
void SoundManager::Awake() { Publish(); }

void SoundManager::Start() {
  Publish();
  // Read once, and tested the opposite way from the effects. A preference that holds neither
  // "true" nor "false" therefore leaves the music on but the effects silent.
  bgDisable(qf::Prefs::GetString(PrefKeys::MusicManager) == PrefKeys::kTrue);
}

void SoundManager::OnDestroy() {
  // If another manager has published itself in the meantime, its reference must survive the end of
  // this one.
  if (instance == this) instance = nullptr;
}

// Runs twice in a normal start, which does no harm: both runs store the same object and look up
// the source again.
void SoundManager::Publish() {
  instance = this;
  // Replaces whatever the registered field held with the source on this same object. Without one
  // the field is null and PlayEffect stays silent.
  audioSource = GetComponent<qf::AudioSource>();
}

void SoundManager::bgDisable(bool dec) {
  // `dec` means "disable", so it is inverted for SetActive. With no music object wired the call
  // does nothing.
  if (bgMusic) bgMusic->SetActive(!dec);
}

bool SoundManager::effectsOn() { return qf::Prefs::GetString(PrefKeys::SoundManager) == PrefKeys::kFalse; }

// The single gate for effects. The preference is looked up at each call, so a change counts from
// the next effect on; nothing here stops a sound that has already started.
void SoundManager::PlayEffect(const AudioClip& clip) {
  if (effectsOn() && audioSource) audioSource->PlayOneShot(clip);
}

// One method a clip, so that callers and wiring need no clip of their own. A new effect needs a
// field, a method and an entry for both in the registration below, and should go through
// PlayEffect, or it would ignore the preference.
void SoundManager::PlayButtonSound() { PlayEffect(buttonSound); }
void SoundManager::PlayLevelCompleteSound() { PlayEffect(completeSound); }
void SoundManager::PlayLevelFailSound() { PlayEffect(failSound); }
void SoundManager::PlayerPunchSound() { PlayEffect(playerPunchSound); }
void SoundManager::PlayerKickSound() { PlayEffect(playerKickSound); }
void SoundManager::PlayerRoundKickSound() { PlayEffect(playerRoundKickSound); }
void SoundManager::PlayerPunchImpactSound() { PlayEffect(playerPunchImpactSound); }
void SoundManager::PlayerKickImpactSound() { PlayEffect(playerKickImpactSound); }
void SoundManager::PlayerBlockingImpactSound() { PlayEffect(playerBlockingImpactSound); }
void SoundManager::EnemyPunchSound() { PlayEffect(enemyPunchSound); }
void SoundManager::EnemyKickSound() { PlayEffect(enemyKickSound); }
// Method and field order their words differently here and in the next method:
// EnemyImpactPunchSound plays enemyPunchImpactSound. Both spellings are registered, so wiring has
// to use the right one.
void SoundManager::EnemyImpactPunchSound() { PlayEffect(enemyPunchImpactSound); }
void SoundManager::EnemyImpactKickSound() { PlayEffect(enemyKickImpactSound); }
void SoundManager::PlayFenceBreakingSound() { PlayEffect(fenceBreakingSound); }
void SoundManager::PlayPlayerDeathSound() { PlayEffect(playerDeathSound); }
void SoundManager::PlayBaseBallSound() { PlayEffect(baseBallBatSound); }
// The argument is ignored and so left unnamed, but it remains part of the signature registered
// under this name.
void SoundManager::AllEventsSound(std::string) { PlayEffect(completeSound); }
void SoundManager::EnemyAllSound(const AudioClip& clipName) { PlayEffect(clipName); }

void SoundManager::PlayEnemyDeathSound() {
  // No draw while effects are off, so muting does not shift the game's random sequence.
  if (!effectsOn()) return;
  // The table starts with the fourth clip: a draw of 0 plays enemyDeathSound4, while 1, 2 and 3
  // play the clip of the same number. Reordering it changes which sound a given random sequence
  // produces. It holds pointers, so no clip is copied for the draw.
  const AudioClip* byDraw[] = {&enemyDeathSound4, &enemyDeathSound1, &enemyDeathSound2, &enemyDeathSound3};
  PlayEffect(*byDraw[qf::Random::Range(0, 4)]);
}

// The name is resolved before the preference is checked, so an unknown name is logged even while
// effects are off. A clip that is found still passes through the gate in PlayEffect.
void SoundManager::EnemyAllSoundNamed(std::string clipName) {
  std::string error;
  if (auto clip = AudioClip::Named(clipName, &error)) EnemyAllSound(*clip);
  else qf::Log::Warning("SoundManager: " + error);
}

// The names are plain strings, separate from the members they stand for: renaming a member in C++
// leaves its registered name as it was.
QF_REGISTER_TYPE(SoundManager) {
  type.field("buttonSound", &SoundManager::buttonSound);
  type.field("completeSound", &SoundManager::completeSound);
  type.field("failSound", &SoundManager::failSound);
  type.field("playerPunchSound", &SoundManager::playerPunchSound);
  type.field("playerKickSound", &SoundManager::playerKickSound);
  type.field("playerRoundKickSound", &SoundManager::playerRoundKickSound);
  type.field("playerKickImpactSound", &SoundManager::playerKickImpactSound);
  type.field("playerPunchImpactSound", &SoundManager::playerPunchImpactSound);
  type.field("playerBlockingImpactSound", &SoundManager::playerBlockingImpactSound);
  type.field("enemyPunchSound", &SoundManager::enemyPunchSound);
  type.field("enemyKickSound", &SoundManager::enemyKickSound);
  type.field("enemyPunchImpactSound", &SoundManager::enemyPunchImpactSound);
  type.field("enemyKickImpactSound", &SoundManager::enemyKickImpactSound);
  type.field("fenceBreakingSound", &SoundManager::fenceBreakingSound);
  type.field("enemyDeathSound1", &SoundManager::enemyDeathSound1);
  type.field("enemyDeathSound2", &SoundManager::enemyDeathSound2);
  type.field("enemyDeathSound3", &SoundManager::enemyDeathSound3);
  type.field("enemyDeathSound4", &SoundManager::enemyDeathSound4);
  type.field("playerDeathSound", &SoundManager::playerDeathSound);
  type.field("baseBallBatSound", &SoundManager::baseBallBatSound);
  type.field("bgMusic", &SoundManager::bgMusic);
  type.field("audioSource", &SoundManager::audioSource);
  type.staticField("instance", &SoundManager::instance);
  type.op("bgDisable", &SoundManager::bgDisable);
  type.op("PlayButtonSound", &SoundManager::PlayButtonSound);
  type.op("PlayLevelCompleteSound", &SoundManager::PlayLevelCompleteSound);
  type.op("PlayLevelFailSound", &SoundManager::PlayLevelFailSound);
  type.op("PlayerPunchSound", &SoundManager::PlayerPunchSound);
  type.op("PlayerKickSound", &SoundManager::PlayerKickSound);
  type.op("PlayerRoundKickSound", &SoundManager::PlayerRoundKickSound);
  type.op("PlayerPunchImpactSound", &SoundManager::PlayerPunchImpactSound);
  type.op("PlayerKickImpactSound", &SoundManager::PlayerKickImpactSound);
  type.op("PlayerBlockingImpactSound", &SoundManager::PlayerBlockingImpactSound);
  type.op("EnemyPunchSound", &SoundManager::EnemyPunchSound);
  type.op("EnemyKickSound", &SoundManager::EnemyKickSound);
  type.op("EnemyImpactPunchSound", &SoundManager::EnemyImpactPunchSound);
  type.op("EnemyImpactKickSound", &SoundManager::EnemyImpactKickSound);
  type.op("PlayFenceBreakingSound", &SoundManager::PlayFenceBreakingSound);
  type.op("PlayEnemyDeathSound", &SoundManager::PlayEnemyDeathSound);
  type.op("PlayPlayerDeathSound", &SoundManager::PlayPlayerDeathSound);
  type.op("PlayBaseBallSound", &SoundManager::PlayBaseBallSound);
  type.op("AllEventsSound", &SoundManager::AllEventsSound);
  // Bound to the version that takes a string, though the C++ method of this name takes a clip.
  type.op("EnemyAllSound", &SoundManager::EnemyAllSoundNamed);
  // Matches the lookup in Publish, which searches this object for the source.
  type.need("", qf::needs::Beside<qf::AudioSource>("every effect plays through it"));
  // bgDisable passes over a missing music object without a message, so the need is stated here.
  type.need("bgMusic", qf::needs::Wired(&SoundManager::bgMusic));
}
