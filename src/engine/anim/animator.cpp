/*
 * Plays a controller's states forward in time, fires the events passed on the way and moves the
 * object by root motion. The controller is read-only, so what changes lives here: parameter values
 * and the states playing, indexed like the controller's lists. Play, the setters and Advance go
 * through Bind first, which fits those values to the controller set. Advance cuts a step into
 * segments, RunSegment plays one state or a fading pair over each, and PlayClip and FireEvents
 * handle one state. An event may switch the state in mid-step; entries_ shows it, and a false
 * result ends the step.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/passing.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

namespace qf {

namespace {

// A step runs at most this many segments (each ends at a fade's end or an exit crossing) and
// fires the events of at most this many loops of a state; the rest of such a step is skipped.
// A file's ranges keep real steps far below both, but an animator sped up from a scene, or time
// counted past 2^53, must still end the frame.
constexpr int kMaxSegmentsPerStep = 1000;
constexpr double kMaxLoopsPerStep = 1000;

// An event without an argument gets the zero of the kind the op takes: an int op is called with 0,
// not null.
Json ArgumentFor(const OpInfo& op, const Json& given) {
  if (op.argKind == "none" || op.argKind == "object") return Json();
  if (!given.is_null()) return given;
  if (op.argKind == "int") return 0;
  if (op.argKind == "float") return 0.0;
  if (op.argKind == "bool") return false;
  return "";
}

}  // namespace

float AnimatorStateInfo::phase() const {
  if (!loop) return std::clamp(normalizedTime, 0.0f, 1.0f);
  return normalizedTime - std::floor(normalizedTime);
}

// Compares pointers, so it costs little to call before each use. On a change the old indices and
// values mean nothing any more, so all are dropped and the default state is entered without a
// fade.
bool Animator::Bind() {
  if (controller == bound_) return bound_ != nullptr;
  bound_ = controller;
  values_.clear();
  current_ = previous_ = {};
  unanswered_.clear();
  if (!bound_) return false;
  for (auto& p : bound_->parameters) values_.push_back(p.initial);
  Enter(bound_->defaultState, 0);
  return true;
}

void Animator::Awake() { Bind(); }

void Animator::Update() { Advance(Time::deltaTime()); }

const AnimatorState* Animator::StateOf(const Playing& p) const {
  return bound_ && p.state >= 0 ? &bound_->states[size_t(p.state)] : nullptr;
}

std::string Animator::Who() const { return "Animator on '" + (gameObject() ? gameObject()->Path() : std::string()) + "'"; }

int Animator::ParameterIndex(std::string_view name, ParameterKind kind, bool orTrigger) const {
  int i = bound_ ? bound_->FindParameter(name) : -1;
  const ParameterKind found = i >= 0 ? bound_->parameters[size_t(i)].kind : kind;
  const bool fits = i >= 0 && (found == kind || (orTrigger && found == ParameterKind::Trigger));
  if (fits) return i;
  Log::Warning(Who() + ": no " + ParameterKindName(kind) + " parameter '" + std::string(name) + "'");
  return -1;
}

// Binds before the lookup, so a value set right after a new controller lands in the new list and
// is not wiped by a later Bind. The pointer is good until values_ is next rebuilt.
ParameterValue* Animator::Writable(std::string_view name, ParameterKind kind) {
  Bind();
  int i = ParameterIndex(name, kind);
  return i < 0 ? nullptr : &values_[size_t(i)];
}

void Animator::SetBool(const std::string& parameter, bool value) {
  if (auto* v = Writable(parameter, ParameterKind::Bool)) v->flag = value;
}
void Animator::SetInteger(const std::string& parameter, int value) {
  if (auto* v = Writable(parameter, ParameterKind::Int)) v->integer = value;
}
void Animator::SetFloat(const std::string& parameter, float value) {
  if (auto* v = Writable(parameter, ParameterKind::Float)) v->number = value;
}
void Animator::SetTrigger(const std::string& parameter) {
  if (auto* v = Writable(parameter, ParameterKind::Trigger)) v->flag = true;
}
void Animator::ResetTrigger(const std::string& parameter) {
  if (auto* v = Writable(parameter, ParameterKind::Trigger)) v->flag = false;
}

// The getters do not bind: after a controller change they read the old one until a Play, a Set
// call or a frame takes up the new.
bool Animator::GetBool(const std::string& parameter) const {
  int i = ParameterIndex(parameter, ParameterKind::Bool, true);
  return i >= 0 && values_[size_t(i)].flag;
}
int Animator::GetInteger(const std::string& parameter) const {
  int i = ParameterIndex(parameter, ParameterKind::Int);
  return i < 0 ? 0 : values_[size_t(i)].integer;
}
float Animator::GetFloat(const std::string& parameter) const {
  int i = ParameterIndex(parameter, ParameterKind::Float);
  return i < 0 ? 0.0f : values_[size_t(i)].number;
}

AnimatorStateInfo Animator::InfoOf(const Playing& p) const {
  const AnimatorState* s = StateOf(p);
  if (!s) return {};
  return {s->name, float(p.time / s->length), s->length, s->loop};
}

AnimatorStateInfo Animator::GetCurrentState() const { return InfoOf(current_); }
AnimatorStateInfo Animator::GetPreviousState() const { return InfoOf(previous_); }

float Animator::blendWeight() const {
  if (!IsInTransition()) return 1.0f;
  return fadeDuration_ > 0 ? float(std::clamp(fadeElapsed_ / fadeDuration_, 0.0, 1.0)) : 1.0f;
}

void Animator::Play(const std::string& state) {
  if (!Bind()) {
    Log::Warning(Who() + ": no controller to play '" + state + "'");
    return;
  }
  int s = bound_->FindState(state);
  if (s < 0) {
    Log::Warning(Who() + ": no state '" + state + "'");
    return;
  }
  if (s == current_.state) {
    previous_ = {};  // already playing: it goes on, only a fade into it is cut short
    return;
  }
  Enter(s, 0);
}

// previous_ must copy current_ before that is overwritten, so the old state fades out from where
// it stands. Without a fade it is dropped at once, along with its later events.
void Animator::Enter(int state, float fade) {
  if (fade > 0) {
    previous_ = current_;
    fadeElapsed_ = 0;
    fadeDuration_ = fade;
  } else {
    previous_ = {};
  }
  current_ = {state, 0, true};
  ++entries_;
}

void Animator::Take(const Transition& t) {
  for (auto& c : t.conditions)
    if (c.test == ConditionTest::TriggerSet) values_[size_t(c.parameter)].flag = false;
  Enter(t.to, t.duration);
}

// All conditions must hold, and an empty list holds, which lets a transition rest on its exit time
// alone. Equals never meets a float, nor Greater and Less a bool, because ReadCondition refuses
// those pairs.
bool Animator::Holds(const Transition& t) const {
  for (auto& c : t.conditions) {
    const ParameterValue& v = values_[size_t(c.parameter)];
    const bool isInt = bound_->parameters[size_t(c.parameter)].kind == ParameterKind::Int;
    bool holds = false;
    switch (c.test) {
      case ConditionTest::Equals: holds = isInt ? v.integer == c.value.integer : v.flag == c.value.flag; break;
      case ConditionTest::Greater: holds = isInt ? v.integer > c.value.integer : v.number > c.value.number; break;
      case ConditionTest::Less: holds = isInt ? v.integer < c.value.integer : v.number < c.value.number; break;
      case ConditionTest::TriggerSet: holds = v.flag; break;
    }
    if (!holds) return false;
  }
  return true;
}

namespace {

// An exit time below 1 in a looping state comes round every loop and is met only at the moment
// it is passed; any other exit time, once passed, stays passed.
bool ExitRecurs(const Transition& t, const AnimatorState& s) { return s.loop && *t.exitTime < 1; }

}  // namespace

// Finds what can be taken before time runs on; within each list the first in file order wins. An
// any-state transition into the current state needs toSelf, as it would otherwise restart that
// state while its conditions hold.
const Transition* Animator::ReadyTransition() const {
  if (IsInTransition()) return nullptr;
  const AnimatorState& s = *StateOf(current_);
  auto ready = [&](const Transition& t) {
    // With length 1.5 and exit time 2, a transition is ready from 3 s on. Recurring exit times are
    // left to NextExitCrossing, or they would count as passed after their first loop.
    if (t.exitTime && (ExitRecurs(t, s) || current_.time < *t.exitTime * s.length - kTimeSlack)) return false;
    return Holds(t);
  };
  for (auto& t : bound_->anyState)
    if ((t.to != current_.state || t.toSelf) && ready(t)) return &t;
  for (auto& t : s.transitions)
    if (ready(t)) return &t;
  return nullptr;
}

// Finds the earliest exit time met within the next clipSeconds of the state's own time. On a tie
// the one considered first stays, so any-state transitions go before the state's own.
const Transition* Animator::NextExitCrossing(double clipSeconds, double* reachedAt) const {
  const AnimatorState& s = *StateOf(current_);
  const double from = current_.time, to = from + clipSeconds;
  const Transition* best = nullptr;
  auto consider = [&](const Transition& t) {
    if (!t.exitTime || !Holds(t)) return;
    double at = *t.exitTime * s.length;
    if (ExitRecurs(t, s)) {
      // Picks the next loop whose exit lies ahead. Length 2 and exit time 0.25: from 0.2 s gives
      // loop 0 and 0.5 s; from 1 s gives loop 1 and 2.5 s. Standing right on 0.5 s also gives 2.5
      // s, so an exit just passed is not met again.
      double loops = std::floor((from + kTimeSlack) / s.length - *t.exitTime) + 1;
      at = (loops + *t.exitTime) * s.length;
    }
    if (anim::Passes(at, from, to, false) && (!best || at < *reachedAt)) {
      best = &t;
      *reachedAt = at;
    }
  };
  for (auto& t : bound_->anyState)
    if (t.to != current_.state || t.toSelf) consider(t);
  for (auto& t : s.transitions) consider(t);
  return best;
}

void Animator::Advance(double seconds) {
  if (!Bind()) return;
  const auto playing = bound_;  // an event may replace the controller; this step ends on this one
  double left = seconds * (speed > 0 ? speed : 0);
  if (!(left > 0)) return;
  // A state just entered plays a while before its own conditions are tried, so conditions that
  // hold on both sides of a transition cannot bounce between states without time passing.
  bool mayTry = true;
  for (int segments = 0; segments < kMaxSegmentsPerStep; ++segments) {
    if (mayTry)
      if (const Transition* t = ReadyTransition()) {
        Take(*t);
        mayTry = false;
      }
    const AnimatorState& s = *StateOf(current_);
    double segment = left;
    const Transition* due = nullptr;
    if (IsInTransition()) {
      // With 0.1 s of fade left in a step of 0.25 s, this segment is 0.1 s and the other 0.15 s
      // run after the fade.
      segment = std::clamp(fadeDuration_ - fadeElapsed_, 0.0, left);
    } else if (s.speed > 0) {
      double at = 0;
      due = NextExitCrossing(segment * s.speed, &at);
      // Exit points are in clip seconds and segments in animator seconds, hence the division: at
      // speed 2, from 1 s to an exit at 1.5 s takes 0.25 s.
      if (due) segment = std::clamp((at - current_.time) / s.speed, 0.0, left);
    }
    if (!RunSegment(segment)) return;  // an event switched the state itself
    left -= segment;
    if (segment > 0) mayTry = true;
    if (due) {
      Take(*due);
      mayTry = false;
    }
    if (left <= kTimeSlack) return;
  }
}

bool Animator::RunSegment(double seconds) {
  Vec3 motion(0.0f);
  if (IsInTransition()) {
    const float before = blendWeight();
    fadeElapsed_ += seconds;
    // The weight rises in a straight line, so the mean of its two ends fits the whole segment. The
    // first 0.1 s of a 0.4 s fade goes from 0 to 0.25: the new state moves the object by 0.125 of
    // its motion, the old by 0.875.
    const float weight = 0.5f * (before + blendWeight());
    if (!PlayClip(previous_, seconds, 1.0f - weight, motion)) return false;
    if (!PlayClip(current_, seconds, weight, motion)) return false;
    if (fadeElapsed_ >= fadeDuration_ - kTimeSlack) previous_ = {};
  } else if (!PlayClip(current_, seconds, 1.0f, motion)) {
    return false;
  }
  if (applyRootMotion && motion != Vec3(0.0f)) transform().Translate(transform().rotation() * motion);
  return true;
}

// The new time is stored before the events fire. An event may call Play, which overwrites this
// same Playing, and a late write would spoil the state just entered.
bool Animator::PlayClip(Playing& p, double seconds, float weight, Vec3& motion) {
  const AnimatorState& s = *StateOf(p);
  const double from = p.time, to = from + seconds * s.speed;
  const bool includeFrom = p.startPending;
  p.time = to;
  p.startPending = false;
  const double len = s.length;
  // A state that does not loop stops moving the object at its end: with length 2, from 1.9 to 2.3
  // s counts as 0.1 s, and later steps as 0.
  const double moved = s.loop ? to - from : std::min(to, len) - std::min(from, len);
  motion += s.rootMotion * float(moved * weight);
  return FireEvents(s, from, to, includeFrom);
}

// An event is due at its time plus whole loops. Length 2, from 1.5 to 4.2 s touches loops 0 to 2;
// an event at 0.5 s would be due at 0.5, 2.5 and 4.5 s, and only 2.5 s lies inside. Loops go in
// order and events are sorted by time, so calls come in time order.
bool Animator::FireEvents(const AnimatorState& s, double from, double to, bool includeFrom) {
  if (s.events.empty()) return true;
  const unsigned entries = entries_;
  const double len = s.length;
  // The loops the step touches, widened by the slack that Passes allows at either end; of a step
  // over very many, the last ones. The count is whole, as a double stops counting past 2^53.
  const double lastLoop = s.loop ? std::floor((to + kTimeSlack) / len) : 0;
  if (!std::isfinite(lastLoop)) return true;
  const double firstLoop =
      s.loop ? std::max({0.0, std::floor((from - kTimeSlack) / len), lastLoop - (kMaxLoopsPerStep - 1)}) : 0;
  const auto loops = int64_t(std::max(0.0, lastLoop - firstLoop)) + 1;
  for (int64_t i = 0; i < loops; ++i) {
    const double loop = firstLoop + double(i);
    for (auto& e : s.events) {
      if (!anim::Passes(loop * len + e.time, from, to, includeFrom)) continue;
      CallEvent(e);
      if (entries != entries_) return false;
    }
  }
  return true;
}

void Animator::CallEvent(const AnimationEvent& e) {
  GameObject* object = gameObject();
  bool answered = false;
  // By index: a call may add components to the object.
  for (size_t i = 0; i < object->components().size(); ++i) {
    Component* c = object->components()[i].get();
    const OpInfo* op = c->type() ? c->type()->Op(e.op) : nullptr;
    if (!op) continue;
    // Set before the enabled check, so that a receiver switched off for now is not reported as
    // missing.
    answered = true;
    if (!c->isActiveAndEnabled()) continue;  // a disabled receiver hears nothing
    try {
      op->call(*c, OpArg{ArgumentFor(*op, e.arg)});
    } catch (const FieldError& error) {
      Log::Error(Who() + ": event '" + e.op + "' on " + c->type()->name + ": " + error.what());
    }
  }
  if (answered || std::find(unanswered_.begin(), unanswered_.end(), e.op) != unanswered_.end()) return;
  unanswered_.push_back(e.op);
  Log::Error(Who() + ": event '" + e.op + "' has no receiver");
}

namespace needs {

// Reads the controller set, not the one bound, so it works before Awake. Parameters are matched by
// name only, not by kind.
std::string AnimatorLacks(const Animator* animator, const std::vector<std::string>& states,
                          const std::vector<std::string>& parameters) {
  if (!animator) return "no animator";
  if (!animator->controller) return "no controller on the animator";
  std::string lacks;
  auto add = [&](const std::string& what) { lacks += (lacks.empty() ? "" : ", ") + what; };
  for (auto& state : states)
    if (animator->controller->FindState(state) < 0) add("no state '" + state + "'");
  for (auto& parameter : parameters)
    if (animator->controller->FindParameter(parameter) < 0) add("no parameter '" + parameter + "'");
  return lacks.empty() ? lacks : "controller '" + animator->controller->name + "' has " + lacks;
}

}  // namespace needs

QF_REGISTER_TYPE(Animator) {
  type.field("controller", &Animator::controller);
  type.field("speed", &Animator::speed);
  type.field("applyRootMotion", &Animator::applyRootMotion);
  type.op("Play", &Animator::Play);
  type.op("SetTrigger", &Animator::SetTrigger);
  type.op("ResetTrigger", &Animator::ResetTrigger);
  type.need("controller", [](const Animator& a) { return a.controller ? "" : "no controller: the animator plays nothing"; });
  // A wired call names a state or a trigger of the controller it calls.
  auto wiredName = [](bool state) {
    return [state](const Animator& a, const OpArg& arg) -> std::string {
      if (!arg.value.is_string()) return {};  // takes the event's value
      const std::string name = arg.value.get<std::string>();
      return state ? needs::AnimatorLacks(&a, {name}) : needs::AnimatorLacks(&a, {}, {name});
    };
  };
  type.argNeed("Play", wiredName(true));
  type.argNeed("SetTrigger", wiredName(false));
  type.argNeed("ResetTrigger", wiredName(false));
}

}  // namespace qf
