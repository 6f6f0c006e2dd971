/*
 * Passes a component's clip and volume on to the Audio functions and keeps the handle of its one
 * running loop. Enabling may start the sound and disabling ends the loop, while one-shots leave no
 * handle to stop them by.
 */
#include "engine/audio/audio_source.h"

#include "engine/reflect/registry.h"

namespace qf {

void AudioSource::PlayOneShot(const AudioClip& shot, float volumeScale) {
  // At volume 0.5 and a scale of 0.5 the clip is asked for at 0.25.
  Audio::PlayOnce(shot, volume * volumeScale);
}

void AudioSource::Play() {
  if (!loop) {
    Audio::PlayOnce(clip, volume);
    return;
  }
  Stop();  // a restart, not a second voice of the same loop
  voice_ = Audio::StartLoop(clip, volume);
}

void AudioSource::Stop() {
  if (voice_ == 0) return;
  Audio::StopLoop(voice_);
  voice_ = 0;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

QF_REGISTER_TYPE(AudioSource) {
  type.field("clip", &AudioSource::clip);
  type.field("volume", &AudioSource::volume);
  type.field("loop", &AudioSource::loop);
  type.field("playOnAwake", &AudioSource::playOnAwake);
  type.op("Play", &AudioSource::Play);
  type.op("Stop", &AudioSource::Stop);
  // A source used just for PlayOneShot may leave its clip empty.
  type.need("clip", [](const AudioSource& s) -> Unmet {
    return s.clip.empty() && (s.loop || s.playOnAwake) ? "empty: the source plays nothing by itself" : "";
  });
}

}  // namespace qf
