#pragma once
// Pictures by name, in memory, as RGBA8 rows from the top. Downloads and video frames put
// theirs here under a name that a RawImage shows; the window uploads a texture again whenever
// its version changes. Sprites (assets/textures/NAME.png) load here on first use.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qf::ui {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// PNG, JPEG and the other formats stb_image reads; nothing for bytes that are not a picture.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);

struct PictureSize {
  int width = 0;
  int height = 0;
};
// The size a PNG or JPEG declares in its header, read without decoding anything, so that a
// picture too large to hold can be refused before it costs memory; none for other bytes.
std::optional<PictureSize> PngOrJpegSize(std::span<const uint8_t> bytes);

class Textures {
 public:
  struct Entry {
    Picture picture;
    uint64_t version = 0;  // grows each time the picture is replaced
  };
  static void Put(std::string_view name, Picture picture);
  static const Entry* Find(std::string_view name);
  // A sprite by name from the assets' textures folder, decoded once; null when there is none.
  static const Entry* Sprite(std::string_view name);
  static void Remove(std::string_view name);
  static void Clear();
};

}  // namespace qf::ui

namespace qf::needs {
// A sprite name that must find its picture (assets/textures/NAME.png); empty names no sprite.
template <class T>
auto Sprite(std::string T::*member) {
  return [member](const T& c) -> std::string {
    const std::string& name = c.*member;
    if (name.empty() || ui::Textures::Sprite(name)) return {};
    return "no picture textures/" + name + ".png";
  };
}
}  // namespace qf::needs
