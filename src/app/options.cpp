#include "app/options.h"

#include <charconv>
#include <string_view>

namespace qf {

std::string Usage() {
  return "usage: quorbek [--driver | --script FILE] [--headless] [--data-dir DIR [--fresh-data]]\n"
         "               [--seed N] [--realtime] [--scene NAME] [--assets DIR] [--frames N]\n"
         "               [--local-config | --config-url URL] [--installed-packages LIST]\n"
         "               [--ads-sandbox FILE]\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs " + what + "\n" + Usage();
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    auto number = [&](const char* what) -> std::optional<int64_t> {
      auto text = value(what);
      if (!text) return std::nullopt;
      int64_t n = 0;
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      if (ec != std::errc() || end != text->data() + text->size() || n < 0) {
        error = std::string(arg) + ": not a whole number: " + *text + "\n" + Usage();
        return std::nullopt;
      }
      return n;
    };
    if (arg == "--driver") o.driver = true;
    else if (arg == "--headless") o.headless = true;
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
    else if (arg == "--seed") { auto n = number("a number"); if (!n) return std::nullopt; o.seed = uint64_t(*n); }
    else if (arg == "--frames") { auto n = number("a number"); if (!n) return std::nullopt; o.frames = *n; }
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
  if (o.driver || !o.script.empty()) o.headless = true;
  return o;
}

}  // namespace qf
