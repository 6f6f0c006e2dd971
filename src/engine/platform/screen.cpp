#include "engine/platform/screen.h"

namespace qf::Screen {
namespace {
bool keepAwake = false;
int frameRate = 0;
}

void SetNeverSleep(bool neverSleep) { keepAwake = neverSleep; }
bool neverSleep() { return keepAwake; }

void SetTargetFrameRate(int framesPerSecond) { frameRate = framesPerSecond; }
int targetFrameRate() { return frameRate; }

}  // namespace qf::Screen
