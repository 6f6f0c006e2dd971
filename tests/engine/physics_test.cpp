// Physics: bodies under gravity and on the ground, kinematic bodies, forces, transforms moved by
// game code, and the collision and trigger events with their Enter/Stay/Exit rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/registry.h"
#include "support/asset_folder.h"

namespace {

using qf::GameObject;
using qf::Vec3;

// Every contact event its object receives, as "Hook:other object".
class ContactLog : public qf::Component {
 public:
  // In order of arrival, so a test can check which event came first or last as well as how often
  // one came.
  std::vector<std::string> events;
  // The full argument of the latest enter, kept so its collider and rigidbody can be compared
  // after the step; a later enter overwrites it.
  qf::Collision lastEntered;
  void OnCollisionEnter(const qf::Collision& c) override {
    lastEntered = c;
    Note("CollisionEnter", *c.gameObject);
  }
  void OnCollisionStay(const qf::Collision& c) override { Note("CollisionStay", *c.gameObject); }
  void OnCollisionExit(const qf::Collision& c) override { Note("CollisionExit", *c.gameObject); }
  void OnTriggerEnter(qf::Collider& other) override { Note("TriggerEnter", *other.gameObject()); }
  void OnTriggerStay(qf::Collider& other) override { Note("TriggerStay", *other.gameObject()); }
  void OnTriggerExit(qf::Collider& other) override { Note("TriggerExit", *other.gameObject()); }
  // Compares the whole string, so a caller spells out both hook and object name, as in
  // "TriggerExit:Zone". An event that never arrived counts 0.
  int Count(const std::string& event) const {
    int n = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (auto& e : events) n += e == event;
    return n;
  }

 private:
  // The other object's name is copied into the text at once, so the log can still be read after
  // that object has been destroyed.
  void Note(const char* hook, const GameObject& other) { events.push_back(std::string(hook) + ":" + other.name); }
};

// Deactivates whatever trigger its object enters, as a one-shot zone is removed when entered.
class ZoneBreaker : public qf::Component {
 public:
  // Runs while the enter is being delivered, so the contact ends in the middle of its own events.
  void OnTriggerEnter(qf::Collider& other) override { other.gameObject()->SetActive(false); }
};

// A registered type that hears one hook only, as the game's strike volumes do.
class EnterCounter : public qf::Component {
 public:
  int enters = 0;
  void OnTriggerEnter(qf::Collider&) override { ++enters; }
};

}  // namespace

// Stands between two pieces of the unnamed namespace, which is closed before it and reopened
// after. Of the three components above, this one alone is registered here.
QF_REGISTER_TYPE(EnterCounter) {}

namespace {

// Helpers build in the current world, so a case of a table can run in a world of its own.
class PhysicsTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each starts with an empty world. Where a test
  // declares a `qf::World own`, the helpers build in that one and `world` still names this one.
  qf::World world;

  // Static, as is Steps, so a lambda that does not capture the fixture can call it.
  static GameObject* Create(const std::string& name, GameObject* parent = nullptr) {
    return qf::World::Current().CreateObject(name, parent);
  }

  // A static slab without a rigid body. It is 1 m thick and centred at y = -0.5, so its top lies
  // at -0.5 + 0.5 = 0 and the heights in the tests are heights above the ground.
  GameObject* Ground() {
    GameObject* ground = Create("Ground");
    ground->transform.setLocalPosition({0, -0.5f, 0});
    ground->AddComponent<qf::BoxCollider>()->size = {40, 1, 40};
    return ground;
  }

  // A ball of radius 0.5 with a rigid body.
  qf::Rigidbody* Ball(const std::string& name, Vec3 at) {
    GameObject* ball = Create(name);
    ball->transform.setLocalPosition(at);
    // The collider keeps its default size. The expected rest heights and touching distances in the
    // tests depend on that radius of 0.5.
    ball->AddComponent<qf::SphereCollider>();
    return ball->AddComponent<qf::Rigidbody>();
  }

