#pragma once
// Helpers shared by the driver's command files: splitting arguments, parsing values, finding
// targets and walking field paths.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/reflect/value.h"

namespace qf::driver {

// The first word of `text` and the rest after it (leading blanks dropped).
std::pair<std::string, std::string> SplitWord(std::string_view text);
std::vector<std::string> Words(std::string_view text);
// A value typed on a command line: JSON when it parses as JSON, else the plain text.
nlohmann::json ParseValue(std::string_view text);
double ParseNumber(const std::string& text, const char* what);

// "Canvas/Panel/Button" (inactive objects included) or "@Type" (first active component).
PathNode FindTarget(const std::string& target);
PathNode Walk(PathNode node, std::string_view path);  // "levels.3.interactable"
nlohmann::json ToJson(const PathNode& node);
void Assign(const PathNode& node, const nlohmann::json& value);

}  // namespace qf::driver
