#pragma once
// A small MP4 for the video tests, made by ffmpeg's test pattern: `frames` frames of 64x48 at
// 10 frames a second. None when ffmpeg is not installed (the tests then skip).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace qf::test {

inline std::optional<std::string> MakeClip(const TempDir& dir, int frames) {
  std::string path = dir.file("clip-" + std::to_string(frames) + ".mp4");
  std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -frames:v " +
                        std::to_string(frames) + " -pix_fmt yuv420p " + path + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path)) return std::nullopt;
  return path;
}

}  // namespace qf::test
