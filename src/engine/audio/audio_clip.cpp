/*
 * Turns a clip name into a file in the assets folder and reads clips from scene JSON. Both uses go
 * through Named, which checks the name before it builds a path from it and then looks on disk; Set
 * turns its error text into a FieldError.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <filesystem>

#include "engine/platform/assets.h"

namespace qf {
namespace {

// Letters, digits, '_' and '-' only: a name from a file or a driver line never leaves audio/.
bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

}  // namespace

std::optional<AudioClip> AudioClip::Named(const std::string& name, std::string* error) {
  if (!PlainName(name)) {
    if (error) *error = "'" + name + "' is not an audio clip name (letters, digits, '_' and '-')";
    return std::nullopt;
  }
  // The .wav is tried first, so it wins when both files exist.
  for (const char* extension : {".wav", ".ogg"}) {
    std::string path = Assets::Path("audio/" + name + extension);
    std::error_code ec;
    // With the error_code a file system failure counts as false instead of throwing, so the next
    // extension is still tried.
    if (std::filesystem::is_regular_file(path, ec)) return AudioClip{name, path};
  }
  if (error) *error = "no audio clip '" + name + "' (" + Assets::Path("audio/" + name) + ".wav or .ogg)";
  return std::nullopt;
}

void ValueTraits<AudioClip>::Set(AudioClip& clip, const Json& j, RefResolver&) {
  if (!j.is_string()) detail::Mismatch("an audio clip name", j);
  std::string name = j.get<std::string>();
  if (name.empty()) {
    clip = {};
    return;
  }
  std::string error;
  auto found = AudioClip::Named(name, &error);
  if (!found) throw FieldError(error);
  clip = std::move(*found);
}

}  // namespace qf
