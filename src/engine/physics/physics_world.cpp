#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_contacts.h"
#include "engine/reflect/registry.h"

namespace qf {

namespace {

constexpr float kGravity = -9.81f;
// Contact points nearer than this count as touching; Bullet keeps points a little apart too.
constexpr btScalar kTouchDistance = 0.01f;
constexpr float kMinMass = 1e-4f;

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const Pose&) const = default;
};

Pose PoseOf(const Transform& t) { return {t.position(), t.rotation()}; }

// A transform's pose as last placed, with the version of its world placement then: while the
// version stays, so does the pose, and it is not read again (most colliders stand still).
struct PlacedPose {
  Pose pose;
  uint64_t version = 0;

  void Keep(const Transform& t) {
    pose = PoseOf(t);
    version = t.worldVersion();
  }
  // The pose now, when it differs from the kept one (which it then becomes).
  std::optional<Pose> Moved(const Transform& t) {
    const uint64_t now = t.worldVersion();
    if (now == version) return std::nullopt;
    version = now;
    const Pose moved = PoseOf(t);
    if (moved == pose) return std::nullopt;
    pose = moved;
    return moved;
  }
};

// Everything a collider's Bullet shape is made of; a change rebuilds it.
struct ShapeKey {
  Vec3 center{0.0f};
  Vec3 dimensions{0.0f};
  Vec3 scale{1.0f};
  bool trigger = false;
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey KeyOf(const Collider& c) {
  return {c.center, c.dimensions(), glm::abs(c.transform().lossyScale()), c.isTrigger};
}

struct BodySettings {
  float mass = 1, drag = 0, angularDrag = 0;
  bool useGravity = true, isKinematic = false, freezeX = false, freezeY = false, freezeZ = false;
  bool operator==(const BodySettings&) const = default;
};

BodySettings SettingsOf(const Rigidbody& rb) {
  return {rb.mass,       rb.drag,           rb.angularDrag,     rb.useGravity,
          rb.isKinematic, rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
}

// Drag per second as Bullet's damping, a fraction of velocity lost per second.
btScalar Damping(float perSecond) {
  const float step = Clock::kFixedStep;
  float kept = std::max(0.0f, 1.0f - perSecond * step);
  return std::clamp(1.0f - std::pow(kept, 1.0f / step), 0.0f, 1.0f);
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& scale) {
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    btVector3 half = Bt(glm::abs(box->size * scale) * 0.5f);
    auto shape = std::make_unique<btBoxShape>(half);
    // Bullet's margin lies inside a box; a thin box must not be thinner than it.
    shape->setMargin(std::min(shape->getMargin(), half[half.minAxis()] * 0.5f));
    return shape;
  }
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
    return std::make_unique<btSphereShape>(std::abs(sphere->radius) * std::max({scale.x, scale.y, scale.z}));
  auto& capsule = dynamic_cast<const CapsuleCollider&>(c);
  float radius = std::abs(capsule.radius) * std::max(scale.x, scale.z);
  float cylinder = std::max(0.0f, std::abs(capsule.height) * scale.y - 2 * radius);
  return std::make_unique<btCapsuleShape>(radius, cylinder);
}

}  // namespace

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  uint32_t id = 0;
  ShapeKey key;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // its own, unless it is a body's shape
  BodyRecord* body = nullptr;                 // the body whose shape it is
  const Rigidbody* attached = nullptr;        // for the pair filter only: compared, never read
  uint8_t heard = 0;                          // the contact hooks its object's components override
  uint64_t heardFrom = 0;                     // the object's components version `heard` was read at
  PlacedPose placed;                          // its own object's
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;
  BodySettings applied;
  std::unique_ptr<btCollisionShape> emptyShape;  // a body without a collider of its own
  std::unique_ptr<btRigidBody> body;
  ColliderRecord* shapeCollider = nullptr;
  PlacedPose placed;  // the object's, as last placed or written back
};

