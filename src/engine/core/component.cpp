#include "engine/core/component.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace qf {

namespace {
// The name is looked up once among the interned ones, and the operation among the type's by id.
const OpInfo* FindOp(const Component& c, std::string_view op, const char* caller) {
  const OpInfo* info = c.type() ? c.type()->Op(op) : nullptr;
  if (!info) {
    Log::Error(std::string(caller) + ": no operation '" + std::string(op) + "' on " +
               (c.type() ? c.type()->name : std::string("an unregistered component")));
  } else if (!info->plain) {
    Log::Error(std::string(caller) + ": operation '" + std::string(op) + "' takes an argument");
    return nullptr;
  }
  return info;
}
}  // namespace

Transform& Component::transform() const { return owner_->transform; }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_ && World::Exists()) World::Current().EnableChanged(*this);
}

void Component::Invoke(std::string_view op, float delay) {
  if (const OpInfo* info = FindOp(*this, op, "Invoke")) {
    World& world = World::Current();
    world.invokes.Schedule(this, info, world.clock.time() + (delay > 0 ? AsDecimal(delay) : 0), 0);
  }
}

void Component::InvokeRepeating(std::string_view op, float firstDelay, float rate) {
  const OpInfo* info = FindOp(*this, op, "InvokeRepeating");
  if (!info) return;
  if (rate <= 0) {
    Log::Error("InvokeRepeating: repeat rate must be greater than zero for '" + std::string(op) + "'");
    return;
  }
  World& world = World::Current();
  world.invokes.Schedule(this, info, world.clock.time() + (firstDelay > 0 ? AsDecimal(firstDelay) : 0), AsDecimal(rate));
}

void Component::CancelInvoke(std::string_view op) { World::Current().invokes.Cancel(this, FindName(op)); }
void Component::CancelInvoke() { World::Current().invokes.CancelAll(this); }
bool Component::IsInvoking(std::string_view op) const { return World::Current().invokes.IsInvoking(this, FindName(op)); }
bool Component::IsInvoking() const { return World::Current().invokes.IsInvoking(this); }

RoutineId Component::StartCoroutine(Routine routine) {
  // A routine can only run while its object is active, as it would stop at once otherwise.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) {
    Log::Error("StartCoroutine: the object '" + (owner_ ? owner_->name : std::string()) + "' is not active");
    return 0;
  }
  World& world = World::Current();
  return world.routines.Start(this, std::move(routine), world.clock.frameCount());
}

void Component::StopCoroutine(RoutineId id) { World::Current().routines.Stop(id); }
void Component::StopAllCoroutines() { World::Current().routines.StopAll(this); }

}  // namespace qf
