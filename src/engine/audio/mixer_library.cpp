/*
 * Fills the function table on the first call to Load; later calls return that first result.
 */
#include "engine/audio/mixer_library.h"

namespace qf::mixer {

Functions functions;

bool Load() {
  static const bool ok = DynamicLibrary::Load(QF_SONAME_SDL2_MIXER, "no sound",
                                              [](DynamicLibrary& library) { QF_MIXER_FUNCTIONS(QF_DYNAMIC_BIND) });
  return ok;
}

}  // namespace qf::mixer
