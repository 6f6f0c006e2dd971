#pragma once
// The command line shared by every mode of the game.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/log.h"

namespace qf {

struct Options {
  bool driver = false;             // --driver: commands on stdin, answers on stdout
  std::string script;              // --script FILE: commands from a file
  bool headless = false;           // --headless (implied by --driver, --script or no display)
  bool window = false;             // --window: open the window, also for --driver and --script
  int windowWidth = 1280;          // --window-size WxH: the window's size at opening
  int windowHeight = 720;
  bool windowSizeGiven = false;    // the size came from the command line, not the settings
  std::string dataDir;             // --data-dir DIR
  bool freshData = false;          // --fresh-data: empty --data-dir first (tests)
  std::optional<uint64_t> seed;    // --seed N: replays a run; otherwise each start draws one
  bool realtime = false;           // --realtime: pace frames to the wall clock
  std::string scene;               // --scene NAME: start there instead of the boot scene
  std::string assets;              // --assets DIR
  std::optional<int64_t> frames;   // --frames N: stop after N frames
  bool localConfig = false;        // --local-config: the shipped ad configuration, no request
  std::string configUrl;           // --config-url URL: fetch the ad configuration from there
  std::string installedPackages;   // --installed-packages LIST: package ids taken as installed
  std::string adsSandbox;          // --ads-sandbox FILE: how the sandbox ad networks behave
  bool autoplay = false;           // --autoplay: the bot plays (headless unless --window)
  int autoplayLevels = 3;          // --levels N: level runs the bot plays before it stops
  bool offline = false;            // --offline: no request leaves the machine for this run
  std::optional<LogLevel> logLevel;  // --quiet (errors), --verbose (everything); else QF_LOG_LEVEL
  bool help = false;               // --help: print the options and stop
  bool version = false;            // --version: print the version and stop
  bool checkScenes = false;        // --check-scenes: check the scenes' needs and exit
};

// Parses argv; on a bad command line, returns nullopt and sets `error` to a message with usage.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
// The usage lines; Help adds one line for each option.
std::string Usage();
std::string Help();

}  // namespace qf
