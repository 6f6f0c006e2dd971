#pragma once
// The JSON mapper: reads a document into a plain record and writes a record back, field by field.
//
// A record lists its fields, in declaration order, in a static JsonFields():
//
//   struct Profile {
//     std::string name = "You";
//     std::vector<std::string> tags;
//     static std::span<const qf::json::Field<Profile>> JsonFields();
//   };
//   // profile.cpp
//   std::span<const qf::json::Field<Profile>> Profile::JsonFields() {
//     static const qf::json::Field<Profile> fields[] = {{"name", &Profile::name}, {"tags", &Profile::tags}};
//     return fields;
//   }
//
// Reading starts from a freshly constructed record, so a missing key keeps its default. Keys are
// matched exactly (case matters) in any order; unknown keys are ignored. Nothing is thrown: every
// problem is reported, and the caller decides whether a record with problems is used.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::json {

template <class R>
struct Field {
  const char* key;  // the document's key, which is the field's name
  std::variant<std::string R::*, std::vector<std::string> R::*> member;
};

struct Problem {
  enum class Kind {
    NotJson,    // the text does not parse, or nests too deep; line and column say where reading stopped
    NotObject,  // it parses, but the document is not an object
    WrongKind,  // a known key holds a value of another kind than its field
    BadValue,   // the right kind, but refused by the record's own rules (reported by its owner)
  };
  Kind kind;
  std::string key;      // WrongKind, BadValue
  std::string value;    // WrongKind, BadValue: the value as JSON text, shortened when long
  std::size_t line = 0;    // NotJson, counted from 1
  std::size_t column = 0;  // NotJson, counted from 1
  std::string message;  // one line for the log that names all of the above
};

// A value as a message shows it: at most 80 characters, four levels deep, valid UTF-8.
std::string Excerpt(const nlohmann::json& value);

// "key: expected WHAT, got VALUE", with VALUE shortened as in Problem::value.
Problem BadValue(std::string key, const std::string& value, std::string_view expected);

template <class R>
struct Reading {
  R record{};  // the defaults, overwritten by every field the document supplied with the right kind
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
};

namespace detail {
// Parses `text` into `out`; false (with the problem recorded) unless it is a JSON object.
bool ParseObject(std::string_view text, nlohmann::json& out, std::vector<Problem>& problems);
// Copies the value under `key`, if present and of the field's kind; a wrong kind is recorded
// and leaves `field` as it was.
void ReadField(const nlohmann::json& object, const char* key, std::string& field, std::vector<Problem>& problems);
void ReadField(const nlohmann::json& object, const char* key, std::vector<std::string>& field,
               std::vector<Problem>& problems);
void AppendKey(std::string& out, const char* key);
void AppendValue(std::string& out, const std::string& value);
void AppendValue(std::string& out, const std::vector<std::string>& value);
}  // namespace detail

template <class R>
Reading<R> Read(std::string_view text) {
  Reading<R> reading;
  nlohmann::json doc;
  if (!detail::ParseObject(text, doc, reading.problems)) return reading;
  for (const Field<R>& field : R::JsonFields())
    std::visit([&](auto member) { detail::ReadField(doc, field.key, reading.record.*member, reading.problems); },
               field.member);
  return reading;
}

// Compact JSON, keys in declaration order. Bytes that are not UTF-8 are written as U+FFFD, as
// JSON has no way to carry them.
template <class R>
std::string Write(const R& record) {
  std::string out = "{";
  for (const Field<R>& field : R::JsonFields()) {
    if (out.size() > 1) out += ',';
    detail::AppendKey(out, field.key);
    std::visit([&](auto member) { detail::AppendValue(out, record.*member); }, field.member);
  }
  out += '}';
  return out;
}

}  // namespace qf::json