  // A static trigger cube reaching 1 m from `at` along each axis. A ball of radius 0.5 that moves
  // along an axis through its centre touches it while the centres are less than 1 + 0.5 = 1.5 m
  // apart.
  GameObject* Zone(Vec3 at) {
    GameObject* zone = Create("Zone");
    zone->transform.setLocalPosition(at);
    auto* box = zone->AddComponent<qf::BoxCollider>();
    box->size = {2, 2, 2};
    box->isTrigger = true;
    return zone;
  }

  // Passes the fixed step as the second argument too, so that n is the number of physics steps.
  // Tests depend on that exact number, as where two steps must give two stay events.
  static void Steps(int n) { qf::World::Current().Advance(n * qf::Clock::kFixedStep, qf::Clock::kFixedStep); }
};

TEST_F(PhysicsTest, BodyFallsUnderGravityAndComesToRestOnTheGround) {
  Ground();
  qf::Rigidbody* ball = Ball("Ball", {0, 5, 0});
  world.Advance(0.5, qf::Clock::kFixedStep);
  // Half a second of free fall: 0.5 * 9.81 * 0.25 = 1.23 m.
  EXPECT_NEAR(ball->transform().position().y, 5 - 1.23f, 0.1f);
  // 9.81 * 0.5 = 4.905 m/s downwards; the tolerance leaves room for integrating in steps.
  EXPECT_NEAR(ball->velocity().y, -4.9f, 0.2f);
  // The 4.5 m down to the ground take about 0.96 s, so these 3 s leave the ball ample time to
  // settle before it is checked.
  world.Advance(3, qf::Clock::kFixedStep);
  // Resting on a surface at y = 0, the centre is one radius up.
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(ball->velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, ShapesRestAtTheHeightTheirCentreAndScaleGive) {
  Ground();
  struct Case {
    const char* name;
    std::function<void(GameObject&)> shape;
    float restY;  // of the object's origin
  };
  // The heights follow from how far each shape reaches below its object's origin. The capsule's
  // lower tip is at 0.9 - 1.8 / 2 = 0, the doubled sphere's radius is 0.5 * 2 = 1, and the turned
  // box stands on end, 3 / 2 = 1.5 above the ground.
  const Case cases[] = {
      {"capsule standing on its feet", [](GameObject& o) {
         auto* c = o.AddComponent<qf::CapsuleCollider>();
         c->center = {0, 0.9f, 0};
         c->radius = 0.35f;
         c->height = 1.8f;
       }, 0.0f},
      {"sphere of a doubled object", [](GameObject& o) {
         o.transform.setLocalScale(Vec3(2));
         o.AddComponent<qf::SphereCollider>();
       }, 1.0f},
      {"box turned on its long side", [](GameObject& o) {
         // A quarter turn about z brings the 3 m side, which lay along x, upright.
         o.transform.setLocalEulerAngles({0, 0, 90});
         o.AddComponent<qf::BoxCollider>()->size = {3, 1, 1};
       }, 1.5f},
  };
  float x = -10;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* object = Create(c.name);
    // x is advanced before use, so the three objects drop at -5, 0 and 5. They share one world and
    // have to stay clear of each other.
    object->transform.setLocalPosition({x += 5, 4, 0});
    c.shape(*object);
    auto* rb = object->AddComponent<qf::Rigidbody>();
    // With rotation locked on all axes the shapes cannot tip over, so the height depends on
    // centre, size and scale alone.
    rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
    world.Advance(3, qf::Clock::kFixedStep);
    EXPECT_NEAR(object->transform.position().y, c.restY, 0.05f);
  }
}

