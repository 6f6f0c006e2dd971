#pragma once
// SDL2_mixer, opened at run time by the first sound a window run plays (with the decoders it
// brings along); headless runs and tests never load it. Include this instead of <SDL_mixer.h>;
// the mixer's names then call through the table mixer::Load() fills. SDL's own calls go
// through engine/platform/sdl_library.h, loaded first.
#include "engine/platform/sdl_library.h"

#include <SDL_mixer.h>

#define QF_MIXER_FUNCTIONS(X)                                                                              \
  X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_HaltChannel) X(Mix_Init) X(Mix_LoadWAV) \
  X(Mix_OpenAudio) X(Mix_Pause) X(Mix_PlayChannel) X(Mix_Quit) X(Mix_Resume) X(Mix_Volume)

namespace qf::mixer {

struct Functions {
  QF_MIXER_FUNCTIONS(QF_DYNAMIC_SLOT)
};
extern Functions functions;

// Opens SDL2_mixer once; false, with an error in the log, when it or a function is missing.
bool Load();

}  // namespace qf::mixer

#define Mix_AllocateChannels ::qf::mixer::functions.Mix_AllocateChannels_
#define Mix_CloseAudio ::qf::mixer::functions.Mix_CloseAudio_
#define Mix_FreeChunk ::qf::mixer::functions.Mix_FreeChunk_
#define Mix_HaltChannel ::qf::mixer::functions.Mix_HaltChannel_
#define Mix_Init ::qf::mixer::functions.Mix_Init_
#define Mix_LoadWAV ::qf::mixer::functions.Mix_LoadWAV_
#define Mix_OpenAudio ::qf::mixer::functions.Mix_OpenAudio_
#define Mix_Pause ::qf::mixer::functions.Mix_Pause_
#define Mix_PlayChannel ::qf::mixer::functions.Mix_PlayChannel_
#define Mix_Quit ::qf::mixer::functions.Mix_Quit_
#define Mix_Resume ::qf::mixer::functions.Mix_Resume_
#define Mix_Volume ::qf::mixer::functions.Mix_Volume_
