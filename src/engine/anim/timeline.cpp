/*
 * Builds timelines from JSON and samples their keys. Parse reads the duration first, because the
 * times in the tracks are bounded by it, then hands each track to ReadTrack, which reads the
 * fields its kind calls for. The order of keys is enforced while reading, since Sample relies on
 * it for its binary search. Scene fields arrive through Set, which goes by way of Load and its
 * cache to Parse.
 */
#include "engine/anim/timeline.h"

#include <algorithm>

#include "engine/anim/data_file.h"

namespace qf {

using anim::ObjectReader;

const TimelineTrack* TimelineAsset::FindTrack(std::string_view trackName) const {
  for (auto& t : tracks)
    if (t.name == trackName) return &t;
  return nullptr;
}

Vec3 Sample(const std::vector<VectorKey>& keys, double time) {
  auto after = std::upper_bound(keys.begin(), keys.end(), time, [](double t, const VectorKey& k) { return t < k.time; });
  if (after == keys.begin()) return keys.front().value;
  if (after == keys.end()) return keys.back().value;
  const VectorKey& a = *(after - 1);
  const VectorKey& b = *after;
  return glm::mix(a.value, b.value, float((time - a.time) / (b.time - a.time)));
}

namespace {

constexpr double kMinDuration = 0.01, kMaxDuration = 3600;  // seconds

std::string Place(const std::string& where, const char* list, size_t index) {
  return where + ": " + list + "[" + std::to_string(index) + "]";
}

// The key is required, and both 0 and the duration itself are allowed.
float TimeWithin(ObjectReader& in, const char* key, float duration) { return float(in.Number(key, 0, duration)); }

// Splits each key into separate position and rotation lists, so the two can be keyed at different
// times.
void ReadKeys(ObjectReader& track, TimelineTrack& out, float duration) {
  const Json& keys = track.Array("keys");
  if (keys.empty()) track.Fail("a move track needs keys");
  for (size_t i = 0; i < keys.size(); ++i) {
    ObjectReader key(keys[i], Place(track.where(), "keys", i));
    float time = TimeWithin(key, "time", duration);
    if (!key.Has("position") && !key.Has("rotation")) key.Fail("a key needs a position, a rotation or both");
    for (auto [name, list] : {std::pair{"position", &out.positions}, std::pair{"rotation", &out.rotations}}) {
      if (!key.Has(name)) continue;
      // Compared within its own list only: a rotation at 1 may follow a position at 2, but two
      // positions at the same time are refused.
      if (!list->empty() && time <= list->back().time) key.Fail(std::string("the ") + name + " keys' times must rise");
      // The fallback is never used, as Has was true just above.
      list->push_back({time, key.Vector(name, Vec3(0.0f))});
    }
    key.Finish();
  }
}

void ReadPlays(ObjectReader& track, TimelineTrack& out, float duration) {
  const Json& plays = track.Array("plays");
  if (plays.empty()) track.Fail("an animation track needs plays");
  for (size_t i = 0; i < plays.size(); ++i) {
    ObjectReader play(plays[i], Place(track.where(), "plays", i));
    float time = TimeWithin(play, "time", duration);
    // Equal times are allowed here, unlike for keys; such plays keep their file order.
    if (!out.plays.empty() && time < out.plays.back().time) play.Fail("the plays' times must not fall");
    out.plays.push_back({time, play.String("state")});
    play.Finish();
  }
}

// Only the fields of the chosen kind are asked for, so Finish refuses a 'plays' list in a move
// track as an unknown key.
TimelineTrack ReadTrack(const Json& j, size_t index, float duration) {
  ObjectReader in(j, "tracks[" + std::to_string(index) + "]");
  TimelineTrack t;
  t.name = in.String("name");
  std::string kind = in.String("kind");
  if (kind == "move") {
    t.kind = TimelineTrack::Kind::Move;
    ReadKeys(in, t, duration);
  } else if (kind == "activation") {
    t.kind = TimelineTrack::Kind::Activation;
    t.from = TimeWithin(in, "from", duration);
    t.to = TimeWithin(in, "to", duration);
    // Equal ends are accepted and give a span in which the object is never active.
    if (t.to < t.from) in.Fail("'to' must not come before 'from'");
  } else if (kind == "animation") {
    t.kind = TimelineTrack::Kind::Animation;
    ReadPlays(in, t, duration);
  } else {
    in.Fail("'kind': expected move, activation or animation, got '" + kind + "'");
  }
  in.Finish();
  return t;
}

}  // namespace

std::shared_ptr<const TimelineAsset> TimelineAsset::Parse(const Json& document, const std::string& name) {
  auto timeline = std::make_shared<TimelineAsset>();
  timeline->name = name;
  // No place for the document itself; SharedFiles puts the file's label in front of the message.
  ObjectReader in(document, "");
  timeline->duration = float(in.Number("duration", kMinDuration, kMaxDuration));
  const Json& tracks = in.Array("tracks");
  for (size_t i = 0; i < tracks.size(); ++i) {
    TimelineTrack track = ReadTrack(tracks[i], i, timeline->duration);
    // Names must be unique because bindings are matched to tracks by name, and FindTrack would
    // return only the first.
    if (timeline->FindTrack(track.name))
      throw anim::DataError("tracks[" + std::to_string(i) + "] '" + track.name + "': the name is used twice");
    timeline->tracks.push_back(std::move(track));
  }
  in.Finish();
  return timeline;
}

std::shared_ptr<const TimelineAsset> TimelineAsset::Load(std::string_view name, std::string* error) {
  // One cache for the whole run, made on the first call.
  static anim::SharedFiles<TimelineAsset> files("timelines", &TimelineAsset::Parse);
  return files.Load(name, error);
}

void ValueTraits<std::shared_ptr<const TimelineAsset>>::Set(std::shared_ptr<const TimelineAsset>& t, const Json& j,
                                                            RefResolver&) {
  if (j.is_null()) {
    t = nullptr;
    return;
  }
  if (!j.is_string()) detail::Mismatch("the name of a file in timelines/", j);
  std::string error;
  auto loaded = TimelineAsset::Load(j.get<std::string>(), &error);
  if (!loaded) throw FieldError(error);
  // Assigned only after a successful load, so a failure leaves the field as it was.
  t = std::move(loaded);
}

}  // namespace qf
