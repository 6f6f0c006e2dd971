/*
 * Turns configured names into paths inside the cache folder and lets content in only after a
 * check. Callers take a name from FileName, pass it to AdoptOldFile, build the full path with
 * Path, and then test the file with Exists and a Check function; adopting has to come before the
 * test, or an old file is missed. New content goes through Write, which fills a side file and
 * renames it over the target, while Discard drops a cached file that turned out bad. Checks return
 * their fault as text, with empty meaning accepted.
 */
#include "crosspromo/cache_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/video/video_decoder.h"

namespace HouseAdCache {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "houseads";

// Only the name is lowered, so suffixes must be given in lower case: "AD.PNG" matches ".png". The
// name must be longer than the suffix, which rejects a bare ".png" and keeps the iterator
// arithmetic in range.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  return name.size() > suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - ptrdiff_t(suffix.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

bool HasExtensionOf(std::string_view name, Kind kind) {
  static constexpr std::string_view kPicture[] = {".png", ".jpg", ".jpeg"};
  static constexpr std::string_view kVideo[] = {".mp4", ".webm"};
  std::span<const std::string_view> allowed =
      kind == Kind::Picture ? std::span<const std::string_view>(kPicture) : std::span<const std::string_view>(kVideo);
  return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view e) { return EndsWithNoCase(name, e); });
}

// Safe characters only, so a name can neither leave the cache folder nor be a hidden file, and
// always the extension of its kind, so it can never be a name of the game's own files.
bool IsSafeName(std::string_view name, Kind kind) {
  // The cast is needed because isalnum is undefined for a negative char, which bytes above 127 are
  // where char is signed.
  auto safe = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'; };
  return !name.empty() && name.size() <= kMaxNameLength && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), safe) && HasExtensionOf(name, kind);
}

fs::path Folder() { return fs::path(qf::Application::persistentDataPath()) / kFolder; }

}  // namespace

std::string At(const std::vector<std::string>& list, size_t position) {
  return position < list.size() ? list[position] : std::string();
}

// The fallback is returned unchecked, so callers must pass a name that would itself pass
// IsSafeName. An empty string inside the list counts as unsafe and is logged; a list that is too
// short is not.
std::string FileName(const std::vector<std::string>& list, size_t position, std::string_view fallback, Kind kind) {
  if (position >= list.size()) return std::string(fallback);
  const std::string& name = list[position];
  if (IsSafeName(name, kind)) return name;
  qf::Log::Error("house ad cache file name \"" + name + "\" is not a safe " +
                 (kind == Kind::Picture ? "picture" : "video") + " file name; using \"" + std::string(fallback) +
                 "\"");
  return std::string(fallback);
}

std::string InDataFolder(const std::string& fileName) { return std::string("/") + kFolder + "/" + fileName; }

std::string Path(const std::string& fileName) { return qf::Application::persistentDataPath() + InDataFolder(fileName); }

bool Exists(const std::string& path) {
  std::error_code ec;
  // The error code overload does not throw: a path that cannot be examined counts as no file, and
  // so does a directory.
  return fs::is_regular_file(path, ec);
}

void AdoptOldFile(const std::string& fileName) {
  fs::path old = fs::path(qf::Application::persistentDataPath()) / fileName;
  std::error_code ec;
  // A rename can replace an existing file, so one already in the cache folder wins and the old one
  // stays where it is.
  if (!fs::is_regular_file(old, ec) || fs::exists(Path(fileName), ec)) return;
  fs::create_directories(Folder(), ec);
  fs::rename(old, Path(fileName), ec);
  if (ec) qf::Log::Warning("house ad cache: cannot move " + old.string() + " into " + Folder().string() + ": " + ec.message());
}

void Discard(const std::string& path, const std::string& fault) {
  std::error_code ec;
  fs::remove(path, ec);
  qf::Log::Error("house ad cache file " + path + " " + fault + "; removed it, it is downloaded again");
}

std::string CheckPicture(std::string_view bytes, std::optional<qf::ui::Picture>& decoded) {
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::optional<qf::ui::PictureSize> size = qf::ui::PngOrJpegSize(data);
  if (!size) return "is not a PNG or JPEG picture";
  // A side of exactly 4096 passes and 4097 is refused, with `decoded` left untouched.
  if (size->width > kMaxPictureSide || size->height > kMaxPictureSide)
    return "is " + std::to_string(size->width) + "x" + std::to_string(size->height) + " pixels, more than " +
           std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide);
  decoded = qf::ui::DecodePicture(data);
  if (!decoded) return "cannot be decoded";
  return {};
}

std::string CheckVideo(const std::string& path) {
  std::string error;
  auto decoder = qf::video::VideoDecoder::Open(path, error);
  if (!decoder) return "cannot be played (" + error + ")";
  // The negated comparison refuses a NaN length along with zero and negative ones.
  if (!(decoder->duration() > 0)) return "cannot be played (no length)";
  if (!decoder->Next()) return "cannot be played (no first frame" + (decoder->error().empty() ? "" : ": " + decoder->error()) + ")";
  return {};
}

Written Write(const std::string& path, std::string_view bytes, const FileCheck& check) {
  std::error_code ec;
  // A failure here is not examined, since opening the side file then fails and is reported.
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string partial = path + ".part";
  fs::remove(partial, ec);  // a link left there must not be written through
  {
    // The enclosing block closes the stream before the check opens the file by its path and before
    // the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return {.refused = {}, .error = "cannot write " + partial + ": " + std::strerror(errno)};
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Forces buffered bytes out so that a full disk shows up in the test below; the destructor
    // would swallow the error.
    out.flush();
    if (!out) {
      fs::remove(partial, ec);
      return {.refused = {}, .error = "cannot write " + partial};
    }
  }
  if (check) {
    if (std::string fault = check(partial); !fault.empty()) {
      fs::remove(partial, ec);
      return {.refused = fault, .error = {}};
    }
  }
  // The side file lies in the same folder as its target, so this is a plain rename that replaces
  // any older file.
  fs::rename(partial, path, ec);
  if (ec) {
    // Taken before the removal, which reuses `ec` and would overwrite the reason.
    std::string why = ec.message();
    fs::remove(partial, ec);
    return {.refused = {}, .error = "cannot rename " + partial + " to " + path + ": " + why};
  }
  return {};
}

}  // namespace HouseAdCache
