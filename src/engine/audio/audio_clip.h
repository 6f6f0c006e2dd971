#pragma once
// A sound by name: the file NAME.wav or NAME.ogg in the assets folder's audio/. Written in scene
// files as its name ("button"); an empty name is no clip. A name that finds no file refuses the
// scene when it loads, instead of a silence found later.
#include <optional>
#include <string>

#include "engine/reflect/value.h"

namespace qf {

struct AudioClip {
  std::string name;
  std::string path;  // the file found for the name

  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip& other) const { return name == other.name; }

  // The clip of that name, or nullopt (with `error` set) when the name is not a plain file name
  // or no file has it.
  static std::optional<AudioClip> Named(const std::string& name, std::string* error = nullptr);
};

template <>
struct ValueTraits<AudioClip> {
  static constexpr const char* name = "audio clip";
  static Json Get(const AudioClip& clip) { return clip.name; }
  static void Set(AudioClip& clip, const Json& j, RefResolver& refs);
};

}  // namespace qf
