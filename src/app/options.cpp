/*
 * Turns the command line into an Options value, or into an error message that ends with the usage
 * line. ParseOptions reads the arguments in one pass, then checks the options against one another,
 * so their order on the line does not matter to those checks. Last it derives headless from the
 * mode chosen, which has to follow the check of --headless against --window. Help keeps its own
 * table of options, so a new option needs an entry there as well as a branch in the parser.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "engine/platform/screen.h"

namespace qf {

std::string Usage() {
  return "usage: quorbek [OPTION]...   (quorbek --help lists the options)\n";
}

std::string Help() {
  // One line an option, in the order a player looks for them.
  static constexpr const char* kLines[][2] = {
      {"--help", "print this list and stop"},
      {"--version", "print the version and stop"},
      {"--window", "open the window (also for --driver and --script)"},
      {"--headless", "run without a window"},
      {"--window-size WxH", "the window's size at opening, such as 1920x1080"},
      {"--offline", "send no request over the network (shipped ad configuration, no house ads); wins over --config-url"},
      {"--quiet", "log errors only"},
      {"--verbose", "log everything, information lines too"},
      {"--data-dir DIR", "keep progress and settings in DIR instead of ~/.local/share/quorbek-fight"},
      {"--fresh-data", "empty the --data-dir folder first"},
      {"--assets DIR", "read the game's data from DIR (else $QF_ASSETS, else the installed copy)"},
      {"--scene NAME", "start in scene NAME instead of the boot scene"},
      {"--autoplay", "let the bot play (headless unless --window)"},
      {"--levels N", "level runs the bot plays before it stops (with --autoplay; 3)"},
      {"--driver", "read driver commands on stdin, answer on stdout"},
      {"--script FILE", "run driver commands from FILE"},
      {"--frames N", "stop after N frames"},
      {"--seed N", "seed of the game's random numbers"},
      {"--realtime", "pace driven frames to the wall clock"},
      {"--local-config", "use the shipped ad configuration, no request for it"},
      {"--config-url URL", "fetch the ad configuration from URL"},
      {"--installed-packages LIST", "comma-separated package ids taken as installed"},
      {"--ads-sandbox FILE", "how the sandbox ad networks behave"},
      {"--check-scenes", "check what the shipped scenes need and stop (with --assets DIR: those)"},
  };
  std::string text = "usage: quorbek [OPTION]...\nQuorbek Fight, a street-fighting game.\n\n";
  for (auto& [option, meaning] : kLines) {
    std::string line = "  " + std::string(option);
    // Pads the option to column 30 so the meanings line up: "  --version" is 11 characters and
    // gets 19 blanks. An option too long for the column still gets two blanks before its meaning.
    line.resize(std::max<size_t>(line.size() + 2, 30), ' ');
    text += line + meaning + "\n";
  }
  text += "\nQF_LOG_LEVEL=error|warning|info|debug sets the log level when neither --quiet nor --verbose is given;\n"
          "QF_ASSETS=DIR the data folder when --assets is not given.\n";
  return text;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  // autoplayLevels already holds a default, so its value alone cannot tell whether --levels was
  // typed; the check after the loop needs to know.
  bool levelsGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. The word is taken as it stands, even one that starts with dashes. When none is left,
    // error is set and the caller just returns nullopt.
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
      // from_chars takes no sign or leading blank for an unsigned number, so "-1" and "+5" fail,
      // and a number beyond 64 bits sets ec. It stops quietly at other characters, so the
      // comparison of end refuses "10x".
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      if (ec != std::errc() || end != text->data() + text->size()) {
        error = std::string(arg) + ": not a whole number: " + *text + "\n" + Usage();
        return std::nullopt;
      }
      return n;
    };
    // Options that take a value return at once when it is missing or bad; given twice, the later
    // value replaces the earlier. --frames is capped at INT64_MAX before its signed cast, as a
    // negative limit would end Run before its first frame.
    if (arg == "--driver") o.driver = true;
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--window") o.window = true;
    else if (arg == "--window-size") {
      auto v = value("a size such as 1920x1080");
      if (!v) return std::nullopt;
      auto size = Screen::ParseSize(*v);
      if (!size) {
        error = "--window-size: not a size such as 1920x1080: " + *v + "\n" + Usage();
        return std::nullopt;
      }
      o.windowWidth = size->width;
      o.windowHeight = size->height;
      // Program::Start passes this to PlayerSettings::ApplyStored along with --offline, so a size
      // typed here can be told from the default 1280x720.
      o.windowSizeGiven = true;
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
      // Compared while still 64 bits wide, so a huge count is refused here instead of being cut
      // down by the cast to int. Zero is refused too.
      if (*n < 1 || *n > 1000) {
        error = "--levels: from 1 to 1000\n" + Usage();
        return std::nullopt;
      }
      levelsGiven = true;
      o.autoplayLevels = int(*n);
    }
    else if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--version") o.version = true;
    else if (arg == "--offline") o.offline = true;
    else if (arg == "--quiet" || arg == "--verbose") {
      LogLevel level = arg == "--quiet" ? LogLevel::Error : LogLevel::Info;
      // Repeating the same option is fine; the opposite one is an error whichever comes first. As
      // this sits inside the loop, it applies even when --help is given.
      if (o.logLevel && *o.logLevel != level) {
        error = "--quiet and --verbose ask for opposite things; give one\n" + Usage();
        return std::nullopt;
      }
      o.logLevel = level;
    }
    else {
      error = "unknown option " + std::string(arg) + "\n" + Usage();
      return std::nullopt;
    }
  }
  // The checks below are skipped for these two, so "--help --levels 5" prints the help. The loop
  // has finished by now, so an unknown option or a missing value beside --help still fails.
  if (o.help || o.version) return o;
  // Program::Start looks at localConfig first, so without this check the URL would be dropped
  // without a word.
  if (o.localConfig && !o.configUrl.empty()) {
    error = "--local-config and --config-url choose opposite modes; give one\n" + Usage();
    return std::nullopt;
  }
  // Program::Start empties nothing when dataDir is empty, so the default folder with the player's
  // progress is left alone; the error tells the user that the option would have had no effect.
  if (o.freshData && o.dataDir.empty()) {
    error = "--fresh-data empties the folder given by --data-dir, so it needs one\n" + Usage();
    return std::nullopt;
  }
  // Must stay above the lines that imply headless: "--driver --window" is a valid pair that ends
  // with both flags true, and OpenWindow still opens the window for it.
  if (o.headless && o.window) {
    error = "--headless and --window ask for opposite things; give one\n" + Usage();
    return std::nullopt;
  }
  if (levelsGiven && !o.autoplay) {
    error = "--levels counts the levels of --autoplay, so it needs it\n" + Usage();
    return std::nullopt;
  }
  // main picks the driver first, then the script, then autoplay, so with this pair the bot would
  // never get its turn.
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
