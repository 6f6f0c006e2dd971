#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/platform/main_thread.h"
#include "engine/prefs/prefs.h"
#include "engine/reflect/registry.h"

namespace qf {
namespace {
World* current = nullptr;
}  // namespace

Clock& Time::clock() { return World::Current().clock; }

World::World() : previous_(current) { current = this; }

World::~World() {
  // Index loop: a teardown hook may create objects (a singleton asked for in OnDestroy); they
  // are torn down in turn.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (!objects_[i]->parent_) FinishDestroy(*objects_[i]);
  objects_.clear();
  routines.Clear();
  invokes.Clear();
  current = previous_;
}

World& World::Current() {
  assert(current && "no world");
  return *current;
}

bool World::Exists() { return current != nullptr; }

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = object.get();
  std::vector<std::unique_ptr<GameObject>> one;
  one.push_back(std::move(object));
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  Adopt(std::move(one));
  return raw;
}

void World::Adopt(std::vector<std::unique_ptr<GameObject>> objects) {
  // The roots of what comes in: objects whose parent is already in the world (or none). A
  // parent that comes in with them is not in the world yet, and activates its children itself.
  std::vector<GameObject*> roots;
  for (auto& object : objects)
    if (!object->parent_ || object->parent_->inWorld_) roots.push_back(object.get());
  for (auto& object : objects) {
    object->inWorld_ = true;
    tags_.Joined(*object);
    objects_.push_back(std::move(object));
  }
  // Activation runs parents before children, in file order.
  for (auto* root : roots) root->RefreshActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
}

void World::Activate(GameObject& object) {
  tags_.Shown(object);
  // Index loop: Awake may add components to this object.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    if (!object.activeInHierarchy_) return;  // a hook deactivated the object
    Component& c = *object.components_[i];
    if (c.destroyed_) continue;
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    if (c.enabled_ && !c.live_ && object.activeInHierarchy_) GoLive(c);
  }
}

void World::Deactivate(GameObject& object) {
  tags_.Hidden(object);
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    routines.StopAll(&c);
    if (c.live_) GoDead(c);
  }
}

void World::ComponentAdded(Component& c) {
  GameObject& object = *c.owner_;
  if (!object.activeInHierarchy_) return;
  c.awoken_ = true;
  c.Awake();
  if (c.enabled_ && !c.live_ && object.activeInHierarchy_) GoLive(c);
}

void World::EnableChanged(Component& c) {
  if (!c.owner_->inWorld_ || !c.awoken_ || c.destroyed_) return;
  if (c.enabled_ && !c.live_ && c.owner_->activeInHierarchy_) GoLive(c);
  else if (!c.enabled_ && c.live_) GoDead(c);
}

