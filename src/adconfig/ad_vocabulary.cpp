/*
 * Turns the document's strings into numbers and reports text it cannot read as an empty optional,
 * a 0 or a bad part. ParseStrictInt is the base that ParseCount and ParsePriorityList go through,
 * while ParseMoreGamesChoice looks at one character.
 */
#include "adconfig/ad_vocabulary.h"

#include <charconv>

namespace AdVocabulary {
namespace {
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

std::optional<int> ParseStrictInt(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  // from_chars takes "-" but not "+": drop one "+", unless a second sign follows it.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars sets an error for empty text or a number too large for an int. It stops without an
  // error at the first character it cannot use, so the end test is what refuses "12x" and "1.5".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int ParseCount(std::string_view text) {
  std::optional<int> count = ParseStrictInt(text);
  return count && *count >= 1 ? *count : 0;
}

// "6++5" gives codes {6}, badPart 1 and an empty badText; the 5 is not read.
PriorityList ParsePriorityList(std::string_view list) {
  PriorityList parsed;
  for (std::size_t index = 0;; ++index) {
    const std::size_t plus = list.find('+');
    const std::string_view part = list.substr(0, plus);
    std::optional<int> code = ParseStrictInt(part);
    if (!code) {
      parsed.badPart = index;
      parsed.badText = std::string(part);
      return parsed;
    }
    parsed.codes.push_back(*code);
    if (plus == std::string_view::npos) return parsed;
    list.remove_prefix(plus + 1);
  }
}

std::optional<int> ParseMoreGamesChoice(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  return text.front() - '0';
}

}  // namespace AdVocabulary
