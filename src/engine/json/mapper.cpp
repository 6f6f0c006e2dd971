/*
 * Does the type-checked half of reading and writing records as JSON, and words the problems found
 * on the way. On reading, ParseObject turns the text into an object, then a ReadField overload per
 * field kind copies a value or appends a Problem, so one bad field does not stop the others. On
 * writing, AppendKey and AppendValue add escaped pieces to one string, and the caller supplies the
 * commas between fields.
 */
#include "engine/json/mapper.h"

#include "engine/json/parse.h"

#include <algorithm>

namespace qf::json {
namespace {

using nlohmann::json;

constexpr std::size_t kExcerptLimit = 80;
constexpr int kExcerptDepth = 4;

// Writes `value` until the excerpt is long enough. Depth is bounded on purpose: a document may
// nest arrays far deeper than a full recursive dump could walk without running out of stack.
void AppendExcerpt(const json& value, std::string& out, int depth) {
  // Stops only once past the limit, never at it, so Shorten can tell that something was left out
  // and adds the dots.
  if (out.size() > kExcerptLimit) return;
  if (value.is_structured()) {
    const bool isArray = value.is_array();
    // The outermost value has depth 0, so [[[[[1]]]]] comes out as [[[[[...]]]]].
    if (value.empty() || depth >= kExcerptDepth) {
      out += value.empty() ? (isArray ? "[]" : "{}") : (isArray ? "[...]" : "{...}");
      return;
    }
    out += isArray ? '[' : '{';
    bool first = true;
    for (auto it = value.begin(); it != value.end() && out.size() <= kExcerptLimit; ++it) {
      if (!first) out += ',';
      first = false;
      if (!isArray) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ':';
      AppendExcerpt(*it, out, depth + 1);
    }
    out += isArray ? ']' : '}';
    return;
  }
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Cuts at a character boundary, so the excerpt stays valid UTF-8.
std::string Shorten(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[cut] is the first byte dropped. If a two-byte character fills bytes 79 and 80, cut moves
  // from 80 to 79 and the character goes whole.
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "...";
}

const char* KindName(const json& value) {
  switch (value.type()) {
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::null: return "null";
    // ParseObject asks only about parsed values that are not objects, so just numbers are left
    // here.
    default: return "a number";
  }
}

Problem WrongKind(const char* key, const json& value, std::string_view expected) {
  Problem problem{Problem::Kind::WrongKind, key, Excerpt(value), 0, 0, ""};
  problem.message = problem.key + ": expected " + std::string(expected) + ", got " + problem.value;
  return problem;
}

}  // namespace

std::string Excerpt(const json& value) {
  std::string out;
  AppendExcerpt(value, out, 0);
  return Shorten(std::move(out), kExcerptLimit);
}

Problem BadValue(std::string key, const std::string& value, std::string_view expected) {
  Problem problem{Problem::Kind::BadValue, std::move(key), Excerpt(json(value)), 0, 0, ""};
  // Reads problem.key because `key` has been moved from.
  problem.message = problem.key + ": expected " + std::string(expected) + ", got " + problem.value;
  return problem;
}

namespace detail {

bool ParseObject(std::string_view text, json& out, std::vector<Problem>& problems) {
  ParseError error;
  auto parsed = Parse(text, &error);
  if (!parsed) {
    problems.push_back({Problem::Kind::NotJson, "", "", error.line, error.column, error.message()});
    return false;
  }
  out = std::move(*parsed);
  if (!out.is_object()) {
    problems.push_back({Problem::Kind::NotObject, "", "", 0, 0,
                        std::string("the document is not a JSON object but ") + KindName(out)});
    return false;
  }
  return true;
}

void ReadField(const json& object, const char* key, std::string& field, std::vector<Problem>& problems) {
  auto it = object.find(key);
  if (it == object.end()) return;
  // A null is a wrong kind too, not a missing key.
  if (it->is_string()) field = it->get_ref<const std::string&>();
  else problems.push_back(WrongKind(key, *it, "a string"));
}

void ReadField(const json& object, const char* key, std::vector<std::string>& field, std::vector<Problem>& problems) {
  auto it = object.find(key);
  if (it == object.end()) return;
  // The array test must come first: iterating a lone string yields that string, which would pass.
  // An empty array passes and empties the field, while ["a", 1] is refused before the field is
  // touched.
  const bool strings = it->is_array() && std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_string(); });
  if (!strings) {
    problems.push_back(WrongKind(key, *it, "an array of strings"));
    return;
  }
  field.clear();
  for (const json& item : *it) field.push_back(item.get_ref<const std::string&>());
}

void AppendKey(std::string& out, const char* key) {
  AppendValue(out, std::string(key));
  out += ':';
}

void AppendValue(std::string& out, const std::string& value) {
  // The replace handler matters: by default dump throws on bytes that are not UTF-8.
  out += json(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

void AppendValue(std::string& out, const std::vector<std::string>& value) {
  out += '[';
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i > 0) out += ',';
    AppendValue(out, value[i]);
  }
  out += ']';
}

}  // namespace detail
}  // namespace qf::json
