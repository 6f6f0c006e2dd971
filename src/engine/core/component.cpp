#include "engine/core/component.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

namespace qf {
namespace {

// Free lists of blocks by size, in steps of 16 bytes; larger components use the heap.
class ComponentPools {
 public:
  static constexpr size_t kStep = 16, kLargest = 1024, kChunkBytes = 64 * 1024;

  static ComponentPools& Get() {
    static ComponentPools* pools = new ComponentPools;  // never destroyed: components may outlive statics
    return *pools;
  }
  void* Take(size_t size) {
    size_t slot = (size + kStep - 1) / kStep;
    std::lock_guard lock(mutex_);
    if (!free_[slot]) Refill(slot);
    Block* block = free_[slot];
    free_[slot] = block->next;
    return block;
  }
  void Give(void* p, size_t size) {
    size_t slot = (size + kStep - 1) / kStep;
    std::lock_guard lock(mutex_);
    auto* block = static_cast<Block*>(p);
    block->next = free_[slot];
    free_[slot] = block;
  }

 private:
  struct Block {
    Block* next;
  };
  // A new chunk, handed out from its start so that components made one after another sit
  // one after another. Called with the lock held.
  void Refill(size_t slot) {
    const size_t bytes = slot * kStep;
    const size_t count = std::max<size_t>(1, kChunkBytes / bytes);
    char* chunk = static_cast<char*>(::operator new(count * bytes, std::align_val_t(64)));
    chunks_.push_back(chunk);
    for (size_t i = count; i-- > 0;) {
      auto* block = reinterpret_cast<Block*>(chunk + i * bytes);
      block->next = free_[slot];
      free_[slot] = block;
    }
  }

  std::mutex mutex_;
  Block* free_[kLargest / kStep + 1] = {};
  std::vector<char*> chunks_;
};

}  // namespace

void* Component::operator new(std::size_t size) {
  if (size > ComponentPools::kLargest) return ::operator new(size);
  return ComponentPools::Get().Take(size);
}

void Component::operator delete(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size > ComponentPools::kLargest) return ::operator delete(block);
  ComponentPools::Get().Give(block, size);
}

namespace {
const OpInfo* FindOp(const Component& c, std::string_view op, const char* caller) {
  const OpInfo* info = c.type() ? c.type()->Op(op) : nullptr;
  if (!info) {
    Log::Error(std::string(caller) + ": no operation '" + std::string(op) + "' on " +
               (c.type() ? c.type()->name : std::string("an unregistered component")));
  } else if (info->argKind != "none") {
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

void Component::CancelInvoke(std::string_view op) { World::Current().invokes.Cancel(this, op); }
void Component::CancelInvoke() { World::Current().invokes.CancelAll(this); }
bool Component::IsInvoking(std::string_view op) const { return World::Current().invokes.IsInvoking(this, op); }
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
