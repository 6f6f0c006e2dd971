#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace qf {
namespace {

// "WxH", each from 64 to 16384 pixels.
bool ParseSize(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto whole = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size() && out >= 64 && out <= 16384;
  };
  int w = 0, h = 0;
  if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: quorbek [--driver | --script FILE] [--headless | --window] [--window-size WxH]\n"
         "               [--data-dir DIR [--fresh-data]]\n"
         "               [--seed N] [--realtime] [--scene NAME] [--assets DIR] [--frames N]\n"
         "               [--local-config | --config-url URL] [--installed-packages LIST]\n"
         "               [--ads-sandbox FILE] [--autoplay [--levels N]]\n"
         "       quorbek --check-scenes [--assets DIR]\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  bool levelsGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs " + what + "\n" + Usage();
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    // Unsigned, so that every seed a run prints can be given back with --seed.
    auto number = [&](const char* what) -> std::optional<uint64_t> {
      auto text = value(what);
      if (!text) return std::nullopt;
      uint64_t n = 0;
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      if (ec != std::errc() || end != text->data() + text->size()) {
        error = std::string(arg) + ": not a whole number: " + *text + "\n" + Usage();
        return std::nullopt;
      }
      return n;
    };
    if (arg == "--driver") o.driver = true;
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--window") o.window = true;
    else if (arg == "--window-size") {
      auto v = value("a size such as 1920x1080");
      if (!v) return std::nullopt;
      if (!ParseSize(*v, o.windowWidth, o.windowHeight)) {
        error = "--window-size: not a size such as 1920x1080: " + *v + "\n" + Usage();
        return std::nullopt;
      }
    }
    else if (arg == "--realtime") o.realtime = true;
    else if (arg == "--fresh-data") o.freshData = true;
    else if (arg == "--local-config") o.localConfig = true;
    else if (arg == "--ads-sandbox") { auto v = value("a profile file"); if (!v) return std::nullopt; o.adsSandbox = *v; }
    else if (arg == "--installed-packages") { auto v = value("a comma-separated list"); if (!v) return std::nullopt; o.installedPackages = *v; }
    else if (arg == "--config-url") { auto v = value("a URL"); if (!v) return std::nullopt; o.configUrl = *v; }
    else if (arg == "--script") { auto v = value("a file"); if (!v) return std::nullopt; o.script = *v; }
    else if (arg == "--data-dir") { auto v = value("a folder"); if (!v) return std::nullopt; o.dataDir = *v; }
    else if (arg == "--scene") { auto v = value("a scene name"); if (!v) return std::nullopt; o.scene = *v; }
    else if (arg == "--assets") { auto v = value("a folder"); if (!v) return std::nullopt; o.assets = *v; }
    else if (arg == "--seed") { auto n = number("a number"); if (!n) return std::nullopt; o.seed = *n; }
    else if (arg == "--frames") { auto n = number("a number"); if (!n) return std::nullopt; o.frames = int64_t(std::min<uint64_t>(*n, INT64_MAX)); }
    else if (arg == "--autoplay") o.autoplay = true;
    else if (arg == "--check-scenes") o.checkScenes = true;
    else if (arg == "--levels") {
      auto n = number("a number of levels");
      if (!n) return std::nullopt;
      if (*n < 1 || *n > 1000) {
        error = "--levels: from 1 to 1000\n" + Usage();
        return std::nullopt;
      }
      levelsGiven = true;
      o.autoplayLevels = int(*n);
    }
    else if (arg == "--help" || arg == "-h") { error = Usage(); return std::nullopt; }
    else {
      error = "unknown option " + std::string(arg) + "\n" + Usage();
      return std::nullopt;
    }
  }
  if (o.localConfig && !o.configUrl.empty()) {
    error = "--local-config and --config-url choose opposite modes; give one\n" + Usage();
    return std::nullopt;
  }
  if (o.freshData && o.dataDir.empty()) {
    error = "--fresh-data empties the folder given by --data-dir, so it needs one\n" + Usage();
    return std::nullopt;
  }
  if (o.headless && o.window) {
    error = "--headless and --window ask for opposite things; give one\n" + Usage();
    return std::nullopt;
  }
  if (levelsGiven && !o.autoplay) {
    error = "--levels counts the levels of --autoplay, so it needs it\n" + Usage();
    return std::nullopt;
  }
  if (o.autoplay && (o.driver || !o.script.empty())) {
    error = "--autoplay plays on its own; it does not take --driver or --script\n" + Usage();
    return std::nullopt;
  }
  if (o.autoplay && !o.window) o.headless = true;  // a window makes it a demo
  // Driven runs stay headless (no URL or notification leaves the process) even in a window.
  if (o.driver || !o.script.empty()) o.headless = true;
  return o;
}

}  // namespace qf
