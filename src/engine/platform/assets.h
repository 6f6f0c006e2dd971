#pragma once
// Where the game's data files live (scenes, prefabs, configuration documents, audio, ...).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf::Assets {

// The assets folder: --assets, else $QF_ASSETS, else the installed copy beside the executable
// (../share/FOLDER from its folder, FOLDER the identity's folder name, see application.h), else
// the source tree the program was built from.
const std::string& Root();
void SetRoot(std::string root);
std::string Path(const std::string& relative);

// The largest data file read: the biggest shipped scene is under 1 MB, and a file is held
// several times over while it is parsed and built.
constexpr std::uintmax_t kMaxTextBytes = std::uintmax_t(64) << 20;

// Reads a whole text file; nullopt (with `error` set) when it cannot be read or is larger than
// kMaxTextBytes.
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);
// Writes a whole text file aside and renames it into place, so a crash never leaves half a
// file; false with `error` naming what failed.
bool WriteText(const std::string& path, const std::string& text, std::string& error);
// Parses the text of the file `path`; nullopt with a message naming the file, line and column
// when it is not JSON or nests too deep (see engine/json/parse.h). Never throws.
std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& path, std::string* error = nullptr);
// Reads and parses a JSON file, as ParseJson.
std::optional<nlohmann::json> ReadJson(const std::string& path, std::string* error = nullptr);

}  // namespace qf::Assets
