/*
 * Moves a playhead along a timeline and applies each track to its bound object. Update turns the
 * game time since the last step into an interval; activation and move tracks look only at its end,
 * while animation tracks look at what lies inside it. Applying a track can run other code that
 * stops the director, so the state is tested again after each one. Playback ends through End,
 * whether the timeline ran out or Stop was called.
 */
#include "engine/anim/director.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/passing.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

namespace qf {

GameObject* TrackBindings::Find(std::string_view track) const {
  for (auto& [name, target] : entries)
    if (name == track) return target.get();
  return nullptr;
}

Json ValueTraits<TrackBindings>::Get(const TrackBindings& b) {
  Json out = Json::object();
  for (auto& [name, target] : b.entries) out[name] = ValueTraits<Ref<GameObject>>::Get(target);
  return out;
}

void ValueTraits<TrackBindings>::Set(TrackBindings& b, const Json& j, RefResolver& refs) {
  if (!j.is_object()) detail::Mismatch("an object of track names and object references", j);
  // Filled on the side, so a bad reference throws before the existing bindings are touched.
  TrackBindings fresh;
  for (auto it = j.begin(); it != j.end(); ++it) {
    Ref<GameObject> target;
    try {
      ValueTraits<Ref<GameObject>>::Set(target, it.value(), refs);
    } catch (const FieldError& e) {
      // Adds the track's name, which the inner error cannot know.
      throw FieldError("'" + it.key() + "': " + e.what());
    }
    fresh.entries.emplace_back(it.key(), target);
  }
  b = std::move(fresh);
}

std::string PlayableDirector::Who() const {
  return "PlayableDirector on '" + (gameObject() ? gameObject()->Path() : std::string()) + "'";
}

void PlayableDirector::Awake() {
  // A binding to a name the timeline lacks is only logged: Evaluate looks bindings up by track
  // name, so such an entry is never reached.
  if (timeline)
    for (auto& [name, target] : bindings.entries)
      if (!timeline->FindTrack(name)) Log::Error(Who() + ": timeline '" + timeline->name + "' has no track '" + name + "'");
  if (playOnAwake) Play();
}

// Without this, a director disabled at game time 5 and enabled at 9 would jump 4 seconds on its
// next step.
void PlayableDirector::OnEnable() { lastClock_ = Time::timeAsDouble(); }

// Leaves the playhead alone, so playback starts from whatever `time` was set to; the rewind to 0
// belongs to End.
void PlayableDirector::Play() {
  if (!timeline) {
    Log::Warning(Who() + ": no timeline to play");
    return;
  }
  if (state_ == PlayState::Playing) return;
  state_ = PlayState::Playing;
  startPending_ = true;
  lastClock_ = Time::timeAsDouble();
}

void PlayableDirector::Stop() {
  if (state_ == PlayState::Playing) End();
}

// State and playhead are reset before the handlers run, so a handler may call Play and start again
// from 0.
void PlayableDirector::End() {
  state_ = PlayState::Stopped;
  time = 0;
  stopped.Invoke();
}

void PlayableDirector::Update() {
  if (state_ != PlayState::Playing || !timeline) return;
  // The copy also keeps the asset alive while Evaluate loops over its tracks.
  const auto playing = timeline;  // what a track sets off may replace it; this step ends on this one
  const double now = Time::timeAsDouble();
  const double from = time;
  // Clamped so that the last step lands on the end: at 9.9 of 10 seconds, a step of 0.2 gives 10,
  // and the final moment is still applied.
  time = std::min(time + (now - lastClock_), duration());
  lastClock_ = now;
  // Cleared before Evaluate, so a Play set off by a track can raise the flag again for the
  // following step.
  const bool includeFrom = std::exchange(startPending_, false);
  Evaluate(from, time, includeFrom);
  // The state is tested again because a Stop during Evaluate has already run End, and a second
  // call would run `stopped` twice.
  if (state_ == PlayState::Playing && time >= duration() - kTimeSlack) End();
}

void PlayableDirector::Evaluate(double from, double to, bool includeFrom) {
  for (auto& track : timeline->tracks) {
    GameObject* target = bindings.Find(track.name);
    if (!target) continue;
    switch (track.kind) {
      case TimelineTrack::Kind::Activation: {
        // With a span from 2 to 5, a step ending on 2 switches the object on and one ending on 5
        // switches it off. A span reaching the timeline's end is therefore off after the last
        // step.
        const bool on = to >= track.from - kTimeSlack && to < track.to - kTimeSlack;
        if (target->activeSelf() != on) target->SetActive(on);
        break;
      }
      case TimelineTrack::Kind::Move:
        // The emptiness test guards front() here and in Sample, as a track may have keys of one
        // sort only.
        if (!track.positions.empty() && to >= track.positions.front().time - kTimeSlack)
          target->transform.setLocalPosition(Sample(track.positions, to));
        if (!track.rotations.empty() && to >= track.rotations.front().time - kTimeSlack)
          target->transform.setLocalEulerAngles(Sample(track.rotations, to));
        break;
      case TimelineTrack::Kind::Animation:
        PlayStates(track, *target, from, to, includeFrom);
        break;
    }
    if (state_ != PlayState::Playing) return;  // something the track set off stopped the director
  }
}

// Plays passed in one step are started in list order. A step from 1.0 to 1.5 starts a play at 1.5,
// and the next step, which begins there, does not start it again.
void PlayableDirector::PlayStates(const TimelineTrack& track, GameObject& target, double from, double to,
                                  bool includeFrom) {
  for (auto& play : track.plays) {
    if (!anim::Passes(play.time, from, to, includeFrom)) continue;
    if (auto* animator = target.GetComponent<Animator>()) {
      animator->Play(play.state);
    } else if (std::find(reported_.begin(), reported_.end(), track.name) == reported_.end()) {
      reported_.push_back(track.name);
      Log::Error(Who() + ": track '" + track.name + "' is bound to '" + target.Path() + "', which has no Animator");
    }
  }
}

QF_REGISTER_TYPE(PlayableDirector) {
  type.field("timeline", &PlayableDirector::timeline);
  type.field("bindings", &PlayableDirector::bindings);
  type.field("playOnAwake", &PlayableDirector::playOnAwake);
  type.field("stopped", &PlayableDirector::stopped);
  type.field("time", &PlayableDirector::time);
  type.op("Play", &PlayableDirector::Play);
  type.op("Stop", &PlayableDirector::Stop);
  type.need("timeline", [](const PlayableDirector& d) -> Unmet { return d.timeline ? "" : "no timeline: it plays nothing"; });
  // Every track drives a bound object; an animation track, that object's animator states.
  type.need("bindings", [](const PlayableDirector& d) -> Unmet {
    // The need above already reports a missing timeline.
    if (!d.timeline) return {};
    for (auto& track : d.timeline->tracks) {
      GameObject* target = d.bindings.Find(track.name);
      if (!target) return "track '" + track.name + "' is bound to nothing";
      if (track.kind != TimelineTrack::Kind::Animation) continue;
      // The states of all the track's plays are gathered, so the animator is checked before any of
      // them comes due.
      std::vector<std::string> states;
      for (auto& play : track.plays) states.push_back(play.state);
      if (auto lacks = needs::AnimatorLacks(target->GetComponent<Animator>(), states); !lacks.empty())
        return "track '" + track.name + "' on '" + target->Path() + "': " + lacks;
    }
    return {};
  });
}

}  // namespace qf