TEST_F(PhysicsTest, KinematicAndGravityFreeBodiesStayWhereTheyAre) {
  struct Case {
    const char* name;
    std::function<void(qf::Rigidbody&)> set;
  };
  const Case cases[] = {
      {"kinematic", [](qf::Rigidbody& rb) { rb.isKinematic = true; }},
      {"without gravity", [](qf::Rigidbody& rb) { rb.useGravity = false; }},
      {"made kinematic in flight", [this](qf::Rigidbody& rb) { Steps(10); rb.isKinematic = true; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    qf::Rigidbody* ball = Ball(c.name, {0, 5, 0});
    c.set(*ball);
    // Read after the setting is applied, because the ball made kinematic in flight has already
    // been falling for 10 steps by then.
    float before = ball->transform().position().y;
    world.Advance(1, qf::Clock::kFixedStep);
    EXPECT_FLOAT_EQ(ball->transform().position().y, before);
  }
}

// A force changes the speed by F / m * dt, here 300 / 2 = 150 times the fixed step. An impulse
// changes it by J / m, here 10 / 2 = 5, whatever the step length.
TEST_F(PhysicsTest, ForceActsOverOneStepAndImpulseAtOnce) {
  struct Case {
    qf::ForceMode mode;
    float push;
    float speed;  // expected after one step, mass 2
  };
  for (const Case& c : {Case{qf::ForceMode::Force, 300, 300.0f / 2 * qf::Clock::kFixedStep},
                        Case{qf::ForceMode::Impulse, 10, 10.0f / 2}}) {
    qf::Rigidbody* ball = Ball("Ball", {0, 10, 0});
    ball->useGravity = false;
    ball->mass = 2;
    // One step before the push, so it acts on a body that is already being simulated.
    Steps(1);
    ball->AddForce({0, 0, c.push}, c.mode);
    // Running on for two more steps shows that the force does not last; if it did, the speed would
    // come out three times too high.
    Steps(3);  // the push is used up in the first of them
    EXPECT_NEAR(ball->velocity().z, c.speed, 1e-3f);
    // The next case puts a ball at the same place in the same world, so this one has to go first.
    qf::Destroy(ball->gameObject());
  }
}

TEST_F(PhysicsTest, FrozenRotationKeepsATiltedCapsuleFromToppling) {
  Ground();
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    GameObject* pole = world.CreateObject("Pole");
    // Tilted by 20 degrees, the default capsule reaches 0.5 + 0.5 * cos(20) = 0.97 m below its
    // centre, so from 1.2 m it starts clear of the ground. The two poles stand 10 m apart and
    // cannot meet.
    pole->transform.setLocalPosition({frozen ? 5.0f : -5.0f, 1.2f, 0});
    pole->transform.setLocalEulerAngles({0, 0, 20});
    pole->AddComponent<qf::CapsuleCollider>();
    auto* rb = pole->AddComponent<qf::Rigidbody>();
    // Toppling is a turn about x or z, so freezing those two is enough; y stays free in both runs.
    rb->freezeRotationX = rb->freezeRotationZ = frozen;
    const qf::Quat start = pole->transform.rotation();
    world.Advance(3, qf::Clock::kFixedStep);
    // The rotation that leads from the start to the present one, as a single angle, so a turn
    // about whichever axis counts.
    float turned = glm::degrees(glm::angle(glm::inverse(start) * pole->transform.rotation()));
    // The free pole starts 20 degrees off upright and would have to turn about 70 more to lie
    // flat, so 30 is well past a wobble.
    if (frozen) EXPECT_NEAR(turned, 0.0f, 0.5f);
    else EXPECT_GT(turned, 30.0f);
  }
}

TEST_F(PhysicsTest, TransformMovedByGameCodeMovesTheDynamicBody) {
  qf::Rigidbody* ball = Ball("Ball", {0, 0, 0});
  ball->useGravity = false;
  // Lets physics take up the ball at its first position, so the later move has to reach a body
  // that is already simulated.
  Steps(2);
  ball->transform().setLocalPosition({7, 1, -3});
  Steps(2);
  // Compared exactly: with no gravity and no contact, the steps must hand back the very position
  // that game code set.
  EXPECT_EQ(ball->transform().position(), Vec3(7, 1, -3));
}

TEST_F(PhysicsTest, LandingReportsOneCollisionEnterToBothSidesThenStays) {
  auto* groundLog = Ground()->AddComponent<ContactLog>();
  qf::Rigidbody* ball = Ball("Ball", {0, 1, 0});
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  // The ball has 0.5 m to fall, about 0.32 s, so it spends the larger part of these 2 s resting
  // and collecting stay events.
  world.Advance(2, qf::Clock::kFixedStep);
  EXPECT_EQ(ballLog->Count("CollisionEnter:Ground"), 1);
  EXPECT_EQ(groundLog->Count("CollisionEnter:Ball"), 1);
  EXPECT_GT(ballLog->Count("CollisionStay:Ground"), 10);
  // Each step of contact is reported to both sides, so the two counts must agree whatever their
  // size.
  EXPECT_EQ(ballLog->Count("CollisionStay:Ground"), groundLog->Count("CollisionStay:Ball"));
  EXPECT_EQ(ballLog->Count("CollisionExit:Ground"), 0);
  // Each side is told of the other: the ground's collider is static, the ball's is the body.
  EXPECT_EQ(ballLog->lastEntered.rigidbody, nullptr);
  // Asking for the base type Collider finds the ground's box.
  EXPECT_EQ(ballLog->lastEntered.collider, groundLog->gameObject()->GetComponent<qf::Collider>());
  EXPECT_EQ(groundLog->lastEntered.rigidbody, ball);
  // Switching to kinematic and back while resting keeps the contact going.
  ball->isKinematic = true;
  Steps(3);
  ball->isKinematic = false;
  Steps(3);
  // A contact dropped and made anew at either switch would show as a second enter or as an exit.
  EXPECT_EQ(ballLog->Count("CollisionEnter:Ground"), 1);
  EXPECT_EQ(ballLog->Count("CollisionExit:Ground"), 0);
}

TEST_F(PhysicsTest, BodyPassingThroughATriggerReportsEnterStayExitOnceEachToBothSides) {
  auto* zoneLog = Zone({0, 0, 0})->AddComponent<ContactLog>();
  // The ball travels from x = -3 to 3 in 60 moves of 0.1 m. It overlaps the zone between -1.5 and
  // 1.5, about 30 steps, and is clear of it at both ends.
  qf::Rigidbody* ball = Ball("Ball", {-3, 0, 0});
  ball->isKinematic = true;
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  for (int i = 0; i < 60; ++i) {
    ball->transform().Translate({0.1f, 0, 0});
    // One step per move, so each position on the way is seen by physics.
    Steps(1);
  }
  for (auto [log, other] : {std::pair{ballLog, "Zone"}, std::pair{zoneLog, "Ball"}}) {
    SCOPED_TRACE(other);
    // A std::string, because the literals below could not be joined to a plain char pointer with
    // +.
    const std::string o = other;
    EXPECT_EQ(log->Count("TriggerEnter:" + o), 1);
    EXPECT_GT(log->Count("TriggerStay:" + o), 10);
    EXPECT_EQ(log->Count("TriggerExit:" + o), 1);
    // Checking the first and last entries fixes the order: no stay comes before the enter or after
    // the exit.
    EXPECT_EQ(log->events.front(), "TriggerEnter:" + o);
    EXPECT_EQ(log->events.back(), "TriggerExit:" + o);
    // A contact with a trigger must not be reported through the collision hooks as well.
    EXPECT_EQ(log->Count("CollisionEnter:" + o), 0);
  }
}

// A collider is placed again only when its world placement changed; a change anywhere up its
// chain moves it. The zone hangs two levels down, far from a ball at rest, and is brought over it.
TEST_F(PhysicsTest, AStaticColliderGoesWhereverItsAncestorsTakeIt) {
  struct Case {
    const char* what;
    std::function<void(GameObject& grand, GameObject& parent, GameObject& zone)> bringOver;
  };
  // The zone starts at x = 5 + 5 + 0 = 10, and each way brings it to 0. Moved itself, it is at 5 +
  // 5 - 10; with its parent moved, at 5 - 5 + 0; with the grandparent turned half round, the
  // parent's offset points the other way, 5 - 5; at the root, its local position of 0 becomes its
  // world position.
  const Case cases[] = {
      {"moved itself", [](GameObject&, GameObject&, GameObject& zone) { zone.transform.setLocalPosition({-10, 0, 0}); }},
      {"its parent moved", [](GameObject&, GameObject& parent, GameObject&) { parent.transform.setLocalPosition({-5, 0, 0}); }},
      {"its grandparent turned",
       [](GameObject& grand, GameObject&, GameObject&) { grand.transform.setLocalEulerAngles({0, 180, 0}); }},
      {"moved to the root", [](GameObject&, GameObject&, GameObject& zone) { zone.SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qf::World own;
    qf::Rigidbody* ball = Ball("Ball", {0, 0, 0});
    ball->isKinematic = true;
    GameObject* grand = Create("Grand");
    grand->transform.setLocalPosition({5, 0, 0});
    GameObject* parent = Create("Parent", grand);
    parent->transform.setLocalPosition({5, 0, 0});
    GameObject* zone = Zone({0, 0, 0});
    // SetParent leaves the local position as it is, so hanging the zone under the parent carries
    // it from x = 0 to x = 10.
    zone->SetParent(parent);
    auto* log = zone->AddComponent<ContactLog>();
    Steps(3);
    // Without this, an enter from before the move could pass for the one expected after it.
    ASSERT_TRUE(log->events.empty());
    c.bringOver(*grand, *parent, *zone);
    // A single step has to be enough for the new placement to take effect.
    Steps(1);
    EXPECT_EQ(log->Count("TriggerEnter:Ball"), 1);
  }
}

TEST_F(PhysicsTest, PartsOfOneBodyAndTwoStaticCollidersNeverReportEachOther) {
  GameObject* fighter = Create("Fighter");
  fighter->AddComponent<qf::CapsuleCollider>();
  fighter->AddComponent<qf::Rigidbody>()->isKinematic = true;
  auto* fighterLog = fighter->AddComponent<ContactLog>();
  GameObject* fist = Create("Fist", fighter);
  // The fist has no rigid body of its own, so its collider belongs to the body of the fighter
  // above it.
  fist->AddComponent<qf::SphereCollider>()->isTrigger = true;
  auto* fistLog = fist->AddComponent<ContactLog>();
  GameObject* wall = Create("Wall");  // static, around all of them
  wall->AddComponent<qf::BoxCollider>()->size = {3, 3, 3};
  auto* wallLog = wall->AddComponent<ContactLog>();
  // Wall and post overlap from the start, yet neither has a body, so the wall must hear nothing of
  // it.
  Create("Post")->AddComponent<qf::BoxCollider>();  // static, inside the wall
  Steps(5);
  EXPECT_EQ(fistLog->Count("TriggerEnter:Fighter"), 0);
  EXPECT_EQ(fighterLog->Count("TriggerEnter:Fist"), 0);
  EXPECT_EQ(wallLog->Count("CollisionEnter:Post"), 0);
  // Each part of the body does meet the wall.
  EXPECT_EQ(fistLog->Count("TriggerEnter:Wall"), 1);
  // The capsule is solid and the fist a trigger, so the same wall is met through different hooks.
  // The fighter being kinematic does not silence its contact with static geometry.
  EXPECT_EQ(fighterLog->Count("CollisionEnter:Wall"), 1);
  EXPECT_EQ(wallLog->Count("TriggerEnter:Fist"), 1);
}

TEST_F(PhysicsTest, EndingAContactByDisablingOrDestroyingDeliversOneExit) {
  struct Case {
    const char* name;
    std::function<void(GameObject& zone, GameObject& ball)> end;
  };
  // Five ways to end a contact without anything moving apart. Four act on the zone's side and the
  // last on the ball's own body.
  const Case cases[] = {
      {"zone collider disabled", [](GameObject& z, GameObject&) { z.GetComponent<qf::Collider>()->setEnabled(false); }},
      {"zone deactivated", [](GameObject& z, GameObject&) { z.SetActive(false); }},
      {"zone destroyed", [](GameObject& z, GameObject&) { qf::Destroy(&z); }},
      {"zone collider destroyed", [](GameObject& z, GameObject&) { qf::Destroy(z.GetComponent<qf::Collider>()); }},
      {"ball's rigid body disabled", [](GameObject&, GameObject& b) { b.GetComponent<qf::Rigidbody>()->setEnabled(false); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    qf::World own;
    GameObject* zone = Zone({0, 0, 0});
    qf::Rigidbody* ball = Ball("Ball", {0, 0, 0});
    ball->isKinematic = true;
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
    Steps(3);
    // Makes sure there is a contact to end; without one, a missing exit would say nothing.
    ASSERT_EQ(ballLog->Count("TriggerEnter:Zone"), 1);
    c.end(*zone, *ball->gameObject());
    // Several steps, so that a repeated exit or a stray stay after it would show up in the log.
    Steps(5);
    EXPECT_EQ(ballLog->Count("TriggerExit:Zone"), 1);
    EXPECT_EQ(ballLog->events.back(), "TriggerExit:Zone");
  }
}

TEST_F(PhysicsTest, HookThatEndsAContactGetsItsExitAndNoMoreOfIt) {
  GameObject* zone = Zone({0, 0, 0});
  auto* zoneLog = zone->AddComponent<ContactLog>();
  qf::Rigidbody* ball = Ball("Ball", {0, 0, 0});
  ball->isKinematic = true;
  // Added ahead of the log. The log must still hear of the enter although the breaker switches the
  // zone off during that same delivery.
  ball->gameObject()->AddComponent<ZoneBreaker>();
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  Steps(5);
  // The whole list is compared, so a stay or a second exit would fail as well.
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"TriggerEnter:Zone", "TriggerExit:Zone"}));
  EXPECT_EQ(zoneLog->Count("TriggerStay:Ball"), 0);
  EXPECT_FALSE(zone->activeSelf());
}

// Pairs that push nothing and that nobody hears are not tested; whoever starts listening hears
// of what its object touches from the next step, and a registered type's own hook counts.
TEST_F(PhysicsTest, ContactsNobodyHearsReachAListenerThatJoinsLater) {
  GameObject* zone = Zone({0, 0, 0});
  qf::Rigidbody* ball = Ball("Ball", {0, 0, 0});
  ball->isKinematic = true;
  // Centres 0.5 m apart with radii adding up to 1 m, so the balls overlap each other as well as
  // the zone. Both are kinematic, so the contact pushes neither.
  qf::Rigidbody* other = Ball("Other", {0.5f, 0, 0});
  other->isKinematic = true;
  auto* counter = zone->AddComponent<EnterCounter>();
  Steps(3);
  // One enter for each ball; the counter does not tell them apart.
  EXPECT_EQ(counter->enters, 2);
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  Steps(2);
  // The zone's contact was heard all along, so it goes on; the other ball's begins now.
  EXPECT_EQ(ballLog->Count("TriggerEnter:Zone"), 0);
  EXPECT_EQ(ballLog->Count("TriggerStay:Zone"), 2);
  EXPECT_EQ(ballLog->Count("CollisionEnter:Other"), 1);
  // Two steps have run since the log joined: the first brought the enter for the other ball, the
  // second its only stay.
  EXPECT_EQ(ballLog->Count("CollisionStay:Other"), 1);
  EXPECT_EQ(counter->enters, 2);  // the zone's contacts carried on
}

// Spheres meet capsules and boxes in closed form: touching at a side, a cap or a face and from
// inside, not a little apart or off an edge, whichever of the two joined the world first; a ball
// dropped on a post comes to rest on its cap, and one caught inside a box leaves by the nearest face.
TEST_F(PhysicsTest, SpheresMeetCapsulesAndBoxesAtTheirSidesCapsAndFaces) {
  struct Case {
    const char* name;
    bool box;       // else a capsule; either stands at the origin
    Vec3 sphereAt;  // the capsule: radius 0.5, height 2; the box: 1 m a side
    bool touches;
    float yaw = 0;  // the box turned about y, degrees
  };
  // The capsule is everything within 0.5 of an axis from y = -0.5 to 0.5, so the sphere touches
  // when its centre is less than 1 from that axis. Over the cap 1.4 - 0.5 = 0.9 touches, while off
  // its edge sqrt(0.5² + 0.85² + 0.5²) = 1.11 does not. Off the box's edge the gap is sqrt(0.4² +
  // 0.4²) = 0.57, more than the radius 0.5. The turned corner reaches x = 0.71, and 1.15 - 0.71 =
  // 0.44 touches.
  const Case cases[] = {
      {"capsule, at the side", false, {0.9f, 0, 0}, true},
      {"capsule, over the top cap", false, {0, 1.4f, 0}, true},
      {"capsule, on its axis", false, {0, 0.2f, 0}, true},
      {"capsule, off the cap's edge", false, {0.5f, 1.35f, 0.5f}, false},
      {"capsule, a little apart", false, {1.1f, 0, 0}, false},
      {"box, at a face", true, {0, 0.95f, 0}, true},
      {"box, inside", true, {0.1f, 0.2f, 0}, true},
      {"box, off an edge", true, {0.9f, 0.9f, 0}, false},
      {"box, a little apart", true, {0, 0, -1.1f}, false},
      {"box turned 45 degrees, at its corner", true, {1.15f, 0, 0}, true, 45},
  };
  for (const Case& c : cases)
    for (bool otherFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (otherFirst ? ", it first" : ", the sphere first"));
      qf::World own;
      // Shared by both orders of creation; it returns the log that the result is read from.
      auto addOther = [&c] {
        GameObject* post = Create("Post");
        post->transform.setLocalEulerAngles({0, c.yaw, 0});
        if (c.box) post->AddComponent<qf::BoxCollider>();
        else post->AddComponent<qf::CapsuleCollider>();
        return post->AddComponent<ContactLog>();
      };
      // In one order the post is made here, before the ball; in the other the null pointer leaves
      // it to the line after the ball is set up.
      ContactLog* postLog = otherFirst ? addOther() : nullptr;
      qf::Rigidbody* ball = Ball("Ball", c.sphereAt);
      ball->isKinematic = true;
      // As a kinematic trigger the ball is not pushed away, so it is tested exactly where the
      // table puts it.
      ball->gameObject()->GetComponent<qf::SphereCollider>()->isTrigger = true;
      if (!postLog) postLog = addOther();
      Steps(3);
      EXPECT_EQ(postLog->Count("TriggerEnter:Ball"), c.touches ? 1 : 0);
    }
  for (bool capsuleFirst : {true, false}) {
    SCOPED_TRACE(capsuleFirst ? "capsule first" : "sphere first");
    qf::World own;
    if (capsuleFirst) Create("Post")->AddComponent<qf::CapsuleCollider>();
    // Dropped exactly over the post's axis. The cap's top is at y = 1, so the ball comes to rest
    // with its centre at 1 + 0.5 = 1.5.
    qf::Rigidbody* ball = Ball("Ball", {0, 2.5f, 0});
    if (!capsuleFirst) Create("Post")->AddComponent<qf::CapsuleCollider>();
    Steps(100);
    EXPECT_NEAR(ball->transform().position().y, 1.5f, 0.05f);
  }
  // A ball caught inside a box leaves by the nearest face.
  qf::World own;
  Create("Crate")->AddComponent<qf::BoxCollider>();
  // From x = -0.3 the face at -0.5 is 0.2 m away, the one at 0.5 is 0.8 m and the others 0.5 m, so
  // the way out is towards negative x.
  qf::Rigidbody* ball = Ball("Ball", {-0.3f, 0, 0});
  // With gravity off, being pushed out of the box is the one thing that moves the ball.
  ball->useGravity = false;
  Steps(50);
  // The ball is fully out at -0.5 - 0.5 = -1; the limit of -0.9 allows for a little remaining
  // overlap.
  EXPECT_LT(ball->transform().position().x, -0.9f);
}

TEST_F(PhysicsTest, InactiveObjectsTakeNoPart) {
  GameObject* ground = Ground();
  ground->SetActive(false);
  // Starts 0.1 m above where it would rest, so an active ground would stop it at 0.5 and log an
  // enter. Sinking below 0 proves that it fell through.
  qf::Rigidbody* ball = Ball("Ball", {0, 0.6f, 0});
  auto* log = ball->gameObject()->AddComponent<ContactLog>();
  Steps(30);
  EXPECT_LT(ball->transform().position().y, 0.0f);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(PhysicsTest, NothingMovesOrReportsWhileTheTimeScaleIsZero) {
  Ground();
  qf::Rigidbody* ball = Ball("Ball", {0, 0.6f, 0});
  auto* log = ball->gameObject()->AddComponent<ContactLog>();
  world.clock.setTimeScale(0);
  world.Advance(1);
  // Compared exactly, since not one step of falling may have happened.
  EXPECT_EQ(ball->transform().position().y, 0.6f);
  EXPECT_TRUE(log->events.empty());
  world.clock.setTimeScale(1);
  world.Advance(0.5);
  // The remaining 0.1 m takes about 0.14 s, well within the half second that has now run.
  EXPECT_EQ(log->Count("CollisionEnter:Ground"), 1);
}

TEST_F(PhysicsTest, BodiesAndCollidersAreReadFromSceneFiles) {
  qf::test::AssetFolder assets;
  assets.WriteScene("Arena", nlohmann::json::parse(R"({"objects": [
    {"name": "Crate", "components": [
      {"type": "BoxCollider", "fields": {"size": [2, 1, 3], "center": [0, 0.5, 0]}},
      {"type": "Rigidbody", "fields": {"mass": 4, "isKinematic": true, "freezeRotationY": true}}]},
    {"name": "Zone", "components": [
      {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "isTrigger": true}},
      {"type": "SphereCollider", "fields": {"radius": 2}}]}]})"));
  assets.SetBuildList({"Arena"});
  ASSERT_TRUE(world.scenes.LoadNow("Arena"));
  auto* box = GameObject::Find("Crate")->GetComponent<qf::BoxCollider>();
  auto* rb = GameObject::Find("Crate")->GetComponent<qf::Rigidbody>();
  auto* capsule = GameObject::Find("Zone")->GetComponent<qf::CapsuleCollider>();
  EXPECT_EQ(box->size, Vec3(2, 1, 3));
  EXPECT_EQ(box->center, Vec3(0, 0.5f, 0));
  EXPECT_EQ(rb->mass, 4);
  // The scene leaves freezeRotationX out, so it must keep its default of false while the named
  // fields are set.
  EXPECT_TRUE(rb->isKinematic && rb->freezeRotationY && !rb->freezeRotationX);
  EXPECT_TRUE(capsule->isTrigger);
  EXPECT_FLOAT_EQ(capsule->height, 1.8f);
  EXPECT_EQ(GameObject::Find("Zone")->GetComponent<qf::SphereCollider>()->radius, 2);
  // Looking up the base type by name matches both colliders of the zone; the capsule comes back
  // because it is listed first in the scene.
  EXPECT_EQ(GameObject::Find("Zone")->GetComponent("Collider"), capsule);
}

}  // namespace
