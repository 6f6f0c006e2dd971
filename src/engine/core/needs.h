#pragma once
// The usual needs a component declares beside its registration (see registry.h): a component
// beside it on its object, a reference the scene must wire, a list whose positions mean
// something. Loading a scene checks them and warns of each one unmet (scene_check.h).
//
//   type.need("", qf::needs::Beside<qf::AudioSource>("it plays the effects through it"));
//   type.need("bgMusic", qf::needs::Wired(&SoundManager::bgMusic));
//   type.need("allButtons", qf::needs::Positions(&Hud::allButtons, {"the block", "the kick"}));
#include <algorithm>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"

namespace qf::needs {

template <class C>
std::string TypeName() {
  const TypeInfo* type = Registry::Get().Of<C>();
  return type ? type->name : typeid(C).name();
}

// A component of type C (or a subtype) on the same object; `why` says what for.
template <class C>
auto Beside(std::string why) {
  return [why](const Component& c) -> Unmet {
    if (c.gameObject()->GetComponent<C>()) return {};
    const std::string name = TypeName<C>();
    const bool vowel = std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
    return std::string("needs ") + (vowel ? "an " : "a ") + name + " on its object (" + why + ")";
  };
}

// A reference that must point somewhere.
template <class T, class V>
auto Wired(Ref<V> T::*member) {
  return [member](const T& c) -> Unmet { return c.*member ? Unmet{} : Unmet{"not wired"}; };
}

// The positions of a list that are missing or not wired, each with its meaning when it has one:
// "position 2 (the punch) not wired; position 4 (the second combo) missing". Empty when none.
template <class V>
Unmet UnwiredPositions(const std::vector<Ref<V>>& list, const std::vector<std::string>& meanings = {}) {
  Unmet problems;
  for (size_t i = 0; i < std::max(list.size(), meanings.size()); ++i) {
    if (i < list.size() && list[i]) continue;
    if (!problems.empty()) problems += "; ";
    problems += "position " + std::to_string(i);
    if (i < meanings.size()) problems += " (" + meanings[i] + ")";
    problems += i < list.size() ? " not wired" : " missing";
  }
  return problems;
}

// A list of references that must hold at least one entry, every one of them wired.
template <class T, class V>
auto Wired(std::vector<Ref<V>> T::*member) {
  return [member](const T& c) -> Unmet { return (c.*member).empty() ? "empty" : UnwiredPositions(c.*member); };
}

// A list whose positions mean something to the component: an entry for each meaning, every
// entry wired.
template <class T, class V>
auto Positions(std::vector<Ref<V>> T::*member, std::vector<std::string> meanings) {
  return [member, meanings](const T& c) -> Unmet { return UnwiredPositions(c.*member, meanings); };
}

// A list that needs at least `count` entries, `each` saying what one entry is for.
template <class T, class V>
auto Count(std::vector<V> T::*member, size_t count, std::string each) {
  return [member, count, each](const T& c) -> Unmet {
    const size_t held = (c.*member).size();
    if (held >= count) return {};
    return "holds " + std::to_string(held) + " entries, needs " + std::to_string(count) + " (one " + each + ")";
  };
}

}  // namespace qf::needs
