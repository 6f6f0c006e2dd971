#pragma once
// Button-style wiring: a list of calls {target, component, op, arg} kept as a field and run
// when the event happens. Showing or hiding an object is wiring to the object's own SetActive
// (component "GameObject" or omitted).
#include <string>
#include <vector>

#include "engine/core/ref_traits.h"

namespace qf {

struct WiredCall {
  Ref<GameObject> target;
  const TypeInfo* type = nullptr;  // null: the object's own SetActive
  const OpInfo* op = nullptr;
  OpArg arg;
  Ref<GameObject> argObject;  // for operations that take an object
};

class Wiring {
 public:
  std::vector<WiredCall> calls;
  // Runs every call in order; calls whose target is gone are skipped.
  void Invoke() const;
  bool empty() const { return calls.empty(); }
};

template <>
struct ValueTraits<Wiring> {
  static constexpr const char* name = "wiring";
  static Json Get(const Wiring& w);
  static void Set(Wiring& w, const Json& j, RefResolver& refs);
};

}  // namespace qf
