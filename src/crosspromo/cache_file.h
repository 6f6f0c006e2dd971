#pragma once
// The house ads' cache files, in their own folder "houseads" under the persistent data folder,
// and their reading of the configuration lists (AdConstants::crossPromoArray,
// crossPromoVideoAd), which may be shorter than the positions they read.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/textures.h"

namespace HouseAdCache {

enum class Kind { Picture, Video };

// A cached picture may be at most this many pixels wide and high (64 MiB decoded).
inline constexpr int kMaxPictureSide = 4096;
inline constexpr size_t kMaxNameLength = 64;

// The string at `position`, or the empty text past the end of the list.
std::string At(const std::vector<std::string>& list, size_t position);

// The cache file name at `position`: `fallback` when the list is too short, and also, with a
// logged error, when the configured name is not a safe one: letters, digits, ".", "_" and "-",
// not starting with a dot, at most kMaxNameLength long, ending in a picture extension (.png,
// .jpg, .jpeg) or a video extension (.mp4, .webm) as `kind` asks.
std::string FileName(const std::vector<std::string>& list, size_t position, std::string_view fallback, Kind kind);

// "/houseads/NAME": where the file lives, relative to the persistent data folder.
std::string InDataFolder(const std::string& fileName);
// The persistent data folder followed by InDataFolder(fileName).
std::string Path(const std::string& fileName);
bool Exists(const std::string& path);

// Earlier versions kept the cache files directly in the data folder: a file of this name found
// there, and none in the cache folder, is moved into the cache folder (it is checked like
// every cached file when it is used).
void AdoptOldFile(const std::string& fileName);

// Removes a cached file that failed its check, with one logged error, so the next start
// downloads it again.
void Discard(const std::string& path, const std::string& fault);

// Why the bytes cannot be the house ad's picture (not PNG or JPEG, larger than
// kMaxPictureSide in either direction, not decodable), empty when they can; the size is
// checked from the header before anything is decoded. `decoded` receives the picture.
std::string CheckPicture(std::string_view bytes, std::optional<qf::ui::Picture>& decoded);

// Why the file cannot be played as the house ad's video (FFmpeg cannot open it, it holds no
// video stream, no length or no first frame), empty when it can.
std::string CheckVideo(const std::string& path);

// Writes the bytes under "NAME.part" in the cache folder, runs `check` on that file (its fault
// text, empty to accept) and renames it into place, so a reader never sees half a file or one
// that failed its check. Nothing is left behind on failure.
using FileCheck = std::function<std::string(const std::string& partPath)>;
struct Written {
  std::string refused;  // the check's fault
  std::string error;    // why the file could not be written
  bool ok() const { return refused.empty() && error.empty(); }
};
Written Write(const std::string& path, std::string_view bytes, const FileCheck& check = {});

}  // namespace HouseAdCache
