// Peak memory of a start of the game (the whole process, headless) that finds the house-ad
// picture cached at its size limit, 4096x4096, beside one that finds none: the picture is
// checked, decoded once and kept for the run. No request leaves the machine: the probe and the
// video point at a refusing loopback port.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "bench_folder.h"
#include "game_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kRefused = "http://127.0.0.1:9/";

json Read(const fs::path& path) { return json::parse(std::ifstream(path)); }
void Write(const fs::path& path, const json& document) { std::ofstream(path) << document.dump(2); }

// The shipped assets with every house-ad address on the refusing port.
void CopyAssets(const fs::path& to) {
  fs::copy(QF_SOURCE_DIR "/assets", to, fs::copy_options::recursive);
  json config = Read(to / "config/androidJson.json");
  config["crossPromoArray"][0] = std::string(kRefused) + "banner.png";
  config["crossPromoArray"][4] = std::string(kRefused) + "icon.png";
  config["crossPromoVideoAd"][0] = std::string(kRefused) + "trailer.mp4";
  Write(to / "config/androidJson.json", config);
  json widgets = Read(to / "resources/CrossPromotion.json");
  for (auto& component : widgets["objects"][0]["components"])
    if (component["type"] == "UILoadTexture") component["fields"]["connectivityProbeUrl"] = kRefused;
  Write(to / "resources/CrossPromotion.json", widgets);
}

// A side x side picture that does not compress to nothing, as a real promotional picture.
void WritePicture(const fs::path& path, int side) {
  std::vector<uint8_t> rgb(size_t(side) * side * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t((i * 2654435761u) >> 24);
  fs::create_directories(path.parent_path());
  stbi_write_png(path.c_str(), side, side, 3, rgb.data(), side * 3);
}

// Runs the game through the start of the house ads; its peak resident size in MiB, or -1.
double PeakMiB(const BenchFolder& folder, const std::string& script) {
  rusage usage{};
  if (RunGame({QF_GAME_BINARY, "--script", script, "--assets", folder.file("assets"), "--data-dir",
               folder.file("data"), "--local-config"},
              &usage) != 0)
    return -1;
  return double(usage.ru_maxrss) / 1024;
}

void StartPeakMemory(benchmark::State& state, bool pictureCached) {
  BenchFolder folder;
  if (!folder.ok()) return state.SkipWithError("no temporary folder");
  CopyAssets(folder.file("assets"));
  const fs::path cache = fs::path(folder.file("data")) / "houseads";
  if (pictureCached) {
    WritePicture(cache / "image.png", 4096);
    WritePicture(cache / "icon.png", 128);
  }
  const std::string script = folder.file("start.qfs");
  std::ofstream(script) << "wait 5\nexpect get @UILoadTexture isAdLoaded == " << (pictureCached ? "true" : "false")
                        << "\n";
  double peak = 0;
  for (auto _ : state) {
    peak = PeakMiB(folder, script);
    if (peak < 0) return state.SkipWithError("the start script failed");
  }
  state.counters["peak_MiB"] = peak;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK_CAPTURE(StartPeakMemory, picture_4096x4096_cached, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);
BENCHMARK_CAPTURE(StartPeakMemory, no_picture, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);

}  // namespace
