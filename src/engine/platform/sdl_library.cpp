#include "engine/platform/sdl_library.h"

#include <atomic>

#include "engine/platform/dynamic_library.h"

namespace qf::sdl {

Functions functions;

namespace {
std::atomic<bool> opened{false};
}

bool Load() {
  static const bool ok = [] {
    DynamicLibrary library(QF_SONAME_SDL2, "no window, no game controllers and no sound");
    QF_SDL_FUNCTIONS(QF_DYNAMIC_BIND)
    return library.ok();
  }();
  opened = ok;
  return ok;
}

bool loaded() { return opened; }

}  // namespace qf::sdl