void World::GoLive(Component& c) {
  c.live_ = true;
  c.OnEnable();
  if (!c.live_) return;  // OnEnable turned it off again
  if (c.started_) {
    RegisterHooks(c);
  } else if (!c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

namespace {
// The run that makes frame call `hook` on `c`: its type's own, through the vtable when the
// component is of a subclass of its registered type; unregistered types (test doubles) get
// every call.
HookRun RunFor(const Component& c, FrameHook hook) {
  static constexpr HookRun kVirtual[kFrameHookCount] = {
      detail::RunHookVirtually<kFixedUpdateHook>, detail::RunHookVirtually<kUpdateHook>,
      detail::RunHookVirtually<kLateUpdateHook>, detail::RunHookVirtually<kGuiHook>};
  const TypeInfo* type = c.type();
  if (!type) return kVirtual[hook];
  HookRun own = type->hooks.run[hook];
  return own && typeid(c) != type->cppType ? kVirtual[hook] : own;
}
}  // namespace

void World::HookList::Append(Component* c, HookRun run) {
  if (runs.empty() || runs.back().run != run) runs.push_back({items.size(), run});
  items.push_back(c);
}

void World::RegisterHooks(Component& c) {
  for (int h = 0; h < kFrameHookCount; ++h)
    if (c.frameSlots_[h] < 0)
      if (HookRun run = RunFor(c, FrameHook(h))) {
        c.frameSlots_[h] = int(hookLists_[h].items.size());
        hookLists_[h].Append(&c, run);
      }
}

void World::UnregisterHooks(Component& c) {
  for (int h = 0; h < kFrameHookCount; ++h)
    if (c.frameSlots_[h] >= 0) {
      hookLists_[h].items[size_t(c.frameSlots_[h])] = nullptr;
      c.frameSlots_[h] = -1;
      hookListsDirty_ = true;
    }
}

void World::GoDead(Component& c) {
  c.live_ = false;
  UnregisterHooks(c);
  c.OnDisable();
}

void World::RunStartPass() {
  // Components that go live during this pass are appended and started later in the same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (!c->live_ || c->started_) continue;
    c->started_ = true;
    c->Start();
    if (c->live_) RegisterHooks(*c);
  }
  startQueue_.clear();
}

void World::RunHook(FrameHook hook) {
  // Index loops: a component that joins during the pass is appended and called in it too, so
  // the end of the run at hand is read again once the run returns.
  HookList& list = hookLists_[hook];
  size_t i = 0;
  for (size_t r = 0; r < list.runs.size(); ++r)
    for (size_t end = list.RunEnd(r); i < end; end = list.RunEnd(r)) {
      list.runs[r].run(list.items, i, end);
      i = end;
    }
}

void World::Frame(double unscaledDelta) {
  MainThread::Drain();
  int steps = clock.BeginFrame(unscaledDelta);
  RunStartPass();
  for (int s = 0; s < steps; ++s) {
    clock.setInFixedStep(true);
    RunHook(kFixedUpdateHook);
    for (auto& system : fixedStepSystems_) system();
    clock.setInFixedStep(false);
  }
  RunHook(kUpdateHook);
  invokes.RunDue(clock.time());
  routines.RunDue(clock.time(), clock.frameCount());
  const double now = clock.time() + kTimeSlack;
  for (auto& timed : timedDestroys_)
    if (timed.object && timed.due <= now) RequestDestroy(*timed.object, 0);
  std::erase_if(timedDestroys_, [&](auto& t) { return !t.object || t.due <= now; });
  RunHook(kLateUpdateHook);
  RunHook(kGuiHook);
  EndOfFrame();
}

void World::Advance(double seconds, double frameDelta) {
  double covered = 0;
  while (covered + 1e-9 < seconds) {
    double step = std::min(frameDelta, seconds - covered);
    Frame(step);
    covered += step;
  }
}

void World::EndOfFrame() {
  // Destroys requested by the destroys themselves (OnDestroy destroying others) run too.
  while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
    auto components = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto* c : components) FinishDestroy(*c);
    auto objects = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto* o : objects) FinishDestroy(*o);
    // A teardown hook may have asked to destroy what the loops above finished since (a child of
    // an object going away, or a component of it); drop those requests while their objects
    // still exist to be asked, or the next round would finish freed objects a second time.
    std::erase_if(pendingDestroy_, [](GameObject* o) { return !o->inWorld_; });
    std::erase_if(pendingComponentDestroy_, [](Component* c) { return !c->owner_->inWorld_; });
    PurgeStartQueue();
    FreeFinishedObjects();
  }
  scenes.EndOfFrame();
  if (hookListsDirty_) CompactHookLists();
  tags_.Compact();
  Prefs::CommitFrame();
}

void World::PurgeStartQueue() {
  // Clears (never erases: a start pass may be walking the queue) the entries of components
  // whose object has left the world, while those objects still exist to be asked.
  if (!startQueueHasLeavers_) return;
  for (auto& c : startQueue_)
    if (c && !c->owner_->inWorld_) c = nullptr;
  startQueueHasLeavers_ = false;
}

