#pragma once
// Interned names. Every name a type registers (its operations) or a scene file uses gets one small
// id for good, when it is registered or loaded; code that meets the name again (a delayed call
// by name, a cancel, a wired call) looks it up once and then compares integers, not strings.
// Main thread only, like the registry after start-up.
#include <cstdint>
#include <string_view>

namespace qf {

struct NameId {
  uint32_t value = 0;  // 0: no name, or one nothing interned
  explicit operator bool() const { return value != 0; }
  bool operator==(const NameId&) const = default;
};

// The name's id, interning it when new.
NameId InternName(std::string_view name);
// The name's id, or no id when nothing interned it: a name no type registered.
NameId FindName(std::string_view name);

}  // namespace qf
