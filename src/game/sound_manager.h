#pragma once
// The sound manager of a scene: every sound effect of the game, played once each on the
// manager's own audio source so that they overlap, and the background music switched on and
// off by showing or hiding its object (a looping audio source that plays while active).
//
// Effects sound only while the "SoundManager" preference is exactly "false", read at each play;
// the music is off while "MusicManager" is exactly "true".
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace qf {
class GameObject;
}

class SoundManager : public qf::Component {
 public:
  // The current scene's manager; null between scenes.
  static inline qf::Ref<SoundManager> instance;

  qf::AudioClip buttonSound, completeSound, failSound;
  qf::AudioClip playerPunchSound, playerKickSound, playerRoundKickSound;
  qf::AudioClip playerKickImpactSound, playerPunchImpactSound, playerBlockingImpactSound;
  qf::AudioClip enemyPunchSound, enemyKickSound, enemyPunchImpactSound, enemyKickImpactSound;
  qf::AudioClip fenceBreakingSound;
  qf::AudioClip enemyDeathSound1, enemyDeathSound2, enemyDeathSound3, enemyDeathSound4;
  qf::AudioClip playerDeathSound, baseBallBatSound;
  qf::Ref<qf::GameObject> bgMusic;
  qf::Ref<qf::AudioSource> audioSource;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // true hides the music object (music off), false shows it.
  void bgDisable(bool dec);

  void PlayButtonSound();
  void PlayLevelCompleteSound();
  void PlayLevelFailSound();
  void PlayerPunchSound();
  void PlayerKickSound();
  void PlayerRoundKickSound();
  void PlayerPunchImpactSound();
  void PlayerKickImpactSound();
  void PlayerBlockingImpactSound();
  void EnemyPunchSound();
  void EnemyKickSound();
  void EnemyImpactPunchSound();
  void EnemyImpactKickSound();
  void PlayFenceBreakingSound();
  void PlayEnemyDeathSound();
  void PlayPlayerDeathSound();
  void PlayBaseBallSound();
  // Plays the level-complete clip whatever the name.
  void AllEventsSound(std::string nameOfClip);
  void EnemyAllSound(const qf::AudioClip& clipName);
  // EnemyAllSound for wiring, which passes the clip by name.
  void EnemyAllSoundNamed(std::string clipName);

  static bool effectsOn();

 private:
  void Publish();
  void PlayEffect(const qf::AudioClip& clip);
};