void World::CompactHookLists() {
  for (int h = 0; h < kFrameHookCount; ++h) {
    HookList compacted;
    for (auto* c : hookLists_[h].items)
      if (c) {
        c->frameSlots_[h] = int(compacted.items.size());
        compacted.Append(c, RunFor(*c, FrameHook(h)));
      }
    hookLists_[h] = std::move(compacted);
  }
  hookListsDirty_ = false;
}

void World::RequestDestroy(GameObject& object, float delay) {
  if (object.destroyed_) return;
  if (delay > 0) {
    timedDestroys_.push_back({&object, clock.time() + AsDecimal(delay)});
    return;
  }
  object.destroyed_ = true;
  pendingDestroy_.push_back(&object);
}

void World::RequestDestroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  pendingComponentDestroy_.push_back(&component);
}

void World::FinishDestroy(Component& c) {
  if (c.live_) GoDead(c);
  if (c.awoken_) c.OnDestroy();
  invokes.CancelAll(&c);
  routines.StopAll(&c);
  if (c.startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), &c, static_cast<Component*>(nullptr));
  UnregisterHooks(c);
  GameObject& owner = *c.owner_;
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);  // `c` is gone from here on
  ++owner.componentsVersion_;
}

void World::FinishDestroy(GameObject& object) {
  if (!object.inWorld_) return;
  object.destroyed_ = true;
  // The subtree leaves the hierarchy first, so OnDisable sees it inactive.
  if (object.activeInHierarchy_) {
    object.activeInHierarchy_ = false;
    Deactivate(object);
  }
  for (size_t i = 0; i < object.children_.size(); ++i) FinishDestroy(*object.children_[i]);
  for (auto& c : object.components_) {
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    invokes.CancelAll(c.get());
    routines.StopAll(c.get());
    // Its entry in the start queue is cleared by PurgeStartQueue, once for the whole batch: a
    // search per component made unloading a scene that never ran a frame quadratic.
    if (c->startQueued_) startQueueHasLeavers_ = true;
  }
  if (object.parent_ && !object.parent_->destroyed_) std::erase(object.parent_->children_, &object);
  object.inWorld_ = false;
}

void World::DestroyScene() {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& object = *objects_[i];
    if (!object.parent_ && !object.persistent_) FinishDestroy(object);
  }
  // Forget pending destroys of what just went, while the objects still exist to be asked.
  std::erase_if(pendingDestroy_, [](GameObject* o) { return !o->inWorld_; });
  std::erase_if(pendingComponentDestroy_, [](Component* c) { return !c->owner_->inWorld_; });
  std::erase_if(timedDestroys_, [](auto& t) { return !t.object || !t.object->inWorld_; });
  PurgeStartQueue();
  FreeFinishedObjects();
  if (hookListsDirty_) CompactHookLists();
}

void World::FreeFinishedObjects() {
  tags_.Compact();  // while the objects that left are there to be asked
  std::erase_if(objects_, [](auto& o) { return o->destroyed_ && !o->inWorld_; });
}

void World::SendApplicationPause(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t k = 0; k < objects_[i]->components_.size(); ++k) {
      Component& c = *objects_[i]->components_[k];
      if (c.live_) c.OnApplicationPause(paused);
    }
}

void World::SendApplicationQuit() {
  for (size_t i = 0; i < objects_.size(); ++i)
    for (size_t k = 0; k < objects_[i]->components_.size(); ++k) {
      Component& c = *objects_[i]->components_[k];
      if (c.live_) c.OnApplicationQuit();
    }
}

void World::AddFixedStepSystem(std::function<void()> system) { fixedStepSystems_.push_back(std::move(system)); }

size_t World::liveComponentCount() const {
  size_t n = 0;
  for (auto& o : objects_)
    for (auto& c : o->components_) n += c->live_ ? 1 : 0;
  return n;
}

}  // namespace qf
