#pragma once
// How reflected values read and write themselves as JSON, and how a field path walks into them.
// Scene files, button wiring, delayed calls and the driver all go through these traits.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf {

using Json = nlohmann::json;
class GameObject;
class Component;

// A value that does not fit its field (wrong kind, unknown enumeration member, missing reference).
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Turns a reference written in a file or a driver line into an object.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Null when the reference names nothing; the caller reports the error.
  virtual GameObject* Resolve(const Json& ref) = 0;
};

struct ValueOps;

// Where a field path currently stands: an object, a component, or a typed value in memory.
struct PathNode {
  GameObject* object = nullptr;
  Component* component = nullptr;
  void* value = nullptr;
  const ValueOps* ops = nullptr;

  bool empty() const { return !object && !component && !value; }
  static PathNode Of(GameObject* go) { return {go, nullptr, nullptr, nullptr}; }
  static PathNode Of(Component* c) { return {nullptr, c, nullptr, nullptr}; }
};

struct ValueOps {
  std::string typeName;
  Json (*get)(const void* value);
  void (*set)(void* value, const Json& json, RefResolver& refs);
  PathNode (*step)(void* value, std::string_view key);  // empty node when the key leads nowhere
};

template <class T, class = void>
struct ValueTraits;  // specialised below and beside the engine's value types

template <class T>
const ValueOps* OpsOf();

namespace detail {
inline PathNode NoStep(void*, std::string_view) { return {}; }

// A value as an error message shows it: at most a line, a few levels deep, and safe for any
// bytes a file or a driver line holds. A plain dump would recurse once per nesting level (a line
// of a million '[' overflows the stack) and throws on text that is not UTF-8.
inline void DescribeInto(std::string& out, const Json& j, int depth) {
  constexpr size_t kBudget = 160;
  if (out.size() > kBudget) return;
  if (!j.is_structured()) {
    std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    out += text.size() > kBudget ? text.substr(0, kBudget) + "..." : text;
    return;
  }
  const bool array = j.is_array();
  if (depth >= 4 && !j.empty()) {
    out += array ? "[...]" : "{...}";
    return;
  }
  out += array ? '[' : '{';
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (out.size() > kBudget) {
      out += "...";
      break;
    }
    if (!first) out += ',';
    first = false;
    if (!array) {
      DescribeInto(out, Json(it.key()), depth + 1);
      out += ':';
    }
    DescribeInto(out, it.value(), depth + 1);
  }
  out += array ? ']' : '}';
}
inline std::string Describe(const Json& j) {
  std::string out;
  DescribeInto(out, j, 0);
  return out;
}

[[noreturn]] inline void Mismatch(const char* want, const Json& got) {
  throw FieldError(std::string("expected ") + want + ", got " + Describe(got));
}

// A field path's list index: digits only, below `size`. An index too large for size_t is no
// index at all (it must not wrap round to a small one).
inline std::optional<size_t> PathIndex(std::string_view key, size_t size) {
  size_t index = 0;
  const char* end = key.data() + key.size();
  auto [stop, fault] = std::from_chars(key.data(), end, index);
  if (key.empty() || fault != std::errc() || stop != end || index >= size) return std::nullopt;
  return index;
}
}  // namespace detail

