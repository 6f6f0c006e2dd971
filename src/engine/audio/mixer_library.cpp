#include "engine/audio/mixer_library.h"

#include "engine/platform/dynamic_library.h"

namespace qf::mixer {

Functions functions;

bool Load() {
  static const bool ok = [] {
    DynamicLibrary library(QF_SONAME_SDL2_MIXER, "no sound");
    QF_MIXER_FUNCTIONS(QF_DYNAMIC_BIND)
    return library.ok();
  }();
  return ok;
}

}  // namespace qf::mixer
