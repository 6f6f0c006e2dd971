#pragma once
// Where the game's data files live (scenes, prefabs, configuration documents, audio, ...).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::Assets {

// The assets folder: --assets, else $QF_ASSETS, else the installed copy beside the executable
// (../share/quorbek-fight from its folder), else the source tree the program was built from.
const std::string& Root();
void SetRoot(std::string root);
std::string Path(const std::string& relative);

// Reads a whole text file; nullopt (with `error` set) when it cannot be read.
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);
// Writes a whole text file aside and renames it into place, so a crash never leaves half a
// file; false with `error` naming what failed.
bool WriteText(const std::string& path, const std::string& text, std::string& error);
// Reads and parses a JSON file; nullopt with a message naming the file, line and column.
std::optional<nlohmann::json> ReadJson(const std::string& path, std::string* error = nullptr);

}  // namespace qf::Assets
