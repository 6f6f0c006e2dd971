#pragma once
// An animator controller as data (assets/animators/NAME.json, see docs/animation.md): the
// parameters with their kinds and defaults, the states with their lengths, and the transitions
// between them. One controller is shared, read-only, by every animator that plays it; the
// playing state lives in the Animator.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/value.h"

namespace qf {

enum class ParameterKind { Float, Int, Bool, Trigger };
const char* ParameterKindName(ParameterKind kind);

// A parameter's value; which member counts follows the kind (Bool and Trigger use `flag`).
struct ParameterValue {
  float number = 0;
  int integer = 0;
  bool flag = false;
};

struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Float;
  ParameterValue initial;
};

// At `time` seconds into a state, the operation `op` is called on the animator's object, with
// `arg` (null, a string or a number) for operations that take one.
struct AnimationEvent {
  float time = 0;
  std::string op;
  Json arg;
};

enum class ConditionTest { Equals, Greater, Less, TriggerSet };

struct Condition {
  int parameter = 0;  // index into the controller's parameters
  ConditionTest test = ConditionTest::TriggerSet;
  ParameterValue value;  // what Equals, Greater and Less compare with
};

struct Transition {
  int to = 0;  // a state index
  std::vector<Condition> conditions;  // all must hold
  std::optional<float> exitTime;      // normalised time of the source state
  float duration = 0;                 // seconds of cross-fade; 0 switches at once
  bool toSelf = false;                // an any-state transition may restart the state it leads to
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds at speed 1
  bool loop = false;
  float speed = 1;
  Vec3 rootMotion{0.0f};  // metres a second along the object's own axes, while applyRootMotion
  std::vector<AnimationEvent> events;    // by time
  std::vector<Transition> transitions;   // out of this state, in file order
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<Transition> anyState;  // tried before the current state's own, in file order
  int defaultState = 0;

  int FindState(std::string_view stateName) const;          // -1 when absent
  int FindParameter(std::string_view parameterName) const;  // -1 when absent

  // Builds a controller document; throws anim::DataError naming the place of the fault.
  static std::shared_ptr<const AnimatorController> Parse(const Json& document, const std::string& name);
  // assets/animators/NAME.json, shared while its text is unchanged; null with `error` set.
  static std::shared_ptr<const AnimatorController> Load(std::string_view name, std::string* error);
};

// A controller field in a scene file: the file's name, "fighter"; read when the scene loads.
template <>
struct ValueTraits<std::shared_ptr<const AnimatorController>> {
  static constexpr const char* name = "animator controller";
  static Json Get(const std::shared_ptr<const AnimatorController>& c) { return c ? Json(c->name) : Json(); }
  static void Set(std::shared_ptr<const AnimatorController>& c, const Json& j, RefResolver&);
};

}  // namespace qf
