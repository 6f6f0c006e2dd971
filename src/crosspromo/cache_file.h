#pragma once
// The house ads' cache files in the persistent data folder, and their reading of the
// configuration lists (AdConstants::crossPromoArray, crossPromoVideoAd), which may be shorter
// than the positions they read.
#include <string>
#include <string_view>
#include <vector>

namespace HouseAdCache {

// The string at `position`, or the empty text past the end of the list.
std::string At(const std::vector<std::string>& list, size_t position);

// The cache file name at `position`: `fallback` when the list is too short, and also, with a
// logged error, when the configured name is not a plain file name (empty, a folder separator,
// ".."), so configuration can never point a write outside the data folder.
std::string FileName(const std::vector<std::string>& list, size_t position, std::string_view fallback);

// The persistent data folder, a "/" and the name.
std::string Path(const std::string& fileName);
bool Exists(const std::string& path);

// Writes the bytes under a temporary name beside `path` and renames it into place, so a
// reader never sees half a file. Returns the error's text, empty on success.
std::string Write(const std::string& path, std::string_view bytes);

}  // namespace HouseAdCache
