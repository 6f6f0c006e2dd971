/*
 * Runs wired calls and converts them to and from JSON. Set resolves each target, type and
 * operation and tries the argument when the JSON is read, so Invoke only has to look up the target
 * and its component again at each run. Get writes the form Set reads. A call with a null type
 * stands for SetActive on the target in all three.
 */
#include "engine/core/wiring.h"

#include "engine/platform/log.h"

namespace qf {

void Wiring::Invoke(const Json& value) const {
  // A call may change the very list being run (a panel rewiring itself); run a copy.
  auto snapshot = calls;
  for (auto& call : snapshot) {
    GameObject* target = call.target.get();
    if (!target) continue;
    if (!call.type) {
      // Set lets only true or false through here, so the conversion holds for calls read from
      // JSON.
      target->SetActive(call.arg.value.get<bool>());
      continue;
    }
    Component* component = target->GetComponent(*call.type);
    if (!component) {
      Log::Warning("wired call " + call.type->name + "." + call.op->name + ": '" + target->name + "' has no " + call.type->name);
      continue;
    }
    // A fresh copy per call, filled with the event's value and the argument object as they are at
    // this moment.
    OpArg arg = call.arg;
    if (call.dynamic) arg.value = value;
    arg.object = call.argObject.get();
    call.op->call(*component, arg);
  }
}

Json ValueTraits<Wiring>::Get(const Wiring& w) {
  Json out = Json::array();
  for (auto& call : w.calls) {
    Json item{{"target", detail::RefToJson(call.target.get())},
              {"component", call.type ? call.type->name : "GameObject"},
              {"op", call.type ? call.op->name : "SetActive"}};
    // A call that takes the event's value has neither, so no "arg" is written and Set makes it
    // dynamic again.
    if (call.argObject) item["arg"] = detail::RefToJson(call.argObject.get());
    else if (!call.arg.value.is_null()) item["arg"] = call.arg.value;
    out.push_back(std::move(item));
  }
  return out;
}

void ValueTraits<Wiring>::Set(Wiring& w, const Json& j, RefResolver& refs) {
  if (!j.is_array()) detail::Mismatch("a list of calls", j);
  // Calls gather in `fresh`, so a throw midway leaves `w` as it was; the value kind is not in the
  // JSON and is carried over.
  Wiring fresh(w.valueKind);
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& item = j[i];
    auto fail = [&](const std::string& why) { throw FieldError("call " + std::to_string(i) + ": " + why); };
    if (!item.is_object() || !item.contains("target") || !item.contains("op") || !item["op"].is_string())
      fail("expected {target, component, op, arg}, got " + detail::Describe(item));
    WiredCall call;
    try {
      call.target = detail::ResolveOrThrow(item["target"], refs);
    } catch (const FieldError& e) {
      fail(e.what());
    }
    std::string component = "GameObject";
    if (item.contains("component")) {
      if (!item["component"].is_string()) fail("\"component\" must be a type name, got " + detail::Describe(item["component"]));
      component = item["component"].get<std::string>();
    }
    std::string op = item["op"].get<std::string>();
    static const Json kNoArg;
    const Json& arg = item.contains("arg") ? item["arg"] : kNoArg;  // checked before it is kept
    if (component == "GameObject") {
      if (op != "SetActive") fail("unknown operation '" + op + "' on GameObject");
      if (!arg.is_boolean()) fail("SetActive takes true or false, got " + detail::Describe(arg));
      call.arg.value = arg;
      fresh.calls.push_back(std::move(call));
      continue;
    }
    call.type = Registry::Get().Find(component);
    if (!call.type) fail("unknown component type '" + component + "'");
    call.op = call.type->Op(op);
    if (!call.op) fail("unknown operation '" + op + "' on " + component);
    const std::string& kind = call.op->argKind;
    if (kind == "none" && !arg.is_null()) fail(op + " takes no argument, got " + detail::Describe(arg));
    try {
      if (kind == "none") {
      } else if (arg.is_null() && kind == w.valueKind) {
        // With a value kind of "float", a float operation without `arg` (or with null) takes the
        // event's value; an `arg` of 0.5 stays fixed.
        call.dynamic = true;
      } else if (kind == "object") {
        call.argObject = detail::ResolveOrThrow(arg, refs);
      } else {
        // Check the argument converts now, so a bad one is refused at load, not at the click.
        if (kind == "bool") { bool v; ValueTraits<bool>::Set(v, arg, refs); }
        else if (kind == "int") { int v; ValueTraits<int>::Set(v, arg, refs); }
        else if (kind == "float") { float v; ValueTraits<float>::Set(v, arg, refs); }
        else if (kind == "string") { std::string v; ValueTraits<std::string>::Set(v, arg, refs); }
        // The JSON itself is kept; the converted value above served only as the test.
        call.arg.value = arg;
      }
    } catch (const FieldError& e) {
      fail(op + " argument: " + e.what());
    }
    fresh.calls.push_back(std::move(call));
  }
  w = std::move(fresh);
}

}  // namespace qf
