#include "crosspromo/cache_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace HouseAdCache {
namespace {

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name != ".";
}

}  // namespace

std::string At(const std::vector<std::string>& list, size_t position) {
  return position < list.size() ? list[position] : std::string();
}

std::string FileName(const std::vector<std::string>& list, size_t position, std::string_view fallback) {
  if (position >= list.size()) return std::string(fallback);
  const std::string& name = list[position];
  if (IsPlainFileName(name)) return name;
  qf::Log::Error("house ad cache file name \"" + name + "\" is not a plain file name; using \"" +
                 std::string(fallback) + "\"");
  return std::string(fallback);
}

std::string Path(const std::string& fileName) { return qf::Application::persistentDataPath() + "/" + fileName; }

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string Write(const std::string& path, std::string_view bytes) {
  const std::string partial = path + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + partial + ": " + std::strerror(errno);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      return "cannot write " + partial;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::string why = ec.message();
    std::filesystem::remove(partial, ec);
    return "cannot rename " + partial + " to " + path + ": " + why;
  }
  return {};
}

}  // namespace HouseAdCache
