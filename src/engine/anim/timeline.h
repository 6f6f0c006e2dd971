#pragma once
// A cut-scene timeline as data (assets/timelines/NAME.json, see docs/animation.md): a duration
// and named tracks. A track says what happens to one object over time; which object is the
// scene's business (the director's bindings, director.h), so one timeline serves any cast.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/value.h"

namespace qf {

struct VectorKey {
  float time = 0;
  Vec3 value{0.0f};
};

struct StatePlay {
  float time = 0;
  std::string state;
};

struct TimelineTrack {
  enum class Kind { Move, Activation, Animation };
  std::string name;
  Kind kind = Kind::Move;
  // Move: the object's local position and Euler rotation (degrees), each interpolated linearly
  // between its keys and held after the last; before its first key the track leaves it alone.
  std::vector<VectorKey> positions, rotations;
  // Activation: the object is active from `from` (included) to `to` (excluded), inactive
  // otherwise.
  float from = 0, to = 0;
  // Animation: the object's animator plays each state when its time is passed.
  std::vector<StatePlay> plays;
};

class TimelineAsset {
 public:
  std::string name;
  float duration = 0;
  std::vector<TimelineTrack> tracks;

  const TimelineTrack* FindTrack(std::string_view trackName) const;

  // Builds a timeline document; throws anim::DataError naming the place of the fault.
  static std::shared_ptr<const TimelineAsset> Parse(const Json& document, const std::string& name);
  // assets/timelines/NAME.json, shared while its text is unchanged; null with `error` set.
  static std::shared_ptr<const TimelineAsset> Load(std::string_view name, std::string* error);
};

// Linear interpolation over keys sorted by time: held before the first and after the last.
Vec3 Sample(const std::vector<VectorKey>& keys, double time);

// A timeline field in a scene file: the file's name, "intro"; read when the scene loads.
template <>
struct ValueTraits<std::shared_ptr<const TimelineAsset>> {
  static constexpr const char* name = "timeline";
  static Json Get(const std::shared_ptr<const TimelineAsset>& t) { return t ? Json(t->name) : Json(); }
  static void Set(std::shared_ptr<const TimelineAsset>& t, const Json& j, RefResolver&);
};

}  // namespace qf
