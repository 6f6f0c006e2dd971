#include "engine/platform/assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/json/parse.h"
#include "engine/platform/application.h"

namespace qf::Assets {
namespace {
std::string& RootRef() {
  static std::string root = [] {
    if (const char* env = std::getenv("QF_ASSETS"); env && *env) return std::string(env);
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string& folder = Application::identity().folderName;
    if (!ec && !folder.empty()) {
      auto installed = exe.parent_path().parent_path() / "share" / folder;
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
  // Only a regular file: opening a named pipe would wait for a writer that may never come.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxTextBytes) {
    if (error) *error = path + ": larger than " + std::to_string(kMaxTextBytes >> 20) + " MB";
    return std::nullopt;
  }
  std::ifstream in;
  if (!ec) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  // Straight into a string of the file's size: through a string stream it was copied twice. A
  // file that shrank meanwhile ends where its text does.
  std::string text(size, '\0');
  in.read(text.data(), std::streamsize(size));
  text.resize(size_t(in.gcount()));
  return text;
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

std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& path, std::string* error) {
  json::ParseError failure;
  auto document = json::Parse(text, &failure);
  if (!document && error) *error = path + ": " + failure.message();
  return document;
}

std::optional<nlohmann::json> ReadJson(const std::string& path, std::string* error) {
  auto text = ReadText(path, error);
  if (!text) return std::nullopt;
  return ParseJson(*text, path, error);
}

}  // namespace qf::Assets
