#include "engine/platform/assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace qf::Assets {
namespace {
std::string& RootRef() {
  static std::string root = [] {
    if (const char* env = std::getenv("QF_ASSETS"); env && *env) return std::string(env);
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      auto installed = exe.parent_path().parent_path() / "share" / "quorbek-fight";
      if (std::filesystem::exists(installed / "scenes" / "build.json")) return installed.string();
    }
    return std::string(QF_SOURCE_ASSETS);
  }();
  return root;
}
}  // namespace

const std::string& Root() { return RootRef(); }
void SetRoot(std::string root) { RootRef() = std::move(root); }
std::string Path(const std::string& relative) { return (std::filesystem::path(Root()) / relative).string(); }

std::optional<std::string> ReadText(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      error = "cannot write " + temp;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) error = "cannot replace " + path;
  return !ec;
}

std::optional<nlohmann::json> ReadJson(const std::string& path, std::string* error) {
  auto text = ReadText(path, error);
  if (!text) return std::nullopt;
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    // Turn the byte offset into a line and column a person can find.
    size_t offset = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text->size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
      if ((*text)[i] == '\n') { ++line; column = 1; } else { ++column; }
    }
    if (error) *error = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not valid JSON";
    return std::nullopt;
  }
}

}  // namespace qf::Assets
