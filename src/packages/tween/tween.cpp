#include "packages/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"

namespace qf::tween {

// Steps the tweens of its world once a frame, on a persistent object made with the first tween.
class TweenRunner : public Component {
 public:
  struct Entry {
    TweenPtr tween;
    int64_t bornFrame;  // not stepped in the frame it was made, whatever the update order
  };
  std::vector<Entry> tweens;

  void Update() override {
    float delta = Time::deltaTime();
    int64_t frame = Time::frameCount();
    // Callbacks may add tweens; those wait at the end of the list for the next frame.
    for (size_t i = 0; i < tweens.size(); ++i) {
      if (tweens[i].bornFrame == frame) continue;
      TweenPtr tween = tweens[i].tween;  // a callback may grow the list under us
      if (!tween->Step(delta)) tweens[i].tween = nullptr;
    }
    std::erase_if(tweens, [](const Entry& e) { return !e.tween || !e.tween->active(); });
  }
};

QF_REGISTER_TYPE(TweenRunner) {}

namespace {

Ref<TweenRunner> runner;
const World* runnerWorld = nullptr;  // tests may hold a world while another is current

TweenRunner& Runner() {
  if (!runner || runnerWorld != &World::Current()) {
    GameObject* host = World::Current().CreateObject("Tweens");
    DontDestroyOnLoad(host);
    runner = host->AddComponent<TweenRunner>();
    runnerWorld = &World::Current();
  }
  return *runner;
}

TweenPtr Launch(GameObject& object, float duration, Tween::Apply apply) {
  auto tween = std::make_shared<Tween>(object, duration, std::move(apply));
  Runner().tweens.push_back({tween, Time::frameCount()});
  return tween;
}

}  // namespace

Tween::Tween(GameObject& target, float duration, Apply apply)
    : target_(&target), duration_(std::max(duration, 0.0f)), ease_(DefaultEase()), apply_(std::move(apply)) {}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::SetLoops(int loops) {
  loops_ = loops < 0 ? -1 : std::max(loops, 1);
  return *this;
}

bool Tween::active() const { return !killed_ && !finished_ && target_; }

bool Tween::lastLoop() const {
  // A tween of no length cannot loop without end: it would never get past one frame.
  return loops_ >= 0 ? loop_ >= loops_ - 1 : duration_ <= 0;
}

bool Tween::Step(float delta) {
  if (!active()) return false;
  elapsed_ += delta;
  while (elapsed_ + kTimeSlack >= duration_ && !lastLoop()) {
    elapsed_ -= duration_;
    ++loop_;
  }
  if (elapsed_ + kTimeSlack < duration_) {
    apply_(*target_, loop_, Evaluate(ease_, float(elapsed_ / duration_)));
    return true;
  }
  apply_(*target_, loop_, 1.0f);
  finished_ = true;
  if (onComplete_) onComplete_();
  return false;
}

TweenPtr Move(GameObject& object, Vec3 target, float duration) {
  Vec3 start = object.transform.position();
  return Launch(object, duration, [start, target](GameObject& o, int loop, float e) {
    o.transform.setPosition(glm::mix(start, target, e) + (target - start) * float(loop));
  });
}

TweenPtr Scale(GameObject& object, Vec3 target, float duration) {
  Vec3 start = object.transform.localScale();
  return Launch(object, duration, [start, target](GameObject& o, int loop, float e) {
    o.transform.setLocalScale(glm::mix(start, target, e) + (target - start) * float(loop));
  });
}

TweenPtr Rotate(GameObject& object, Vec3 target, float duration) {
  Quat start = object.transform.rotation();
  Quat change = Quat(glm::radians(target)) * glm::inverse(start);
  if (change.w < 0) change = -change;  // the shorter of the two ways round
  float angle = 2 * std::acos(std::clamp(change.w, -1.0f, 1.0f));
  Vec3 axis = angle > 1e-6f ? glm::normalize(Vec3(change.x, change.y, change.z)) : Vec3(0, 0, 1);
  return Launch(object, duration, [start, angle, axis](GameObject& o, int loop, float e) {
    o.transform.setRotation(glm::angleAxis(angle * (float(loop) + e), axis) * start);
  });
}

float PunchOffset(float t, int vibrato, float elasticity) {
  // `vibrato` half-waves, each smaller than the last; the odd ones swing back past the start.
  int swings = std::max(vibrato, 1);
  float phase = std::clamp(t, 0.0f, 1.0f) * float(swings);
  int swing = std::min(int(phase), swings - 1);
  float amplitude = float(swings - swing) / float(swings);
  if (swing % 2 == 1) amplitude *= -std::clamp(elasticity, 0.0f, 1.0f);
  return amplitude * std::sin(std::numbers::pi_v<float> * (phase - float(swing)));
}

TweenPtr PunchRotation(GameObject& object, Vec3 punch, float duration, int vibrato, float elasticity) {
  Quat start = object.transform.localRotation();
  return Launch(object, duration, [start, punch, vibrato, elasticity](GameObject& o, int, float e) {
    float offset = e >= 1 ? 0.0f : PunchOffset(e, vibrato, elasticity);
    o.transform.setLocalRotation(start * Quat(glm::radians(punch * offset)));
  });
}

size_t RunningCount() {
  if (!World::Exists() || !runner || runnerWorld != &World::Current()) return 0;
  return std::count_if(runner->tweens.begin(), runner->tweens.end(),
                       [](const TweenRunner::Entry& e) { return e.tween && e.tween->active(); });
}

}  // namespace qf::tween
