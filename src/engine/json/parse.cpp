#include "engine/json/parse.h"

#include <algorithm>

namespace qf::json {
namespace {

using nlohmann::json;

constexpr std::size_t kReasonLimit = 200;

// Where the first array or object deeper than kMaxNesting opens, if one does. Brackets inside
// strings do not count; text that does not balance is left for the parser to refuse.
std::optional<std::size_t> TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// Finds where the parser gave up: the byte position of the character it stopped at, and why.
// Only runs on the failure path, so the text is read a second time without building a tree.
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
// text, and the cut may split a character, so the result is made valid UTF-8.
std::string Reason(std::string what) {
  if (!what.empty() && what[0] == '[') {
    if (auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
  }
  if (what.rfind("parse error", 0) == 0) {
    if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
  }
  if (what.size() > kReasonLimit) what = what.substr(0, kReasonLimit) + "...";
  std::string quoted = json(what).dump(-1, ' ', false, json::error_handler_t::replace);
  return json::parse(quoted).get<std::string>();
}

// `position` counts the character, from 1; a newline belongs to the line it ends.
void Place(std::string_view text, std::size_t position, ParseError& error) {
  const std::size_t before = std::min(position > 0 ? position - 1 : 0, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < before; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  error.line = line;
  error.column = before - lineStart + 1;
}

void Fail(ParseError* error, std::string_view text, std::size_t position, bool tooDeep, std::string reason) {
  if (!error) return;
  *error = ParseError{0, 0, tooDeep, std::move(reason)};
  Place(text, position, *error);
}

}  // namespace

std::string ParseError::message() const {
  const std::string where = " at line " + std::to_string(line) + ", column " + std::to_string(column);
  if (tooDeep) return "nested deeper than " + std::to_string(kMaxNesting) + " arrays and objects" + where;
  return "not valid JSON" + where + ": " + reason;
}

std::optional<json> Parse(std::string_view text, ParseError* error) {
  if (auto deep = TooDeepAt(text)) {
    Fail(error, text, *deep + 1, true, "");
    return std::nullopt;
  }
  try {
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      Locator locator;
      json::sax_parse(text.begin(), text.end(), &locator);
      Fail(error, text, locator.position, false, Reason(locator.reason));
      return std::nullopt;
    }
    // The parser stops at a NUL byte as if the text ended there, so one found now follows the
    // document; JSON allows no raw NUL anywhere.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
      Fail(error, text, nul + 1, false, "a NUL byte after the document");
      return std::nullopt;
    }
    return value;
  } catch (const std::exception& e) {  // out of memory, or a parser fault that is not its input's
    Fail(error, text, 0, false, Reason(e.what()));
    return std::nullopt;
  }
}

}  // namespace qf::json
