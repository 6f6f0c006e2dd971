/*
 * Owns the shared function table and fills it on the first Load; the static result is kept, so a
 * failed load is not retried.
 */
#include "engine/platform/sdl_library.h"

#include <atomic>

namespace qf::sdl {

Functions functions;

namespace {
std::atomic<bool> opened{false};
}

bool Load() {
  static const bool ok = DynamicLibrary::Load(QF_SONAME_SDL2, "no window, no game controllers and no sound",
                                              [](DynamicLibrary& library) { QF_SDL_FUNCTIONS(QF_DYNAMIC_BIND) });
  opened = ok;
  return ok;
}

bool loaded() { return opened; }

}  // namespace qf::sdl
