/*
 * Plays one-shot sounds and loops through SDL2_mixer and keeps a record of what was asked for,
 * heard or not. The public functions share one State: they record first, then pass the clip to the
 * Device, which answers -1 when nothing sounds. TakeNew empties the record. Loops stay listed with
 * their own volume so that SetVolumes can rescale them, while a one-shot keeps the effects volume
 * it started with.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/audio/mixer_library.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace qf::Audio {
namespace {

constexpr int kChannels = 32;  // enough for a fight's overlapping hits and the music

// Adding 0.5 rounds to the nearest step: 0.7 of 128 is 89.6 and becomes 90. The clamp also keeps
// out negatives, which Mix_Volume takes as a query and not a setting.
int MixVolume(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// SDL2_mixer, loaded and opened at the first sound. Failing to open costs one log line, never
// the game.
class Device {
 public:
  // Channels are halted before their chunks are freed, and the chunks are freed while the mixer is
  // still open; the rest undoes Open in reverse.
  ~Device() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [_, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // A sound asked for before there is a window does not use up the single attempt, since tried_ is
  // set only inside Open.
  bool open() {
    if (!tried_ && WindowRun()) Open();
    return open_;
  }

  // The channel playing, or -1.
  int Play(const AudioClip& clip, float volume, bool loop) {
    if (!open()) return -1;
    Mix_Chunk* chunk = Load(clip);
    if (!chunk) return -1;
    // Locked, so the mixer never mixes the new sound at the channel's previous volume.
    SDL_LockAudio();
    // The first -1 picks any free channel, the second loops without end. When all channels are
    // busy the result is -1 and the sound is not heard.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
    SDL_UnlockAudio();
    return channel;
  }

  void Halt(int channel) {
    if (open_ && channel >= 0) Mix_HaltChannel(channel);
  }

  void SetChannelVolume(int channel, float volume) {
    if (open_ && channel >= 0) Mix_Volume(channel, MixVolume(volume));
  }

  void Pause(bool paused) {
    if (!open_) return;
    paused ? Mix_Pause(-1) : Mix_Resume(-1);
  }

 private:
  // Only a run with a window makes sound; headless runs and tests only record (and never load SDL).
  static bool WindowRun() {
    // The order matters: SDL_WasInit may be called only once the library is loaded.
    return !Application::headless() && sdl::loaded() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
  }

  void Open() {
    // Set first, so a failure below is not tried again at each sound.
    tried_ = true;
    if (!mixer::Load()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); sounds are not heard");
      return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      Log::Warning(std::string("audio: the sound device did not open (") + Mix_GetError() + "); sounds are not heard");
      // Undone here because the destructor does nothing while open_ is false.
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
  }

  // The chunks belong to this map until the destructor frees them. A failed load is stored as
  // null, so the file is not read again.
  Mix_Chunk* Load(const AudioClip& clip) {
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(clip.path.c_str());
    if (!chunk) Log::Warning("audio: cannot read '" + clip.path + "': " + Mix_GetError());
    chunks_[clip.path] = chunk;  // a bad file is reported once
    return chunk;
  }

  bool tried_ = false;
  bool open_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

struct State {
  Device device;
  std::vector<Played> pending;  // not yet answered by TakeNew
  struct Loop {
    AudioClip clip;
    // Before the music volume is applied, so repeated changes do not build up.
    float volume;
    int channel;  // -1 when not heard
  };
  std::unordered_map<Voice, Loop> loops;
  // Starts at 1 because StartLoop returns 0 for an empty clip.
  Voice nextVoice = 1;
  float effects = 1, music = 1;
};

State& state() {
  static State s;
  return s;
}

// Bounds the list when nobody calls TakeNew by dropping the older half: with a limit of 100, the
// next entry would leave 51.
void Record(Played played) {
  auto& pending = state().pending;
  if (pending.size() >= kRecordLimit) pending.erase(pending.begin(), pending.begin() + long(pending.size() / 2));
  pending.push_back(std::move(played));
}

}  // namespace

void PlayOnce(const AudioClip& clip, float volume) {
  if (clip.empty()) return;
  Record({clip.name, "", volume});
  state().device.Play(clip, volume * state().effects, false);
}

Voice StartLoop(const AudioClip& clip, float volume) {
  if (clip.empty()) return 0;
  State& s = state();
  Record({clip.name, "start", volume});
  Voice voice = s.nextVoice++;
  // Listed even when the channel is -1, so a silent loop still records its stop. An endless loop
  // holds its channel until halted, so the stored number stays its own.
  s.loops[voice] = {clip, volume, s.device.Play(clip, volume * s.music, true)};
  return voice;
}

void StopLoop(Voice voice) {
  State& s = state();
  auto it = s.loops.find(voice);
  // An unknown or already stopped voice is ignored and adds no second stop to the record.
  if (it == s.loops.end()) return;
  Record({it->second.clip.name, "stop", it->second.volume});
  s.device.Halt(it->second.channel);
  s.loops.erase(it);
}

void SetVolumes(float effects, float music) {
  State& s = state();
  s.effects = std::clamp(effects, 0.0f, 1.0f);
  s.music = std::clamp(music, 0.0f, 1.0f);
  // A loop started at 0.5 with music at 0.4 plays at 0.2.
  for (auto& [_, loop] : s.loops) s.device.SetChannelVolume(loop.channel, loop.volume * s.music);
}

float effectsVolume() { return state().effects; }
float musicVolume() { return state().music; }

void SetPaused(bool paused) { state().device.Pause(paused); }

// Leaves an empty list behind, so each entry is handed out once.
std::vector<Played> TakeNew() {
  return std::exchange(state().pending, {});
}

}  // namespace qf::Audio