namespace {

ColliderRecord* RecordOf(const btCollisionObject* object) {
  return static_cast<ColliderRecord*>(object->getUserPointer());
}

constexpr uint8_t kCollisionHooks = kCollisionEnterHook | kCollisionStayHook | kCollisionExitHook;
constexpr uint8_t kTriggerHooks = kTriggerEnterHook | kTriggerStayHook | kTriggerExitHook;

// The contact hooks a component overrides; all of them for a class the registry does not know.
uint8_t HooksOf(const Component& c) {
  const TypeInfo* type = c.type();
  return type && typeid(c) == type->cppType ? type->contactHooks : uint8_t(kAllContactHooks);
}

uint8_t HooksHeardBy(const GameObject& object) {
  uint8_t hooks = 0;
  for (auto& c : object.components()) hooks |= HooksOf(*c);
  return hooks;
}

// Pairs worth testing: at least one side on a rigid body, and not two parts of the same body;
// and of those, only pairs that push a dynamic body or that one side hears of. In a crowd of
// kinematic bodies most pairs are neither, and testing them was most of a crowded step.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* objectA = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* objectB = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = RecordOf(objectA);
    auto* b = RecordOf(objectB);
    if (!a || !b) return false;
    if (!a->attached && !b->attached) return false;
    if (a->attached == b->attached) return false;
    const bool trigger = a->key.trigger || b->key.trigger;
    const bool pushes = !trigger && (!objectA->isStaticOrKinematicObject() || !objectB->isStaticOrKinematicObject());
    return pushes || ((a->heard | b->heard) & (trigger ? kTriggerHooks : kCollisionHooks));
  }
};

struct Contact {
  uint64_t key = 0;
  uint32_t idA = 0, idB = 0;
  Ref<Collider> a, b;
  bool trigger = false;
  bool entered = false;  // its Enter has been delivered, so it owes an Exit
  bool ended = false;    // ended by a hook while a step delivers; dropped after it
};

uint64_t PairKey(uint32_t x, uint32_t y) {
  return x < y ? (uint64_t(x) << 32 | y) : (uint64_t(y) << 32 | x);
}

enum class Phase { Enter, Stay, Exit };

uint8_t HookOf(bool trigger, Phase phase) {
  static constexpr uint8_t kHooks[2][3] = {{kCollisionEnterHook, kCollisionStayHook, kCollisionExitHook},
                                           {kTriggerEnterHook, kTriggerStayHook, kTriggerExitHook}};
  return kHooks[trigger][int(phase)];
}

// Calls a hook on every live component of the collider's object that overrides it (the others'
// hooks are empty). Index loop: a hook may add components; they are not called in the step that
// added them.
void Deliver(Collider& self, Collider& other, bool trigger, Phase phase) {
  GameObject& object = *self.gameObject();
  const uint8_t hook = HookOf(trigger, phase);
  // Looked for before the first hook runs; a trigger hook is given the collider alone.
  std::optional<Collision> collision;
  const size_t count = object.components().size();
  for (size_t i = 0; i < count && i < object.components().size(); ++i) {
    Component& c = *object.components()[i];
    if (!(HooksOf(c) & hook) || !c.isActiveAndEnabled()) continue;
    if (!trigger && !collision) collision = Collision{&other, other.attachedRigidbody(), other.gameObject()};
    if (trigger) {
      if (phase == Phase::Enter) c.OnTriggerEnter(other);
      else if (phase == Phase::Stay) c.OnTriggerStay(other);
      else c.OnTriggerExit(other);
    } else {
      if (phase == Phase::Enter) c.OnCollisionEnter(*collision);
      else if (phase == Phase::Stay) c.OnCollisionStay(*collision);
      else c.OnCollisionExit(*collision);
    }
  }
}

void DeliverBoth(const Contact& c, Phase phase) {
  if (!c.a || !c.b) return;
  Deliver(*c.a, *c.b, c.trigger, phase);
  Deliver(*c.b, *c.a, c.trigger, phase);
}

// Contacts by key, open addressing: rebuilt in one pass each step; of equal keys the last wins.
class ContactIndex {
 public:
  void Rebuild(const std::vector<Contact>& contacts) {
    shift_ = 60;  // 16 slots, and twice as many as contacts
    while ((size_t(1) << (64 - shift_)) < contacts.size() * 2) --shift_;
    slots_.assign(size_t(1) << (64 - shift_), Slot{});
    for (size_t i = 0; i < contacts.size(); ++i) *Find(contacts[i].key) = {contacts[i].key, i};
  }

