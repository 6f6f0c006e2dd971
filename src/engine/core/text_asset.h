#pragma once
// A text file of the assets folder set as a field in a scene: written as its path relative to
// the assets folder ("config/androidJson.json"); its text is read when the scene loads, so a
// missing file refuses the scene instead of failing later.
#include <string>

#include "engine/reflect/value.h"

namespace qf {

struct TextAsset {
  std::string path;
  std::string text;
};

template <>
struct ValueTraits<TextAsset> {
  static constexpr const char* name = "text asset";
  static Json Get(const TextAsset& asset) { return asset.path; }
  static void Set(TextAsset& asset, const Json& j, RefResolver& refs);
};

}  // namespace qf
