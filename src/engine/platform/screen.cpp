/*
 * Keeps the latest screen requests in plain variables without a lock, for whoever applies them to
 * read back, and parses window sizes from text.
 */
#include "engine/platform/screen.h"

#include <charconv>

namespace qf::Screen {
namespace {
bool keepAwake = false;
int frameRate = 0;
bool wantsFullscreen = false;
Size asked;
}

void SetNeverSleep(bool neverSleep) { keepAwake = neverSleep; }
bool neverSleep() { return keepAwake; }

void SetTargetFrameRate(int framesPerSecond) { frameRate = framesPerSecond; }
int targetFrameRate() { return frameRate; }

void SetFullscreen(bool on) { wantsFullscreen = on; }
bool fullscreen() { return wantsFullscreen; }

void SetWindowSize(Size size) { asked = size; }
Size windowSize() { return asked; }

std::optional<Size> ParseSize(std::string_view text) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto whole = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // The end check refuses trailing text and from_chars skips no blanks, so "800x600" passes,
    // while "800x600x2", "800x 600" and "63x600" do not.
    return ec == std::errc() && end == part.data() + part.size() && out >= 64 && out <= 16384;
  };
  Size size;
  if (!whole(text.substr(0, x), size.width) || !whole(text.substr(x + 1), size.height)) return std::nullopt;
  return size;
}

}  // namespace qf::Screen
