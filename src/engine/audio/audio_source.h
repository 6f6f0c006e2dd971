#pragma once
// An audio source on a scene object. `PlayOneShot` plays a clip once beside whatever else plays,
// so effects overlap freely. `Play` starts the source's own clip: once, or with `loop` until
// `Stop`. A source with `playOnAwake` plays whenever it becomes enabled in an active object, and
// every source stops its loop when disabled: a music object is a looping source that plays
// while its object is active.
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace qf {

class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1;  // 0..1, also scales one-shots
  bool loop = false;
  bool playOnAwake = false;

  void PlayOneShot(const AudioClip& shot, float volumeScale = 1);
  void Play();
  void Stop();
  bool isLooping() const { return voice_ != 0; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  Audio::Voice voice_ = 0;
};

}  // namespace qf
