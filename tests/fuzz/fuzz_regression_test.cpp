// Every input that ever took an entry point of fuzz/ down, fed to it again: the folder
// tests/fuzz/NAME/ holds those of the target fuzz_NAME (a target with none has no folder). An
// input passes when the entry point returns: a crash or a hang fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/entry_points.h"
#include "support/test_support.h"

namespace {

struct Target {
  const char* folder;
  void (*entry)(const uint8_t*, size_t);
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.folder; }

class FuzzRegression : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegression, EveryInputThatOnceFailedRunsThrough) {
  const auto folder = std::filesystem::path(qf::test::SourceDir()) / "tests/fuzz" / GetParam().folder;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) inputs.push_back(entry.path());
  ASSERT_FALSE(inputs.empty()) << folder;
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    std::ifstream in(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression,
                         ::testing::Values(Target{"scene_file", qf::fuzz::SceneFile},
                                           Target{"animator_file", qf::fuzz::AnimatorFile},
                                           Target{"driver_line", qf::fuzz::DriverLine}, Target{"ads_check", qf::fuzz::AdsCheck}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
