#include "engine/json/mapper.h"

#include <algorithm>

namespace qf::json {
namespace {

using nlohmann::json;

constexpr std::size_t kExcerptLimit = 80;
constexpr int kExcerptDepth = 4;
constexpr std::size_t kReasonLimit = 200;

// Writes `value` until the excerpt is long enough. Depth is bounded on purpose: a document may
// nest arrays far deeper than a full recursive dump could walk without running out of stack.
void AppendExcerpt(const json& value, std::string& out, int depth) {
  if (out.size() > kExcerptLimit) return;
  if (value.is_structured()) {
    const bool isArray = value.is_array();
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
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "...";
}

std::string Excerpt(const json& value) {
  std::string out;
  AppendExcerpt(value, out, 0);
  return Shorten(std::move(out), kExcerptLimit);
}

const char* KindName(const json& value) {
  switch (value.type()) {
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::null: return "null";
    default: return "a number";
  }
}

// Finds where the parser gave up: the byte position of the character it stopped at, and why.
// Only runs on the failure path, so the document is read a second time without building a tree.
struct Locator : nlohmann::json_sax<json> {
  std::size_t position = 0;
  std::string reason;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& ex) override {
    position = at;
    reason = ex.what();
    return false;
  }
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." keeps
// only what went wrong; where is reported separately. The parser may quote raw bytes of the
// document, so the result is made valid UTF-8 before it reaches the log.
std::string Reason(std::string what) {
  if (!what.empty() && what[0] == '[') {
    if (auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
  }
  if (what.rfind("parse error", 0) == 0) {
    if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
  }
  std::string quoted = json(Shorten(std::move(what), kReasonLimit)).dump(-1, ' ', false, json::error_handler_t::replace);
  return json::parse(quoted).get<std::string>();
}

// `position` counts the character the parser stopped at, from 1; a newline belongs to the line it
// ends.
Problem NotJsonAt(std::string_view text, std::size_t position, const std::string& reason) {
  const std::size_t before = std::min(position > 0 ? position - 1 : 0, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < before; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  const std::size_t column = before - lineStart + 1;
  Problem problem{Problem::Kind::NotJson, "", "", line, column, ""};
  problem.message = "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                    Reason(reason);
  return problem;
}

Problem NotJson(std::string_view text) {
  Locator locator;
  json::sax_parse(text.begin(), text.end(), &locator);
  return NotJsonAt(text, locator.position, locator.reason);
}

Problem WrongKind(const char* key, const json& value, std::string_view expected) {
  Problem problem{Problem::Kind::WrongKind, key, Excerpt(value), 0, 0, ""};
  problem.message = problem.key + ": expected " + std::string(expected) + ", got " + problem.value;
  return problem;
}

}  // namespace

Problem BadValue(std::string key, const std::string& value, std::string_view expected) {
  Problem problem{Problem::Kind::BadValue, std::move(key), Excerpt(json(value)), 0, 0, ""};
  problem.message = problem.key + ": expected " + std::string(expected) + ", got " + problem.value;
  return problem;
}

namespace detail {

bool ParseObject(std::string_view text, json& out, std::vector<Problem>& problems) {
  out = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) {
    problems.push_back(NotJson(text));
    return false;
  }
  // The parser stops at a NUL byte as if the text ended there, so one found now follows the
  // document; JSON allows no raw NUL anywhere.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    problems.push_back(NotJsonAt(text, nul + 1, "a NUL byte after the document"));
    return false;
  }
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
  if (it->is_string()) field = it->get_ref<const std::string&>();
  else problems.push_back(WrongKind(key, *it, "a string"));
}

void ReadField(const json& object, const char* key, std::vector<std::string>& field, std::vector<Problem>& problems) {
  auto it = object.find(key);
  if (it == object.end()) return;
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
