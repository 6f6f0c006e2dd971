#pragma once
// The animator: plays the states of a controller (controller.h) on an object. It advances on
// scaled game time in the Update phase, so it stands still while the time scale is 0 or the
// component is disabled; it keeps its state and parameters across a disable.
//
// Per advance: a transition whose conditions hold is taken (any-state ones first); time then
// runs forward, and an exit-time transition is taken at the exact point its exit time is passed,
// the rest of the frame's time going on in the next state. A state just entered plays a while
// before its own transitions are tried. Every event fires once per pass through its time, loops
// and long frames included. A cross-fade keeps the previous state playing (its events too) until
// the fade is done; no transition is tried during a fade. See docs/animation.md.
//
// The figure's pose is read from GetCurrentState() and, while IsInTransition(),
// GetPreviousState() blended by blendWeight().
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/core/component.h"

namespace qf {

struct AnimatorStateInfo {
  std::string_view name;      // empty when the animator has no controller
  float normalizedTime = 0;   // passes of the state: 2.25 is a quarter into the third loop
  float length = 0;
  bool loop = false;

  bool IsName(std::string_view stateName) const { return name == stateName; }
  // Where in its clip the state stands, from 0 to 1: the fraction of the loop, or the clamped
  // time of a state that does not loop.
  float phase() const;
};

class Animator final : public Component {
 public:
  // A controller set at run time takes over (default state, default parameters) at the next
  // Play, Set call or frame.
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;               // the whole animator; 0 or below stands still
  bool applyRootMotion = false;  // states move the object by their root motion

  // Switches to the state at once (no fade), from its start, unless it is already playing.
  void Play(const std::string& state);

  // A parameter that does not exist, or is of another kind, is reported (a warning) and left
  // alone; reading it gives 0 or false.
  void SetBool(const std::string& parameter, bool value);
  void SetInteger(const std::string& parameter, int value);
  void SetFloat(const std::string& parameter, float value);
  void SetTrigger(const std::string& parameter);  // set until a transition that tests it is taken
  void ResetTrigger(const std::string& parameter);
  bool GetBool(const std::string& parameter) const;  // also reads whether a trigger is set
  int GetInteger(const std::string& parameter) const;
  float GetFloat(const std::string& parameter) const;

  AnimatorStateInfo GetCurrentState() const;
  AnimatorStateInfo GetPreviousState() const;  // the state faded from; empty outside a fade
  bool IsInTransition() const { return previous_.state >= 0; }
  float blendWeight() const;  // the current state's share of the pose, 1 outside a fade

  // Runs the animator `seconds` of its time forward (scaled by `speed`); Update calls it with
  // the frame's scaled delta.
  void Advance(double seconds);

  void Awake() override;
  void Update() override;

 private:
  struct Playing {
    int state = -1;
    double time = 0;          // seconds into the state, counted on past its length
    bool startPending = true; // events at time 0 are still to fire
  };

  bool Bind();  // follows a changed controller: default state, default parameters
  std::string Who() const;
  const AnimatorState* StateOf(const Playing& p) const;
  AnimatorStateInfo InfoOf(const Playing& p) const;
  int ParameterIndex(std::string_view name, ParameterKind kind, bool orTrigger = false) const;
  ParameterValue* Writable(std::string_view name, ParameterKind kind);
  bool Holds(const Transition& t) const;
  const Transition* ReadyTransition() const;
  const Transition* NextExitCrossing(double clipSeconds, double* reachedAt) const;
  void Take(const Transition& t);
  void Enter(int state, float fade);
  // Each returns false when an event switched the state, which ends the step.
  bool RunSegment(double seconds);
  bool PlayClip(Playing& p, double seconds, float weight, Vec3& motion);
  bool FireEvents(const AnimatorState& s, double from, double to, bool includeFrom);
  void CallEvent(const AnimationEvent& e);

  std::shared_ptr<const AnimatorController> bound_;  // the controller playing
  std::vector<ParameterValue> values_;
  Playing current_, previous_;
  double fadeElapsed_ = 0, fadeDuration_ = 0;
  unsigned entries_ = 0;  // counts state entries, so an event that switches state is noticed
  std::vector<std::string> unanswered_;  // events already reported as having no receiver
};

namespace needs {
// What an animator lacks of these states and parameters, for a component's needs: "no
// animator", "no controller", "no state 'Victory'"; empty when it has them all.
std::string AnimatorLacks(const Animator* animator, const std::vector<std::string>& states,
                          const std::vector<std::string>& parameters = {});
}  // namespace needs

}  // namespace qf