  std::optional<size_t> Of(uint64_t key) {
    Slot* slot = Find(key);
    if (slot->key == 0) return std::nullopt;
    return slot->index;
  }

 private:
  struct Slot {
    uint64_t key = 0;  // 0: empty, as ids start at 1
    size_t index = 0;
  };
  // The key's slot, or the empty one where it would go. The product's top bits mix both ids.
  Slot* Find(uint64_t key) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(key * 0x9E3779B97F4A7C15ull >> shift_);; i = (i + 1) & mask)
      if (slots_[i].key == key || slots_[i].key == 0) return &slots_[i];
  }
  std::vector<Slot> slots_;
  int shift_ = 60;
};

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;  // outlives the world, which may still ask it while it goes
  SphereContactsCreateFunc sphereCapsule{CAPSULE_SHAPE_PROXYTYPE, false}, capsuleSphere{CAPSULE_SHAPE_PROXYTYPE, true};
  SphereContactsCreateFunc sphereBox{BOX_SHAPE_PROXYTYPE, false}, boxSphere{BOX_SHAPE_PROXYTYPE, true};
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<Ref<GameObject>> dirty;
  std::vector<Contact> contacts;
  // While a step delivers its events, contacts ended by a hook are kept here and their Exit
  // delivered once the event at hand has reached both sides.
  bool delivering = false;
  std::vector<Contact> endedWhileDelivering;
  uint32_t nextId = 1;

  Impl() {
    world.setGravity({0, kGravity, 0});
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &sphereCapsule);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &capsuleSphere);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    world.setForceUpdateAllAabbs(false);  // static colliders are updated when they move
  }

  ~Impl() {
    for (auto& b : bodies) TakeOut(*b);
    for (auto& c : colliders) TakeOut(*c);
  }

  // --- joining and leaving ---

  void MarkDirty(GameObject& object) { dirty.emplace_back(&object); }

  void MarkDirtyTree(GameObject& object) {
    MarkDirty(object);
    for (auto* child : object.children()) MarkDirtyTree(*child);
  }

  void TakeOut(BodyRecord& b) {
    if (!b.body) return;
    world.removeRigidBody(b.body.get());
    b.body.reset();
    b.emptyShape.reset();
    if (b.shapeCollider) {
      b.shapeCollider->body = nullptr;
      b.shapeCollider->shape.reset();
      b.shapeCollider = nullptr;
    }
  }

  void TakeOut(ColliderRecord& c) {
    if (c.body) TakeOut(*c.body);
    if (c.object) world.removeCollisionObject(c.object.get());
    c.object.reset();
    c.shape.reset();
  }

  template <class R>
  static void Erase(std::vector<std::unique_ptr<R>>& list, const R* record) {
    std::erase_if(list, [&](auto& r) { return r.get() == record; });
  }

  // Ends every contact of the collider; the list is updated before any hook runs, so a hook
  // that disables more colliders finds it consistent. While a step delivers, ended contacts
  // stay in the list, marked, so the step's events keep their places.
  void EndContactsOf(Collider& collider) {
    std::vector<Contact> ended;
    for (Contact& c : contacts) {
      if (c.ended || (c.a.get() != &collider && c.b.get() != &collider)) continue;
      if (c.entered) ended.push_back(c);
      c.ended = true;
    }
    if (!delivering) DropEnded();
    if (delivering) {
      endedWhileDelivering.insert(endedWhileDelivering.end(), ended.begin(), ended.end());
      return;
    }
    for (auto& c : ended) DeliverBoth(c, Phase::Exit);
  }

  void DropEnded() {
    std::erase_if(contacts, [](const Contact& c) { return c.ended; });
  }

  void DeliverEndedWhileDelivering() {
    // An Exit hook may end more contacts; they join the queue.
    for (size_t i = 0; i < endedWhileDelivering.size(); ++i) {
      Contact c = endedWhileDelivering[i];
      DeliverBoth(c, Phase::Exit);
    }
    endedWhileDelivering.clear();
  }

  // --- building an object's Bullet objects ---

  static std::vector<ColliderRecord*> LiveColliders(GameObject& object) {
    std::vector<ColliderRecord*> out;
    for (auto& c : object.components())
      if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->record_)
        out.push_back(collider->record_);
    return out;
  }

  static BodyRecord* LiveBody(GameObject& object) {
    for (auto& c : object.components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->record_) return rb->record_;
    return nullptr;
  }

  static btTransform ShapeTransform(const Pose& pose, const ColliderRecord* c) {
    Vec3 offset = c ? pose.rotation * (c->collider->center * c->key.scale) : Vec3(0.0f);
    return btTransform(Bt(pose.rotation), Bt(pose.position + offset));
  }

  static btTransform ShapeTransform(const Transform& t, const ColliderRecord* c) {
    return ShapeTransform(PoseOf(t), c);
  }

  void Rebuild(GameObject& object) {
    auto live = LiveColliders(object);
    BodyRecord* body = LiveBody(object);
    if (body) TakeOut(*body);
    for (auto* c : live) TakeOut(*c);
    // Before anything goes in: the pair filter reads `attached` as each object is inserted.
    for (auto* c : live) {
      c->key = KeyOf(*c->collider);
      c->shape = MakeShape(*c->collider, c->key.scale);
      c->attached = c->collider->attachedRigidbody();
      c->heard = HooksHeardBy(object);
      c->heardFrom = object.componentsVersion();
    }
    if (body) {
      // A body's shape is its first solid collider, else its first trigger.
      auto solid = std::find_if(live.begin(), live.end(), [](auto* c) { return !c->collider->isTrigger; });
      ColliderRecord* shape = solid != live.end() ? *solid : (live.empty() ? nullptr : live.front());
      BuildBody(*body, shape);
    }
    for (auto* c : live)
      if (!c->body) BuildOwnObject(*c);
  }

  void BuildBody(BodyRecord& b, ColliderRecord* shapeCollider) {
    Rigidbody& rb = *b.rigidbody;
    b.applied = SettingsOf(rb);
    const bool kinematic = b.applied.isKinematic;
    btCollisionShape* shape = shapeCollider ? shapeCollider->shape.get() : nullptr;
    if (!shape) {
      b.emptyShape = std::make_unique<btEmptyShape>();
      shape = b.emptyShape.get();
    }
    const float mass = kinematic ? 0.0f : std::max(rb.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && shapeCollider) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = ShapeTransform(rb.transform(), shapeCollider);
    info.m_linearDamping = Damping(rb.drag);
    info.m_angularDamping = Damping(rb.angularDrag);
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags();
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (shapeCollider && shapeCollider->collider->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    if (!rb.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Sleep is off: a sleeping body would float on when the floor under it goes away.
    body.setActivationState(DISABLE_DEACTIVATION);
    body.setAngularFactor({rb.freezeRotationX ? 0.0f : 1.0f, rb.freezeRotationY ? 0.0f : 1.0f,
                           rb.freezeRotationZ ? 0.0f : 1.0f});
    if (!rb.useGravity) body.setGravity({0, 0, 0});
    if (kinematic) rb.velocity_ = Vec3(0.0f);
    else body.setLinearVelocity(Bt(rb.velocity_));
    body.setUserPointer(shapeCollider);
    if (shapeCollider) shapeCollider->body = &b;
    b.shapeCollider = shapeCollider;
    b.placed.Keep(rb.transform());
    world.addRigidBody(&body);
  }

  void BuildOwnObject(ColliderRecord& c) {
    const Transform& t = c.collider->transform();
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *c.object;
    object.setCollisionShape(c.shape.get());
    object.setWorldTransform(ShapeTransform(t, &c));
    // Moved along with a body above it, or standing still until its transform moves.
    int flags = c.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.collider->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    object.setActivationState(c.attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    object.setUserPointer(&c);
    c.placed.Keep(t);
    world.addCollisionObject(&object);
  }

  // --- the step ---

  // Also when the hooks its object hears change (a component added or gone): the pair filter
  // decided on them.
  void DetectChanges() {
    for (auto& c : colliders)
      if (c->shape && (!(KeyOf(*c->collider) == c->key) || HearsOtherHooks(*c)))
        MarkDirty(*c->collider->gameObject());
    for (auto& b : bodies)
      if (b->body && !(SettingsOf(*b->rigidbody) == b->applied)) MarkDirty(*b->rigidbody->gameObject());
  }

  // Whether the object's components now override other contact hooks than the collider was
  // built with; the components are looked at again only when their list changed.
  static bool HearsOtherHooks(ColliderRecord& c) {
    const GameObject& object = *c.collider->gameObject();
    if (object.componentsVersion() == c.heardFrom) return false;
    if (HooksHeardBy(object) != c.heard) return true;
    c.heardFrom = object.componentsVersion();
    return false;
  }

  void RebuildDirty() {
    auto pending = std::move(dirty);
    dirty.clear();
    std::unordered_set<GameObject*> done;
    for (auto& ref : pending)
      if (GameObject* object = ref.get(); object && done.insert(object).second) Rebuild(*object);
  }

  void PushPoses() {
    for (auto& c : colliders) {
      if (!c->object) continue;
      std::optional<Pose> now = c->placed.Moved(c->collider->transform());
      if (!now) continue;
      c->object->setWorldTransform(ShapeTransform(*now, c.get()));
      world.updateSingleAabb(c->object.get());
    }
    for (auto& b : bodies) {
      if (!b->body) continue;
      Rigidbody& rb = *b->rigidbody;
      btRigidBody& body = *b->body;
      if (std::optional<Pose> now = b->placed.Moved(rb.transform())) {
        // A kinematic body follows its transform; a dynamic one moved by game code jumps.
        btTransform placed = ShapeTransform(*now, b->shapeCollider);
        body.setWorldTransform(placed);
        if (!b->applied.isKinematic) body.setInterpolationWorldTransform(placed);
      }
      if (!b->applied.isKinematic) {
        if (rb.velocitySet_) body.setLinearVelocity(Bt(rb.velocity_));
        body.applyCentralForce(Bt(rb.force_));
        body.applyCentralImpulse(Bt(rb.impulse_));
      }
      rb.velocitySet_ = false;
      rb.force_ = rb.impulse_ = Vec3(0.0f);
    }
  }

  void PullPoses() {
    for (auto& b : bodies) {
      if (!b->body || b->applied.isKinematic) continue;
      Rigidbody& rb = *b->rigidbody;
      const btTransform& placed = b->body->getWorldTransform();
      Quat rotation = Glm(placed.getRotation());
      Vec3 offset = b->shapeCollider ? rotation * (b->shapeCollider->collider->center * b->shapeCollider->key.scale)
                                     : Vec3(0.0f);
      rb.transform().setPosition(Glm(placed.getOrigin()) - offset);
      rb.transform().setRotation(rotation);
      b->placed.Keep(rb.transform());
      rb.velocity_ = Glm(b->body->getLinearVelocity());
    }
  }

  // The last step's contacts by key, to look each of this step's up in.
  ContactIndex before;
  // The phase of each of `contacts` at this step.
  std::vector<Phase> phases;
  // Kept from step to step, so a step allocates nothing once the crowd has formed.
  std::vector<Contact> next;
  std::vector<bool> kept;

  // Makes this step's contacts and their phases; returns those that ended and owe an Exit.
  std::vector<Contact> CompareContacts() {
    before.Rebuild(contacts);
    kept.assign(contacts.size(), false);
    // A contact that stays is moved on, so its references are made once, when it begins.
    std::vector<Contact>& now = next;
    now.clear();
    phases.clear();
    const int manifolds = dispatcher.getNumManifolds();
    now.reserve(manifolds);
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      bool touches = false;
      for (int p = 0; p < m->getNumContacts() && !touches; ++p)
        touches = m->getContactPoint(p).getDistance() < kTouchDistance;
      ColliderRecord* a = RecordOf(m->getBody0());
      ColliderRecord* b = RecordOf(m->getBody1());
      if (!touches || !a || !b) continue;
      const uint64_t key = PairKey(a->id, b->id);
      const bool trigger = a->collider->isTrigger || b->collider->isTrigger;
      std::optional<size_t> was = before.Of(key);
      if (was && !kept[*was] && contacts[*was].trigger == trigger) {
        kept[*was] = true;
        Contact& c = now.emplace_back(std::move(contacts[*was]));
        if (c.idA != a->id) c = Contact{key, a->id, b->id, a->collider, b->collider, trigger, c.entered};
        phases.push_back(Phase::Stay);
      } else {
        now.push_back(Contact{key, a->id, b->id, a->collider, b->collider, trigger});
        phases.push_back(Phase::Enter);
      }
    }
    std::vector<Contact> exits;
    for (size_t i = 0; i < contacts.size(); ++i)
      if (!kept[i] && contacts[i].entered) exits.push_back(std::move(contacts[i]));
    contacts.swap(now);
    return exits;
  }

  static bool StillAttached(const Ref<Collider>& c, uint32_t id) {
    return c && c->record_ && c->record_->id == id;
  }

  // Exits first, then this step's contacts in Bullet's order. Nothing adds or removes contacts
  // while they are delivered (ended ones are marked), so each is delivered in place.
  void DeliverContacts() {
    std::vector<Contact> exits = CompareContacts();
    delivering = true;
    for (const Contact& c : exits) {
      DeliverBoth(c, Phase::Exit);
      DeliverEndedWhileDelivering();
    }
    for (size_t i = 0; i < contacts.size(); ++i) {
      Contact& c = contacts[i];
      // Not ended by a hook of an earlier event of this step.
      if (!c.ended && StillAttached(c.a, c.idA) && StillAttached(c.b, c.idB)) {
        if (phases[i] == Phase::Enter) c.entered = true;
        DeliverBoth(c, phases[i]);
      }
      DeliverEndedWhileDelivering();
    }
    delivering = false;
    DropEnded();
  }

  void Step() {
    DetectChanges();
    RebuildDirty();
    PushPoses();
    world.stepSimulation(Clock::kFixedStep, 0, Clock::kFixedStep);
    PullPoses();
    DeliverContacts();
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world) {
  // The world's fixed-step system owns its physics, so both go together.
  static std::unordered_map<const World*, std::weak_ptr<PhysicsWorld>> byWorld;
  if (auto live = byWorld[&world].lock()) return *live;
  std::erase_if(byWorld, [](auto& entry) { return entry.second.expired(); });
  std::shared_ptr<PhysicsWorld> made(new PhysicsWorld());
  byWorld[&world] = made;
  world.AddFixedStepSystem([made] { made->Step(); });
  return *made;
}

void PhysicsWorld::Attach(Collider& collider) {
  auto record = std::make_unique<ColliderRecord>();
  record->collider = &collider;
  record->id = impl_->nextId++;
  collider.record_ = record.get();
  collider.world_ = this;
  impl_->colliders.push_back(std::move(record));
  impl_->MarkDirty(*collider.gameObject());
}

void PhysicsWorld::Detach(Collider& collider) {
  ColliderRecord* record = collider.record_;
  if (!record) return;
  // A body it shaped is rebuilt at the next step, around another collider or none.
  impl_->TakeOut(*record);
  Impl::Erase(impl_->colliders, record);
  collider.record_ = nullptr;
  impl_->MarkDirty(*collider.gameObject());
  impl_->EndContactsOf(collider);
}

void PhysicsWorld::Attach(Rigidbody& body) {
  auto record = std::make_unique<BodyRecord>();
  record->rigidbody = &body;
  body.record_ = record.get();
  body.world_ = this;
  impl_->bodies.push_back(std::move(record));
  impl_->MarkDirtyTree(*body.gameObject());
}

void PhysicsWorld::Detach(Rigidbody& body) {
  BodyRecord* record = body.record_;
  if (!record) return;
  impl_->TakeOut(*record);
  Impl::Erase(impl_->bodies, record);
  body.record_ = nullptr;
  impl_->MarkDirtyTree(*body.gameObject());
}

void PhysicsWorld::Step() { impl_->Step(); }

}  // namespace qf
