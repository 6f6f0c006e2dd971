#pragma once
// Button-style wiring: a list of calls {target, component, op, arg} kept as a field and run
// when the event happens. Showing or hiding an object is wiring to the object's own SetActive
// (component "GameObject" or omitted). An event that carries a value (a slider's float, an input
// field's text) passes it to the calls that name an operation of that kind and give no `arg`.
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
  bool dynamic = false;       // no `arg` in the file: takes the event's value
};

class Wiring {
 public:
  Wiring() = default;
  // The wiring of an event that carries a value of this operation argument kind ("float",
  // "string"); files may then leave `arg` out of calls to operations of that kind.
  explicit Wiring(std::string valueKind) : valueKind(std::move(valueKind)) {}

  std::vector<WiredCall> calls;
  std::string valueKind;
  // Runs every call in order; calls whose target is gone are skipped.
  void Invoke() const { Invoke(Json()); }
  // The same, handing `value` to the calls that take the event's value.
  void Invoke(const Json& value) const;
  bool empty() const { return calls.empty(); }
};

template <>
struct ValueTraits<Wiring> {
  static constexpr const char* name = "wiring";
  static Json Get(const Wiring& w);
  static void Set(Wiring& w, const Json& j, RefResolver& refs);
};

}  // namespace qf
