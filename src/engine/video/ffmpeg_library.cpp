#include "engine/video/ffmpeg_library.h"

namespace qf::ffmpeg {

Functions functions;

bool Load() {
  static const bool ok = [] {
    constexpr const char* kWithout = "no house videos";
    DynamicLibrary avformat(QF_SONAME_AVFORMAT, kWithout), avcodec(QF_SONAME_AVCODEC, kWithout),
        swscale(QF_SONAME_SWSCALE, kWithout), avutil(QF_SONAME_AVUTIL, kWithout);
    {
      DynamicLibrary& library = avformat;
      QF_AVFORMAT_FUNCTIONS(QF_DYNAMIC_BIND)
    }
    {
      DynamicLibrary& library = avcodec;
      QF_AVCODEC_FUNCTIONS(QF_DYNAMIC_BIND)
    }
    {
      DynamicLibrary& library = swscale;
      QF_SWSCALE_FUNCTIONS(QF_DYNAMIC_BIND)
    }
    {
      DynamicLibrary& library = avutil;
      QF_AVUTIL_FUNCTIONS(QF_DYNAMIC_BIND)
    }
    return avformat.ok() && avcodec.ok() && swscale.ok() && avutil.ok();
  }();
  return ok;
}

}  // namespace qf::ffmpeg
