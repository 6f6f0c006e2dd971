/*
 * Reads a controller from JSON into an object that is const from then on, so animators can share
 * it. Parse takes parameters, then states, then transitions, since a transition names states and
 * parameters that must already be there to turn into list indices. Ranges and pairings are checked
 * here, and the animator relies on them at play time without testing again. A bad document raises
 * an error that says where, so nothing half read gets out. Load serves controllers by file name,
 * and the value trait at the end sets a component's field from such a name.
 */
#include "engine/anim/controller.h"

#include <algorithm>
#include <utility>

#include "engine/anim/data_file.h"

namespace qf {

using anim::ObjectReader;

// ReadKind matches a file's word against these, so a change here changes what files may say, not
// just the messages.
const char* ParameterKindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::Float: return "float";
    case ParameterKind::Int: return "int";
    case ParameterKind::Bool: return "bool";
    case ParameterKind::Trigger: return "trigger";
  }
  return "?";
}

int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return int(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return int(i);
  return -1;
}

namespace {

constexpr const char* kAnyStateName = "*";

// The ranges a controller file may use. A state of 1e-40 s, or one played 1e30 times too fast,
// would ask a frame for more loops of its events than the game could ever run.
constexpr double kMinLength = 0.01, kMaxLength = 3600;  // seconds
constexpr double kMaxSpeed = 100;
constexpr double kMaxExitTime = 1000;  // normalised: passes of the state
constexpr double kMaxDuration = 60;    // seconds of cross-fade
constexpr std::size_t kMaxEvents = 100;  // a state's events

// Place("states", 2, "Run") gives states[2] 'Run'.
std::string Place(const char* list, size_t index, const std::string& name = {}) {
  return std::string(list) + "[" + std::to_string(index) + "]" + (name.empty() ? "" : " '" + name + "'");
}

// Runs before anything has checked j, so a missing or wrong name gives an empty string here;
// reading the name as a field then reports it.
std::string NameOf(const Json& j) {
  return j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
}

ParameterKind ReadKind(ObjectReader& in) {
  std::string kind = in.String("kind");
  for (auto k : {ParameterKind::Float, ParameterKind::Int, ParameterKind::Bool, ParameterKind::Trigger})
    if (kind == ParameterKindName(k)) return k;
  in.Fail("'kind': expected float, int, bool or trigger, got '" + kind + "'");
}

AnimatorParameter ReadParameter(const Json& j, size_t index) {
  ObjectReader in(j, Place("parameters", index, NameOf(j)));
  AnimatorParameter p;
  p.name = in.String("name");
  p.kind = ReadKind(in);
  if (in.Has("default")) {
    switch (p.kind) {
      case ParameterKind::Float: p.initial.number = float(in.Number("default")); break;  // within kMaxMagnitude
      case ParameterKind::Int: p.initial.integer = in.Integer("default"); break;
      case ParameterKind::Bool: p.initial.flag = in.Bool("default", false); break;
      case ParameterKind::Trigger: in.Fail("a trigger has no default");
    }
  }
  in.Finish();
  return p;
}

// The time must lie within the state: FireEvents looks only at the loops a step touches, so with
// length 2 an event at 3 s would be missed by a step from 2.9 to 3.1 s, which looks in loop 1
// alone.
AnimationEvent ReadEvent(const Json& j, size_t index, const std::string& where, float length) {
  ObjectReader in(j, where + ": " + Place("events", index));
  AnimationEvent e;
  e.time = float(in.Number("time", 0, length));
  e.op = in.String("op");
  if (in.Has("arg")) {
    const Json& arg = in.Raw("arg");  // checked before it is copied
    if (!arg.is_string() && !arg.is_number()) in.Fail("'arg': expected a string or a number, got " + detail::Describe(arg));
    e.arg = arg;
  }
  in.Finish();
  return e;
}

AnimatorState ReadState(const Json& j, size_t index) {
  ObjectReader in(j, Place("states", index, NameOf(j)));
  AnimatorState s;
  s.name = in.String("name");
  if (s.name == kAnyStateName) in.Fail("'*' stands for any state and cannot name one");
  // Length comes before the events, whose times it bounds, and its lower limit keeps the
  // animator's divisions by length away from zero.
  s.length = float(in.Number("length", kMinLength, kMaxLength));
  s.loop = in.Bool("loop", false);
  s.speed = float(in.Number("speed", 0, kMaxSpeed, 1));
  s.rootMotion = in.Vector("rootMotion", Vec3(0.0f));
  const Json& events = in.Array("events");
  if (events.size() > kMaxEvents) in.Fail("'events': at most " + std::to_string(kMaxEvents) + " a state");
  for (size_t i = 0; i < events.size(); ++i) s.events.push_back(ReadEvent(events[i], i, in.where(), s.length));
  // FireEvents goes through the events in this order. The sort is stable, so events at the same
  // time fire in the order the file gives.
  std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  in.Finish();
  return s;
}

Condition ReadCondition(const Json& j, size_t index, const std::string& where, const AnimatorController& c) {
  ObjectReader in(j, where + ": " + Place("conditions", index));
  Condition cond;
  std::string name = in.String("parameter");
  cond.parameter = c.FindParameter(name);
  if (cond.parameter < 0) in.Fail("no parameter '" + name + "'");
  ParameterKind kind = c.parameters[size_t(cond.parameter)].kind;
  int tests = int(in.Has("equals")) + int(in.Has("greater")) + int(in.Has("less"));
  if (kind == ParameterKind::Trigger) {
    if (tests) in.Fail("a trigger condition holds while the trigger is set; it takes no test");
    in.Finish();
    return cond;
  }
  // One condition is one test. A range takes two conditions on the same parameter, such as greater
  // 2 and less 5, since all of a transition's conditions must hold.
  if (tests != 1) in.Fail("give exactly one of 'equals', 'greater', 'less'");
  if (in.Has("equals")) {
    cond.test = ConditionTest::Equals;
    if (kind == ParameterKind::Bool) cond.value.flag = in.Bool("equals", false);
    else if (kind == ParameterKind::Int) cond.value.integer = in.Integer("equals");
    else in.Fail("a float parameter is tested with 'greater' or 'less'");
  } else {
    const char* key = in.Has("greater") ? "greater" : "less";
    cond.test = in.Has("greater") ? ConditionTest::Greater : ConditionTest::Less;
    if (kind == ParameterKind::Bool) in.Fail("a bool parameter is tested with 'equals'");
    if (kind == ParameterKind::Int) cond.value.integer = in.Integer(key);
    else cond.value.number = float(in.Number(key));
  }
  in.Finish();
  return cond;
}

int StateNamed(ObjectReader& in, const char* key, const AnimatorController& c) {
  std::string name = in.String(key);
  int state = c.FindState(name);
  if (state < 0) in.Fail("no state '" + name + "'");
  return state;
}

void ReadTransition(const Json& j, size_t index, AnimatorController& c) {
  ObjectReader in(j, Place("transitions", index));
  // Looks at the raw value, so a missing 'from' or one that is not a string goes on to StateNamed,
  // which reports it.
  const bool fromAny = in.Has("from") && in.Raw("from") == kAnyStateName;
  int from = fromAny ? -1 : StateNamed(in, "from", c);
  Transition t;
  t.to = StateNamed(in, "to", c);
  const Json& conditions = in.Array("conditions");
  for (size_t i = 0; i < conditions.size(); ++i) t.conditions.push_back(ReadCondition(conditions[i], i, in.where(), c));
  if (in.Has("exitTime")) t.exitTime = float(in.Number("exitTime", 0, kMaxExitTime));
  t.duration = float(in.Number("duration", 0, kMaxDuration, 0));
  if (in.Has("toSelf") && !fromAny) in.Fail("'toSelf' applies to transitions from any state ('*')");
  t.toSelf = in.Bool("toSelf", false);
  // An empty condition list holds, so such a transition would be taken as soon as its state is
  // tried.
  if (t.conditions.empty() && !t.exitTime) in.Fail("a transition needs conditions or an exit time");
  in.Finish();
  (fromAny ? c.anyState : c.states[size_t(from)].transitions).push_back(std::move(t));
}

// Lookups by name return the first match, so a second item of the same name could never be found
// by it. The error names the later one.
template <class T>
void RefuseDuplicates(const std::vector<T>& items, const char* list) {
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (items[i].name == items[k].name) throw anim::DataError(Place(list, i, items[i].name) + ": the name is used twice");
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& document, const std::string& name) {
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  ObjectReader in(document, "");
  const Json& parameters = in.Array("parameters");
  for (size_t i = 0; i < parameters.size(); ++i) c->parameters.push_back(ReadParameter(parameters[i], i));
  RefuseDuplicates(c->parameters, "parameters");
  const Json& states = in.Array("states");
  // Bind enters the default state at once, and Advance then needs a state to play.
  if (states.empty()) in.Fail("'states': a controller needs at least one state");
  for (size_t i = 0; i < states.size(); ++i) c->states.push_back(ReadState(states[i], i));
  RefuseDuplicates(c->states, "states");
  if (in.Has("defaultState")) c->defaultState = StateNamed(in, "defaultState", *c);
  const Json& transitions = in.Array("transitions");
  for (size_t i = 0; i < transitions.size(); ++i) ReadTransition(transitions[i], i, *c);
  in.Finish();
  return c;
}

// The static is made on the first call and the same set of files serves the whole run.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name, std::string* error) {
  static anim::SharedFiles<AnimatorController> files("animators", &AnimatorController::Parse);
  return files.Load(name, error);
}

// Null clears the field. Otherwise it is written last, after the file has loaded, so a failure
// leaves the old controller in place. The animator takes up the new one when Bind sees that the
// pointer differs.
void ValueTraits<std::shared_ptr<const AnimatorController>>::Set(std::shared_ptr<const AnimatorController>& c,
                                                                 const Json& j, RefResolver&) {
  if (j.is_null()) {
    c = nullptr;
    return;
  }
  if (!j.is_string()) detail::Mismatch("the name of a file in animators/", j);
  std::string error;
  auto loaded = AnimatorController::Load(j.get<std::string>(), &error);
  if (!loaded) throw FieldError(error);
  c = std::move(loaded);
}

}  // namespace qf
