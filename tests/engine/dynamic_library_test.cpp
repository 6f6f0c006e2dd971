// Libraries opened at their first use: a missing one is told once, naming it and what the game
// goes without; a headless start loads none of the window's, sound's, video's or web's.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/dynamic_library.h"
#include "engine/platform/log.h"
#include "support/test_support.h"

namespace {

TEST(DynamicLibraryTest, AMissingLibraryOrSymbolIsLoggedWithWhatTheGameGoesWithout) {
  struct Case {
    const char* soname;
    const char* symbol;
    bool ok;
    std::string logged;  // empty: nothing
  };
  const Case cases[] = {
      {"libm.so.6", "cos", true, ""},
      {"libqf-not-there.so.3", "cos", false, "library libqf-not-there.so.3 cannot be used ("},
      {"libm.so.6", "qf_not_there", false, "library libm.so.6 cannot be used (no qf_not_there in it): no maths"},
  };
  for (const Case& c : cases) {
    qf::Log::Clear();
    qf::DynamicLibrary library(c.soname, "no maths");
    double (*function)(double) = nullptr;
    library.Bind(function, c.symbol);
    EXPECT_EQ(library.ok(), c.ok) << c.soname << " " << c.symbol;
    if (c.ok) EXPECT_EQ(function(0), std::cos(0.0));
    std::vector<qf::LogLine> lines = qf::Log::Lines();
    if (c.logged.empty()) {
      EXPECT_TRUE(lines.empty()) << c.soname;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << "told once: " << c.soname << " " << c.symbol;
    EXPECT_EQ(lines[0].level, qf::LogLevel::Error);
    EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("): no maths"), std::string::npos) << lines[0].text;
  }
  qf::Log::Clear();
}

// The boot to the ad dispatcher with the local configuration sends no request, so it loads no
// libcurl either; the web's first request does (the house ads' downloads in the menu).
TEST(DynamicLibraryTest, AHeadlessStartLoadsNoneOfTheLibrariesOpenedAtFirstUse) {
  const std::vector<const char*> windowSoundVideo = {QF_SONAME_SDL2,     QF_SONAME_SDL2_MIXER, QF_SONAME_AVFORMAT,
                                                     QF_SONAME_AVCODEC,  QF_SONAME_SWSCALE,    QF_SONAME_AVUTIL};
  std::vector<const char*> andWeb = windowSoundVideo;
  andWeb.push_back(QF_SONAME_CURL);
  struct Case {
    const char* script;
    std::vector<const char*> notLoaded;
  };
  const Case cases[] = {
      {"wait 3\nexpect get AdController tag == \"UI\"\n", andWeb},
      {"wait 8\nexpect scene == \"MainMenu\"\nload Gameplay\nwait 2\n", windowSoundVideo},
  };
  for (const Case& c : cases) {
    qf::test::TempDir run;
    std::ofstream(run.file("start.qfs")) << c.script;
    auto result = qf::test::RunCommand("LD_DEBUG=files " + qf::test::GameBinary() + " --script " +
                                       run.file("start.qfs") + " --seed 1 --local-config --assets " +
                                       qf::test::TestAssets() + " --data-dir " + run.file("data") + " --fresh-data");
    ASSERT_EQ(result.status, 0) << result.out;
    ASSERT_NE(result.err.find("file=libsqlite3.so"), std::string::npos) << "the loader's report: " << result.err;
    for (const char* soname : c.notLoaded)
      EXPECT_EQ(result.err.find(std::string("file=") + soname), std::string::npos) << soname << ", " << c.script;
  }
}

}  // namespace
