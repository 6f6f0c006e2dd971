#pragma once
// Sound output. Every sound started is recorded (the driver's `sounds` reads the record); it is
// also heard in a run with a window: SDL2_mixer opens the sound device at the first sound played
// once the window is up. Headless runs, tests, and runs whose device will not open only record.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace qf::Audio {

// One recorded sound: a one-shot (`music` empty) or the start or stop of a looping one, with
// the volume it asked for (the player's volumes not applied).
struct Played {
  std::string clip;
  std::string music;  // "", "start" or "stop"
  float volume = 1;
  bool operator==(const Played&) const = default;
};

// The record keeps at most this many unread; the oldest half goes when it is full.
inline constexpr size_t kRecordLimit = 10000;

// Plays `clip` once, beside whatever else plays. Volume 0..1.
void PlayOnce(const AudioClip& clip, float volume);

// A looping sound, until stopped.
using Voice = int;
Voice StartLoop(const AudioClip& clip, float volume);
void StopLoop(Voice voice);

// The player's volumes, 0..1: one-shots are effects, loops are music. Applied at once, to the
// loops playing too. Both 1 until set.
void SetVolumes(float effects, float music);
float effectsVolume();
float musicVolume();
// Holds every sound where it is (the game in the background) and lets it go on.
void SetPaused(bool paused);

// Sounds started (and loops stopped) since the previous call.
std::vector<Played> TakeNew();

}  // namespace qf::Audio
