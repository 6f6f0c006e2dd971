#pragma once
// The animation data files (assets/animators/NAME.json, assets/timelines/NAME.json): looked up
// by a plain name, read strictly (an unknown key or a value of the wrong kind refuses the file,
// with one message naming the file and the place), and shared: a file whose text has not changed
// is parsed once, however many components use it.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/value.h"

namespace qf::anim {

// A refusal while reading a data file; the text says where and why.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest number a data file may give anywhere: past it a float loses whole units, and past
// 3.4e38 it becomes infinity.
constexpr double kMaxMagnitude = 1e6;

// One JSON object of a data file. `where` prefixes every message ("states[2] 'Punch'").
// Finish() refuses the keys that were never asked for.
class ObjectReader {
 public:
  ObjectReader(const Json& object, std::string where);

  bool Has(const char* key) const { return object_.contains(key); }
  const Json& Raw(const char* key);  // present, of any kind
  std::string String(const char* key);
  // Any number a float holds closely: at most kMaxMagnitude either side of 0.
  double Number(const char* key);
  double Number(const char* key, double fallback);
  // A number from `min` to `max`; absent reads as `fallback`.
  double Number(const char* key, double min, double max);
  double Number(const char* key, double min, double max, double fallback);
  int Integer(const char* key);
  bool Bool(const char* key, bool fallback);
  Vec3 Vector(const char* key, Vec3 fallback);
  const Json& Array(const char* key);  // absent reads as an empty array
  void Finish() const;

  [[noreturn]] void Fail(const std::string& what) const;
  const std::string& where() const { return where_; }

 private:
  const Json& Take(const char* key);
  const Json& object_;
  std::string where_;
  std::vector<std::string> used_;
};

// Names a file directly inside its folder: letters, digits, spaces, '_' and '-' only, so a name
// written in a scene can never reach outside the assets folder.
bool IsPlainName(std::string_view name);

// The file FOLDER/NAME.json of the assets folder: its label ("FOLDER/NAME.json"), path and text.
bool ReadDataFile(const std::string& folder, std::string_view name, std::string& label, std::string& path,
                  std::string& text, std::string* error);
bool ParseDataFile(const std::string& path, Json& document, std::string* error);

// The built files of one folder, by path. A file whose text has not changed since it was last
// built is reused, so two hundred animators of one controller share one copy.
template <class T>
class SharedFiles {
 public:
  // Builds a document of the given name; throws DataError.
  using Parse = std::shared_ptr<const T> (*)(const Json& document, const std::string& name);
  SharedFiles(std::string folder, Parse parse) : folder_(std::move(folder)), parse_(parse) {}

  // Null, with `error` set, when the name is not plain or the file cannot be read, is not JSON
  // or is refused.
  std::shared_ptr<const T> Load(std::string_view name, std::string* error) {
    std::string label, path, text;
    if (!ReadDataFile(folder_, name, label, path, text, error)) return nullptr;
    auto found = built_.find(path);
    if (found != built_.end() && found->second.text == text) return found->second.value;
    Json document;
    if (!ParseDataFile(path, document, error)) return nullptr;
    try {
      auto value = parse_(document, std::string(name));
      built_[path] = {std::move(text), value};
      return value;
    } catch (const DataError& e) {
      if (error) *error = label + ": " + e.what();
      return nullptr;
    } catch (const Json::exception& e) {  // a reader's slip is still the file's refusal, never a crash
      if (error) *error = label + ": " + e.what();
      return nullptr;
    }
  }

 private:
  struct Built {
    std::string text;
    std::shared_ptr<const T> value;
  };
  std::string folder_;
  Parse parse_;
  std::unordered_map<std::string, Built> built_;
};

// The file FOLDER/NAME.json of the assets folder: its label, path and text.
bool ReadDataFile(const std::string& folder, std::string_view name, std::string& label, std::string& path,
                  std::string& text, std::string* error);
bool ParseDataFile(const std::string& path, Json& document, std::string* error);

}  // namespace qf::anim
