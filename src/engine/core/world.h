#pragma once
// The world: every live object, the frame loop and its order, the clock, delayed calls,
// routines and scene switching. One world is current at a time (the program's, or a test's).
//
// A frame: main-thread queue; start pass; fixed steps; Update; due delayed calls and routines;
// LateUpdate; GUI pass; end of frame (deferred destroys, scene switch, preference commit).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/tag_index.h"
#include "engine/reflect/registry.h"
#include "engine/time/clock.h"
#include "engine/time/invoke.h"
#include "engine/time/routine.h"

namespace qf {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static bool Exists();

  Clock clock;
  InvokeScheduler invokes;
  RoutineScheduler routines;
  SceneManager scenes{*this};

  // A new object in the world, active, at the root or under `parent`.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Brings objects built outside the world (scene files, prefabs) in: Awake and OnEnable run
  // for the active ones, in order, and their Start is queued.
  void Adopt(std::vector<std::unique_ptr<GameObject>> objects);

  void Frame(double unscaledDelta);
  // Runs frames of `frameDelta` until `seconds` of unscaled time have passed.
  void Advance(double seconds, double frameDelta = 1.0 / 60.0);

  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // Engine systems (physics) that run at each fixed step after FixedUpdate.
  void AddFixedStepSystem(std::function<void()> system);

  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t liveComponentCount() const;

  // Called by GameObject and Component; not for game code.
  void Activate(GameObject& object);
  void Deactivate(GameObject& object);
  void ComponentAdded(Component& component);
  void EnableChanged(Component& component);
  void RequestDestroy(GameObject& object, float delay);
  void RequestDestroy(Component& component);
  void DestroyScene();                  // every object that is not persistent
  TagIndex& tags() { return tags_; }

 private:
  // The components of one frame call, in the order they joined, in runs of one class each.
  struct HookList {
    struct Run {
      size_t begin;
      HookRun run;
    };
    std::vector<Component*> items;  // null where a component left; compacted at the end of a frame
    std::vector<Run> runs;
    size_t RunEnd(size_t r) const { return r + 1 < runs.size() ? runs[r + 1].begin : items.size(); }
    void Append(Component* c, HookRun run);
  };
  void GoLive(Component& c);
  void GoDead(Component& c);
  void RegisterHooks(Component& c);
  void UnregisterHooks(Component& c);
  void RunStartPass();
  void RunHook(FrameHook hook);
  void EndOfFrame();
  void CompactHookLists();
  void PurgeStartQueue();
  void FinishDestroy(GameObject& object);
  void FinishDestroy(Component& component);
  void FreeFinishedObjects();

  std::vector<std::unique_ptr<GameObject>> objects_;
  TagIndex tags_;
  std::vector<Component*> startQueue_;
  bool startQueueHasLeavers_ = false;  // a destroyed object's component still waits for Start
  HookList hookLists_[kFrameHookCount];
  bool hookListsDirty_ = false;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  struct TimedDestroy {
    Ref<GameObject> object;
    double due;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<std::function<void()>> fixedStepSystems_;
  World* previous_ = nullptr;
};

template <class T>
T* FindObjectOfType(IncludeInactive inactive) {
  for (auto& object : World::Current().objects())
    if ((inactive.include || object->activeInHierarchy()) && !object->destroyed())
      for (auto& c : object->components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

}  // namespace qf
