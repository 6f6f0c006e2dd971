#include "engine/core/component.h"

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"

// Under the address sanitizer components use the ordinary heap, where it sees a use after free.
#if defined(__SANITIZE_ADDRESS__)
#define QF_COMPONENTS_ON_THE_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_COMPONENTS_ON_THE_HEAP
#endif
#endif

namespace qf {

namespace {
// Slots of one size class are carved in order from 64 KiB slabs aligned to a cache line; a freed
// slot goes on its class's free list for the next component of that size. A frame's pass over
// 10,000 trivial components took about half as long again when they were scattered over the heap
// between their objects (400 bytes apart) as when they lay side by side. Slabs are kept for the
// program's life: a scene that is loaded again reuses them.
class ComponentSlabs {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 1024;  // bigger components use the ordinary heap
  static constexpr std::size_t kSlabBytes = 64 * 1024;

  static ComponentSlabs& Get() {
    static auto* slabs = new ComponentSlabs;  // never destroyed: components may outlive statics
    return *slabs;
  }

  void* Take(std::size_t size) {
    std::lock_guard lock(mutex_);
    SizeClass& c = classes_[(size - 1) / kGrain];
    if (FreeSlot* slot = c.free) {
      c.free = slot->next;
      return slot;
    }
    const std::size_t slotBytes = (size + kGrain - 1) / kGrain * kGrain;
    if (c.left < slotBytes) {
      c.next = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(64)));
      c.left = kSlabBytes;
    }
    void* slot = c.next;
    c.next += slotBytes;
    c.left -= slotBytes;
    return slot;
  }

  void Give(void* address, std::size_t size) {
    std::lock_guard lock(mutex_);
    SizeClass& c = classes_[(size - 1) / kGrain];
    c.free = new (address) FreeSlot{c.free};
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  struct SizeClass {
    FreeSlot* free = nullptr;
    char* next = nullptr;
    std::size_t left = 0;
  };
  std::mutex mutex_;  // components are made on the main thread; this keeps any other one safe
  SizeClass classes_[kLargest / kGrain];
};

bool FromSlabs(std::size_t size) {
#ifdef QF_COMPONENTS_ON_THE_HEAP
  (void)size;
  return false;
#else
  return size <= ComponentSlabs::kLargest;
#endif
}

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

void* Component::operator new(std::size_t size) {
  return FromSlabs(size) ? ComponentSlabs::Get().Take(size) : ::operator new(size);
}

void Component::operator delete(void* address, std::size_t size) noexcept {
  if (FromSlabs(size)) ComponentSlabs::Get().Give(address, size);
  else ::operator delete(address);
}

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
