#pragma once
// Which other apps are installed on the device, by store package id. On the desktop there is no
// package manager: the ids come from the command line (--installed-packages a,b) and from the
// file installed-packages.txt in the persistent data folder, one id a line, which tests and the
// driver write while the game runs. Both are read afresh on every query.
#include <string_view>

namespace qf::InstalledPackages {

inline constexpr const char* kFileName = "installed-packages.txt";

// The --installed-packages list, comma-separated; replaces the previous one ("" clears it).
void SetFromCommandLine(std::string_view list);

// True if exactly this id (case matters) is in the list or the file. Blanks around an entry
// and empty entries are ignored, so "" is never installed.
bool IsInstalled(std::string_view package);

}  // namespace qf::InstalledPackages
