/*
 * Keeps decoded pictures in one process-wide store, keyed by name. Put adds or replaces an entry,
 * Find only looks, and Sprite reads a file on the first miss and stores the result through Put.
 * Entries sit in a map, so a pointer from Find stays good through later Puts, until its entry is
 * removed or the store cleared.
 */
#include "engine/ui/textures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include <stb/stb_image.h>

#include "engine/platform/assets.h"
#include "engine/platform/log.h"

namespace qf::ui {
namespace {

struct Store {
  std::map<std::string, Textures::Entry, std::less<>> entries;
  std::map<std::string, bool, std::less<>> spritesTried;
  // One counter serves all names, so a name removed and put again gets a higher version, not a
  // repeated one.
  uint64_t nextVersion = 1;
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // Asks for 4 channels whatever the file holds, so the rows are RGBA; the buffer belongs to stb
  // and is copied before being freed.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                        &channels, 4);
  if (!data) return std::nullopt;
  Picture picture{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(data);
  return picture;
}

std::optional<PictureSize> PngOrJpegSize(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
  auto startsWith = [&](std::span<const uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  // The signature check keeps out the other formats stb would recognise.
  if (!startsWith(kPng) && !startsWith(kJpeg)) return std::nullopt;
  PictureSize size;
  int channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &size.width, &size.height, &channels))
    return std::nullopt;
  return size;
}

void Textures::Put(std::string_view name, Picture picture) {
  Store& store = TheStore();
  auto it = store.entries.find(name);
  if (it == store.entries.end()) it = store.entries.emplace(std::string(name), Entry{}).first;
  it->second.picture = std::move(picture);
  it->second.version = store.nextVersion++;
}

const Textures::Entry* Textures::Find(std::string_view name) {
  Store& store = TheStore();
  auto it = store.entries.find(name);
  return it == store.entries.end() ? nullptr : &it->second;
}

const Textures::Entry* Textures::Sprite(std::string_view name) {
  // A picture already put under this name wins over the file.
  if (const Entry* found = Find(name)) return found;
  Store& store = TheStore();
  if (name.empty() || store.spritesTried.contains(name)) return nullptr;
  // Marked before the file is opened, so a missing or broken one is tried once, not on each call.
  store.spritesTried.emplace(std::string(name), true);
  std::ifstream in(Assets::Path("textures/" + std::string(name) + ".png"), std::ios::binary);
  if (!in) return nullptr;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto picture = DecodePicture(bytes);
  if (!picture) {
    Log::Error("Sprite '" + std::string(name) + "' is not a readable picture");
    return nullptr;
  }
  Put(name, std::move(*picture));
  return Find(name);
}

void Textures::Remove(std::string_view name) {
  Store& store = TheStore();
  if (auto it = store.entries.find(name); it != store.entries.end()) store.entries.erase(it);
}

void Textures::Clear() {
  TheStore().entries.clear();
  // Forgetting the attempts lets sprites load from disk again.
  TheStore().spritesTried.clear();
}

}  // namespace qf::ui
