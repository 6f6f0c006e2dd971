// The video player's per-frame cost on the main thread: decoding one frame of a 640x360 MP4 and
// converting it to RGBA, as the player does whenever game time reaches the next frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ui/textures.h"
#include "engine/video/video_decoder.h"

namespace {

// A two-second 640x360 test pattern at 30 frames a second, made once by ffmpeg.
const std::string& Clip() {
  static const std::string path = [] {
    std::string file = (std::filesystem::temp_directory_path() / "qf-bench-clip-640x360.mp4").string();
    std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=30 -frames:v 60 "
                          "-pix_fmt yuv420p " + file + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? file : std::string();
  }();
  return path;
}

void BM_DecodeFrameToRgba(benchmark::State& state) {
  if (Clip().empty()) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  std::string error;
  auto decoder = qf::video::VideoDecoder::Open(Clip(), error);
  if (!decoder) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    auto frame = decoder->Next();
    if (!frame) {
      decoder->Rewind();
      frame = decoder->Next();
    }
    qf::ui::Textures::Put("BenchClip", std::move(frame->picture));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeFrameToRgba)->Unit(benchmark::kMicrosecond);

}  // namespace
