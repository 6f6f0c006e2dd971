// SIGINT and SIGTERM: the first asks the run to end between frames; a second ends the process at
// once, as a frame that never ends would never look at the first.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "app/program.h"

namespace {

TEST(StopSignalsDeathTest, TheFirstAsksForTheEndTheSecondEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          qf::CatchStopSignals();
          std::raise(signal);
          if (!qf::StopSignalled()) std::_Exit(3);
          std::raise(signal);
          std::_Exit(4);  // still running after the second
        },
        ::testing::KilledBySignal(signal), "");
  }
}

}  // namespace
