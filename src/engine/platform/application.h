#pragma once
// Application services: product identity, the persistent data folder, opening URLs, quitting.
#include <string>
#include <vector>

namespace qf::Application {

inline constexpr const char* kProductName = "Quorbek Fight";
inline constexpr const char* kVersion = QF_VERSION;  // the build's project version
inline constexpr const char* kIdentifier = "games.quorbek.fight";

inline std::string productName() { return kProductName; }
inline std::string version() { return kVersion; }
inline std::string identifier() { return kIdentifier; }

// $XDG_DATA_HOME/quorbek-fight (else ~/.local/share/quorbek-fight), or --data-dir. Created on
// first use.
const std::string& persistentDataPath();
void SetPersistentDataPath(std::string path);

// Headless runs (tests, the driver) open no window and launch nothing outside the process.
bool headless();
void SetHeadless(bool headless);

// Records every URL; launches http, https and market URLs with xdg-open (argv, no shell) when
// a desktop is there. Returns whether the URL was accepted.
bool OpenURL(const std::string& url);
std::vector<std::string> OpenedURLs();  // every URL asked for, in order

void Quit();
bool quitRequested();
void ResetQuit();

}  // namespace qf::Application
