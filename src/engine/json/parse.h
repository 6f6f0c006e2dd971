#pragma once
// Parsing JSON text that comes from outside the program: asset files, the served ad document,
// driver lines, the makers' files. Nothing is thrown and nesting is bounded.
//
// The parser keeps its own stack on the heap, but copying, comparing and writing a value recurse
// once a level, and so do the readers built on it (a scene's `children`); a file nested 100,000
// deep would overflow the stack in any of them. So depth is checked before parsing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qf::json {

// The deepest nesting of arrays and objects accepted; the shipped files nest at most 17 deep.
constexpr int kMaxNesting = 128;

struct ParseError {
  std::size_t line = 0;    // counted from 1
  std::size_t column = 0;  // counted from 1
  bool tooDeep = false;    // valid or not, it nests deeper than kMaxNesting
  std::string reason;      // why the parser stopped (not JSON only); one line of valid UTF-8

  // "not valid JSON at line 3, column 7: REASON", or "nested deeper than 128 arrays and objects
  // at line 3, column 7".
  std::string message() const;
};

// One document, or nullopt with `error` set: not JSON, a number beyond a double's range, a NUL
// byte, or nesting deeper than kMaxNesting.
std::optional<nlohmann::json> Parse(std::string_view text, ParseError* error = nullptr);

}  // namespace qf::json
