/*
 * Keeps the ads asset as a JSON document inside a project folder. Open and Store resolve its fixed
 * path through InProject; Open then parses with FromText, and Store passes ToText's output to
 * WriteAtomically. FieldsOf drives both conversions, so they share one list of fields. Reported
 * failures return false or nothing, with the reason in `error`.
 */
#include "tools/ads_editor/asset_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace AssetStore {
namespace {

// Compares whole components, so /a/bc is not inside /a/b, while a folder is inside itself.
bool Inside(const fs::path& path, const fs::path& folder) {
  auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// Marked read-only, even for a user whom the system would let write (root).
bool ReadOnly(const fs::path& path) {
  struct stat info {};
  // A path that cannot be examined passes, which lets a file that does not exist yet through.
  if (stat(path.c_str(), &info) != 0) return false;
  // Mode 0444 is refused by its bits even for root; access catches files whose write bits belong
  // to someone else.
  return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

// Reads errno, so call it before anything else can change it.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::optional<fs::path> InProject(const fs::path& project, const std::string& relative, std::string& error) {
  const fs::path given(relative);
  if (relative.empty() || given.is_absolute()) {
    error = "\"" + relative + "\" must be a path relative to the project folder";
    return std::nullopt;
  }
  std::error_code ignored;
  const fs::path root = fs::weakly_canonical(fs::absolute(project), ignored);
  // Resolves links as well as "..", and accepts a file not made yet: "a/../b.json" becomes b.json
  // under the root.
  const fs::path resolved = fs::weakly_canonical(root / given, ignored);
  if (!Inside(resolved.lexically_normal(), root.lexically_normal())) {
    error = "\"" + relative + "\" leads out of the project folder";
    return std::nullopt;
  }
  return resolved;
}

std::optional<std::string> ReadText(const fs::path& path, std::string& error) {
  std::error_code ignored;
  // Opening a folder as a stream can succeed on Linux, so it is ruled out first.
  if (fs::is_directory(path, ignored)) {
    error = path.string() + " is a folder, not a document";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = SystemError("cannot read " + path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fills a temporary file and renames it over the target, so a failed write leaves the old document
// whole.
bool WriteAtomically(const fs::path& path, const std::string& text, std::string& error) {
  // The rename needs write permission on the folder only, and would replace a read-only file
  // without complaint.
  for (const fs::path& place : {path, path.parent_path()}) {
    if (ReadOnly(place)) {
      error = place.string() + " is read-only";
      return false;
    }
  }
  // Beside the target, because rename cannot cross filesystems.
  std::string temporary = path.string() + ".tmp-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = SystemError("cannot write in " + path.parent_path().string());
    return false;
  }
  struct stat existing {};
  // mkstemp makes the file 0600, so the old permissions are carried over.
  const mode_t mode = stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
  bool written = fchmod(fd, mode) == 0;
  // One write may take only part: if 4 of 10 bytes go, the next call sends the other 6.
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += std::size_t(n);
  }
  // Flushed before the rename, so a crash does not leave the new name on missing data.
  written = written && fsync(fd) == 0;
  if (!written) error = SystemError("cannot write " + path.string());
  if (close(fd) != 0 && written) {
    written = false;
    error = SystemError("cannot write " + path.string());
  }
  if (written && rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = SystemError("cannot replace " + path.string());
  }
  if (!written) unlink(temporary.c_str());
  return written;
}

std::string ToText(const VeskAdsManager& asset) {
  // FieldsOf gives writable pointers, hence the copy.
  VeskAdsManager copy = asset;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const AssetField& field : FieldsOf(copy))
    std::visit([&](auto* value) { out[field.name] = *value; }, field.value);
  // Invalid UTF-8 is replaced; the default handler would throw.
  return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<VeskAdsManager> FromText(const std::string& text, std::string& error) {
  VeskAdsManager asset;
  // Malformed text gives a discarded value, which also fails the object test below.
  auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) {
    error = "the asset is not a JSON object";
    return std::nullopt;
  }
  std::vector<qf::json::Problem> problems;
  std::vector<AssetField> fields = FieldsOf(asset);
  for (const AssetField& field : fields)
    std::visit([&](auto* value) { qf::json::detail::ReadField(document, field.name.c_str(), *value, problems); },
               field.value);
  if (!problems.empty()) {
    error = "the asset cannot be read: " + problems.front().message;
    return std::nullopt;
  }
  // A field this tool does not know would be lost at the next write.
  for (const auto& item : document.items()) {
    const std::string& key = item.key();
    if (std::none_of(fields.begin(), fields.end(), [&](const AssetField& f) { return f.name == key; })) {
      error = "the asset has a field this tool does not know: \"" + key + "\"";
      return std::nullopt;
    }
  }
  return asset;
}

std::optional<VeskAdsManager> Open(const fs::path& project, bool& created, std::string& error) {
  auto file = InProject(project, VeskAdsManager::AdsAssetFile, error);
  if (!file) return std::nullopt;
  created = !fs::exists(*file);
  if (!created) {
    auto text = ReadText(*file, error);
    if (!text) return std::nullopt;
    auto asset = FromText(*text, error);
    if (!asset) error = file->string() + ": " + error;
    return asset;
  }
  // A new asset starts from the shipped document, as the editor's would.
  VeskAdsManager asset;
  // Failures here are not reported: without a readable document the new asset keeps its defaults.
  std::string ignored;
  if (auto document = InProject(project, asset.androidJsonfile, ignored))
    if (auto text = ReadText(*document, ignored)) asset.loadValues(*text);
  return asset;
}

bool Store(const fs::path& project, const VeskAdsManager& asset, std::string& error) {
  auto file = InProject(project, VeskAdsManager::AdsAssetFile, error);
  if (!file) return false;
  std::error_code failed;
  // An existing folder is no error, and mkstemp would not create a missing one.
  fs::create_directories(file->parent_path(), failed);
  if (failed) {
    error = "cannot make " + file->parent_path().string() + ": " + failed.message();
    return false;
  }
  return WriteAtomically(*file, ToText(asset), error);
}

}  // namespace AssetStore