template <>
struct ValueTraits<bool> {
  static constexpr const char* name = "bool";
  static Json Get(const bool& v) { return v; }
  static void Set(bool& v, const Json& j, RefResolver&) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_string() && (j == "true" || j == "false")) v = j == "true";
    else if (j.is_number_integer() && (j == 0 || j == 1)) v = j == 1;
    else detail::Mismatch("a bool", j);
  }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* name = "int";
  static Json Get(const T& v) { return v; }
  static void Set(T& v, const Json& j, RefResolver&) {
    // Every route checks the range: a wrapped value (2^32 + 1 read as 1) would pass for a
    // good one.
    if (j.is_number_unsigned()) {
      auto wide = j.get<uint64_t>();
      if (!std::in_range<T>(wide)) detail::Mismatch("an int in range", j);
      v = T(wide);
    } else if (j.is_number_integer()) {
      auto wide = j.get<int64_t>();
      if (!std::in_range<T>(wide)) detail::Mismatch("an int in range", j);
      v = T(wide);
    } else if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      size_t used = 0;
      long long parsed = 0;
      try { parsed = std::stoll(s, &used); } catch (...) { detail::Mismatch("an int", j); }
      if (used != s.size()) detail::Mismatch("an int", j);
      if (!std::in_range<T>(parsed)) detail::Mismatch("an int in range", j);
      v = T(parsed);
    } else {
      detail::Mismatch("an int", j);
    }
  }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr const char* name = "float";
  static Json Get(const T& v) { return v; }
  static void Set(T& v, const Json& j, RefResolver&) {
    double wide = 0;
    if (j.is_number()) wide = j.get<double>();
    else if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      size_t used = 0;
      try { wide = std::stod(s, &used); } catch (...) { detail::Mismatch("a number", j); }
      if (used != s.size()) detail::Mismatch("a number", j);
    } else {
      detail::Mismatch("a number", j);
    }
    // 1e39 in a float, or "inf", would be an infinity that no later arithmetic recovers from.
    if (!(std::fabs(wide) <= double(std::numeric_limits<T>::max()))) detail::Mismatch("a finite number in range", j);
    v = T(wide);
  }
};

template <>
struct ValueTraits<std::string> {
  static constexpr const char* name = "string";
  static Json Get(const std::string& v) { return v; }
  static void Set(std::string& v, const Json& j, RefResolver&) {
    if (!j.is_string()) detail::Mismatch("a string", j);
    v = j.get<std::string>();
  }
};

// Enumerations read and write their member names; numbers are accepted on input.
template <class E>
struct EnumNames {
  static std::vector<std::pair<std::string, E>>& table() {
    static std::vector<std::pair<std::string, E>> members;
    return members;
  }
};

template <class E>
void RegisterEnum(std::vector<std::pair<std::string, E>> members) {
  EnumNames<E>::table() = std::move(members);
}

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* name = "enum";
  static Json Get(const E& v) {
    for (auto& [n, m] : EnumNames<E>::table())
      if (m == v) return n;
    return static_cast<int64_t>(v);
  }
  static void Set(E& v, const Json& j, RefResolver&) {
    if (j.is_number_integer()) {
      auto n = j.get<int64_t>();
      for (auto& [_, m] : EnumNames<E>::table())
        if (static_cast<int64_t>(m) == n) { v = m; return; }
      detail::Mismatch("an enumeration member", j);
    }
    if (j.is_string()) {
      for (auto& [n, m] : EnumNames<E>::table())
        if (n == j.get_ref<const std::string&>()) { v = m; return; }
    }
    detail::Mismatch("an enumeration member", j);
  }
};

template <class T>
struct ValueTraits<std::vector<T>> {
  static constexpr const char* name = "array";
  static Json Get(const std::vector<T>& v) {
    Json out = Json::array();
    for (auto& item : v) out.push_back(ValueTraits<T>::Get(item));
    return out;
  }
  static void Set(std::vector<T>& v, const Json& j, RefResolver& refs) {
    if (!j.is_array()) detail::Mismatch("an array", j);
    std::vector<T> fresh(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        ValueTraits<T>::Set(fresh[i], j[i], refs);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(fresh);
  }
  static PathNode Step(void* value, std::string_view key) {
    auto& v = *static_cast<std::vector<T>*>(value);
    auto index = detail::PathIndex(key, v.size());
    if (!index) return {};
    return {nullptr, nullptr, &v[*index], OpsOf<T>()};
  }
};

namespace detail {
template <class T, class = void>
struct HasStep : std::false_type {};
template <class T>
struct HasStep<T, std::void_t<decltype(&ValueTraits<T>::Step)>> : std::true_type {};
}  // namespace detail

template <class T>
const ValueOps* OpsOf() {
  static const ValueOps ops{
      ValueTraits<T>::name,
      [](const void* v) { return ValueTraits<T>::Get(*static_cast<const T*>(v)); },
      [](void* v, const Json& j, RefResolver& r) { ValueTraits<T>::Set(*static_cast<T*>(v), j, r); },
      [](void* v, std::string_view key) {
        if constexpr (detail::HasStep<T>::value) return ValueTraits<T>::Step(v, key);
        else return detail::NoStep(v, key);
      }};
  return &ops;
}

}  // namespace qf
