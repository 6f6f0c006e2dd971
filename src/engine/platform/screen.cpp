#include "engine/platform/screen.h"

namespace qf::Screen {
namespace {
bool keepAwake = false;
}

void SetNeverSleep(bool neverSleep) { keepAwake = neverSleep; }
bool neverSleep() { return keepAwake; }

}  // namespace qf::Screen
