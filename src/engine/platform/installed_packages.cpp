/*
 * Looks for a package id first in the list kept from the command line, then in a text file that is
 * reopened for each query the list did not settle.
 */
#include "engine/platform/installed_packages.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/application.h"

namespace qf::InstalledPackages {
namespace {

std::vector<std::string> commandLine;

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // Both ends are inclusive, hence the + 1: " ab " has first 1 and last 2, so two characters are
  // kept.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

void SetFromCommandLine(std::string_view list) {
  commandLine.clear();
  while (!list.empty()) {
    const auto comma = list.find(',');
    if (std::string_view id = Trimmed(list.substr(0, comma)); !id.empty()) commandLine.emplace_back(id);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

bool IsInstalled(std::string_view package) {
  if (package.empty()) return false;
  for (const std::string& id : commandLine)
    if (id == package) return true;
  // If the file is missing, the first getline fails and the answer is false.
  std::ifstream file(std::filesystem::path(Application::persistentDataPath()) / kFileName);
  for (std::string line; std::getline(file, line);)
    if (Trimmed(line) == package) return true;
  return false;
}

}  // namespace qf::InstalledPackages
