/*
 * Fills the shared table of FFmpeg functions from four libraries opened at run time. Load must
 * succeed before any of the redirected names is called, since they go through `functions`.
 */
#include "engine/video/ffmpeg_library.h"

namespace qf::ffmpeg {

Functions functions;

bool Load() {
  // Set by the first call; later calls get the same answer, a failure included, without trying
  // again.
  static const bool ok = [] {
    constexpr const char* kWithout = "no house videos";
    // Each is opened, so that every missing one is told.
    const bool avformat = DynamicLibrary::Load(QF_SONAME_AVFORMAT, kWithout, [](DynamicLibrary& library) {
      QF_AVFORMAT_FUNCTIONS(QF_DYNAMIC_BIND)
    });
    const bool avcodec = DynamicLibrary::Load(QF_SONAME_AVCODEC, kWithout, [](DynamicLibrary& library) {
      QF_AVCODEC_FUNCTIONS(QF_DYNAMIC_BIND)
    });
    const bool swscale = DynamicLibrary::Load(QF_SONAME_SWSCALE, kWithout, [](DynamicLibrary& library) {
      QF_SWSCALE_FUNCTIONS(QF_DYNAMIC_BIND)
    });
    const bool avutil = DynamicLibrary::Load(QF_SONAME_AVUTIL, kWithout, [](DynamicLibrary& library) {
      QF_AVUTIL_FUNCTIONS(QF_DYNAMIC_BIND)
    });
    return avformat && avcodec && swscale && avutil;
  }();
  return ok;
}

}  // namespace qf::ffmpeg
