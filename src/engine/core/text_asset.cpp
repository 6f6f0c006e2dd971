/*
 * Loads a TextAsset from its JSON path, throwing FieldError when the path or file is refused.
 */
#include "engine/core/text_asset.h"

#include "engine/platform/assets.h"

namespace qf {

void ValueTraits<TextAsset>::Set(TextAsset& asset, const Json& j, RefResolver&) {
  if (!j.is_string()) detail::Mismatch("a path in the assets folder", j);
  std::string path = j.get<std::string>();
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos)
    throw FieldError("'" + path + "' is not a path inside the assets folder");
  std::string error;
  auto text = Assets::ReadText(Assets::Path(path), &error);
  if (!text) throw FieldError(error);
  // Assigned last, so a refused path or failed read leaves the old asset untouched.
  asset = {std::move(path), std::move(*text)};
}

}  // namespace qf
