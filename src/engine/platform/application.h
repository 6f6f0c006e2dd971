#pragma once
// Application services: product identity, the persistent data folder, opening URLs, quitting.
#include <string>
#include <vector>

namespace qf::Application {

// Who the program is. The program says so first thing at its start (the engine names no
// product); until then all three are empty.
struct Identity {
  std::string name;        // shown to the player: the window's title, dialogs
  std::string identifier;  // reverse-domain id: the store page, the icon
  std::string folderName;  // of the data folder and the installed assets, and of system units
};
void SetIdentity(Identity identity);
const Identity& identity();

inline std::string productName() { return identity().name; }
inline std::string version() { return QF_VERSION; }  // the build's project version
inline std::string identifier() { return identity().identifier; }

// $XDG_DATA_HOME/FOLDER (else ~/.local/share/FOLDER), FOLDER the identity's folder name (the
// program's own name before one is set), or --data-dir. Created on first use.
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
