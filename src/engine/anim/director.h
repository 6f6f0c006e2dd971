#pragma once
// The cut-scene player: plays a timeline (timeline.h) on the objects its tracks are bound to.
// It advances on scaled game time, and only while its object is active and it is enabled: a
// director whose object is switched off holds where it was and goes on when switched back on.
// Reaching the end applies the timeline's last moment, stops, rewinds to 0 and runs `stopped`.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/core/component.h"
#include "engine/core/ref_traits.h"
#include "engine/core/wiring.h"

namespace qf {

// Which object each track drives, by track name: {"Enemy walk": {"ref": "enemy1"}} in a scene
// file. A track without a binding does nothing.
struct TrackBindings {
  std::vector<std::pair<std::string, Ref<GameObject>>> entries;
  GameObject* Find(std::string_view track) const;
};

template <>
struct ValueTraits<TrackBindings> {
  static constexpr const char* name = "track bindings";
  static Json Get(const TrackBindings& b);
  static void Set(TrackBindings& b, const Json& j, RefResolver& refs);
};

enum class PlayState { Stopped, Playing };

class PlayableDirector : public Component {
 public:
  std::shared_ptr<const TimelineAsset> timeline;
  TrackBindings bindings;
  bool playOnAwake = true;
  Wiring stopped;   // once each time playback ends: at the end of the timeline, or by Stop()
  double time = 0;  // seconds into the timeline; setting it moves the playhead

  // From `time`; nothing while already playing.
  void Play();
  // Ends playback where it stands (nothing is undone), rewinds to 0 and runs `stopped`;
  // nothing when not playing.
  void Stop();
  PlayState state() const { return state_; }
  double duration() const { return timeline ? timeline->duration : 0.0; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  std::string Who() const;
  void Evaluate(double from, double to, bool includeFrom);
  void PlayStates(const TimelineTrack& track, GameObject& target, double from, double to, bool includeFrom);
  void End();

  PlayState state_ = PlayState::Stopped;
  bool startPending_ = false;  // the first step after Play also applies the moment it starts at
  double lastClock_ = 0;       // game time at the last step, so time away is not counted
  std::vector<std::string> reported_;  // tracks already reported as bound to no animator
};

}  // namespace qf
