/*
 * Finds a data file by its plain name, reads its text and JSON, and checks each JSON object as
 * values are taken from it. Getters note the keys they take, and Finish compares the object's keys
 * with those notes, so it must come after the last getter. A fault in the content is thrown as
 * DataError through Fail, while the two file functions return false and pass the error text back.
 */
#include "engine/anim/data_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/platform/assets.h"

namespace qf::anim {
namespace {

// Prints a bound without padding zeros: 0.01 stays 0.01 and 1e6 becomes 1000000.
std::string Shown(double bound) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", bound);
  return text;
}

}  // namespace

ObjectReader::ObjectReader(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
  if (!object_.is_object()) Fail("expected an object, got " + detail::Describe(object_));
}

// The reader of a whole document has an empty place, so its message carries no leading colon.
void ObjectReader::Fail(const std::string& what) const {
  throw DataError(where_.empty() ? what : where_ + ": " + what);
}

// Callers check Has first, because at() throws the JSON library's own exception for an absent key
// instead of a DataError.
const Json& ObjectReader::Take(const char* key) {
  used_.emplace_back(key);
  return object_.at(key);
}

const Json& ObjectReader::Raw(const char* key) {
  if (!Has(key)) Fail(std::string("missing '") + key + "'");
  return Take(key);
}

std::string ObjectReader::String(const char* key) {
  const Json& j = Raw(key);
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    Fail(std::string("'") + key + "': expected a name, got " + detail::Describe(j));
  return j.get<std::string>();
}

double ObjectReader::Number(const char* key) { return Number(key, -kMaxMagnitude, kMaxMagnitude); }

double ObjectReader::Number(const char* key, double fallback) { return Has(key) ? Number(key) : fallback; }

double ObjectReader::Number(const char* key, double min, double max) {
  const Json& j = Raw(key);
  if (!j.is_number()) Fail(std::string("'") + key + "': expected a number, got " + detail::Describe(j));
  const double value = j.get<double>();
  // Written as a negated range test so that NaN, which compares false with both bounds, is refused
  // too.
  if (!(value >= min && value <= max))
    Fail(std::string("'") + key + "' must lie between " + Shown(min) + " and " + Shown(max) + ", got " +
         detail::Describe(j));
  return value;
}

double ObjectReader::Number(const char* key, double min, double max, double fallback) {
  return Has(key) ? Number(key, min, max) : fallback;
}

int ObjectReader::Integer(const char* key) {
  const Json& j = Raw(key);
  // The kind follows how the number is written, so 3.0 counts as a float and is refused.
  if (!j.is_number_integer() || !std::in_range<int>(j.get<int64_t>()))
    Fail(std::string("'") + key + "': expected a whole number, got " + detail::Describe(j));
  return j.get<int>();
}

bool ObjectReader::Bool(const char* key, bool fallback) {
  if (!Has(key)) return fallback;
  const Json& j = Take(key);
  if (!j.is_boolean()) Fail(std::string("'") + key + "': expected true or false, got " + detail::Describe(j));
  return j.get<bool>();
}

Vec3 ObjectReader::Vector(const char* key, Vec3 fallback) {
  if (!Has(key)) return fallback;
  const Json& j = Take(key);
  // The kind is tested first, since get<double>() throws on a string or a list.
  auto fits = [](const Json& n) { return n.is_number() && std::fabs(n.get<double>()) <= kMaxMagnitude; };
  if (!j.is_array() || j.size() != 3 || !std::all_of(j.begin(), j.end(), fits))
    Fail(std::string("'") + key + "': expected [x, y, z] of numbers up to 1e6 either side of 0, got " + detail::Describe(j));
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

const Json& ObjectReader::Array(const char* key) {
  // Static, because the caller receives a reference that must outlive this call.
  static const Json empty = Json::array();
  if (!Has(key)) return empty;
  const Json& j = Take(key);
  if (!j.is_array()) Fail(std::string("'") + key + "': expected a list, got " + detail::Describe(j));
  return j;
}

void ObjectReader::Finish() const {
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) Fail("unknown key '" + it.key() + "'");
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    // The cast matters: isalnum is undefined for a negative char, which a byte of a UTF-8 name can
    // be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-';
  });
}

bool ReadDataFile(const std::string& folder, std::string_view name, std::string& label, std::string& path,
                  std::string& text, std::string* error) {
  label = folder + "/" + std::string(name) + ".json";
  // Checked before the path is made, so a name such as '../x' never reaches the file system.
  if (!IsPlainName(name)) {
    if (error) *error = "'" + std::string(name) + "' is not a plain file name of " + folder + "/";
    return false;
  }
  path = Assets::Path(label);
  auto read = Assets::ReadText(path, error);
  if (!read) return false;
  text = std::move(*read);
  return true;
}

// Kept apart from ReadDataFile so that SharedFiles can compare the text first and skip this step
// when it is unchanged. On failure the document is left as it was.
bool ParseDataFile(const std::string& path, Json& document, std::string* error) {
  auto parsed = Assets::ReadJson(path, error);
  if (!parsed) return false;
  document = std::move(*parsed);
  return true;
}

}  // namespace qf::anim
