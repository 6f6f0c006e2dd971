#include "engine/platform/assets.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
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
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  // Opened without waiting, and read only when it is a regular file: a named pipe would wait
  // for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refuse("cannot be read");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return refuse("cannot be read");
  if (std::uintmax_t(info.st_size) > kMaxTextBytes)
    return refuse("larger than " + std::to_string(kMaxTextBytes >> 20) + " MB");
  // Straight into a string of the file's size, without a stream: every scene load reads each
  // animator's file again, and opening a stream cost more than reading the file. A file that
  // shrank meanwhile ends where its text does.
  std::string text(size_t(info.st_size), '\0');
  size_t length = 0;
  while (length < text.size()) {
    const ssize_t got = ::read(fd, text.data() + length, text.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refuse("cannot be read");
    if (got == 0) break;
    length += size_t(got);
  }
  text.resize(length);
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
