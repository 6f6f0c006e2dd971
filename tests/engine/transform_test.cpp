// A transform keeps its world placement between queries: every way that placement can change
// (its own values, an ancestor's, its place in the hierarchy) must show in the next answer, which
// must be the very numbers a walk up the parents gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using qf::GameObject;
using qf::Quat;
using qf::Transform;
using qf::Vec3;

// The placement computed from the local values up the chain, keeping nothing.
glm::mat4 WalkedMatrix(const Transform& t) {
  glm::mat4 local = glm::mat4_cast(t.localRotation());
  for (int axis = 0; axis < 3; ++axis) local[axis] *= t.localScale()[axis];
  local[3] = glm::vec4(t.localPosition(), 1.0f);
  return t.parent() ? WalkedMatrix(*t.parent()) * local : local;
}

Vec3 WalkedPosition(const Transform& t) {
  return t.parent() ? Vec3(WalkedMatrix(*t.parent()) * glm::vec4(t.localPosition(), 1.0f)) : t.localPosition();
}

Quat WalkedRotation(const Transform& t) {
  return t.parent() ? WalkedRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

Vec3 WalkedScale(const Transform& t) {
  Vec3 scale = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) scale *= p->localScale();
  return scale;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

Quat Turn(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

// Grandparent > parent > child, turned and scaled at every level, and a root elsewhere.
struct Chain {
  qf::World world;
  GameObject* grand = world.CreateObject("Grand");
  GameObject* parent = world.CreateObject("Parent", grand);
  GameObject* child = world.CreateObject("Child", parent);
  GameObject* sibling = world.CreateObject("Sibling", parent);
  GameObject* other = world.CreateObject("Other");

  Chain() {
    Place(*grand, {1, 2, 3}, Turn(30, {0, 1, 0}), Vec3(2));
    Place(*parent, {0, 1, 0.5f}, Turn(20, {1, 0, 0}), {1, 0.5f, 1.5f});
    Place(*child, {0.5f, 0.25f, 2}, Turn(10, {0.3f, 0.2f, 1}), {1.25f, 1, 0.75f});
    Place(*other, {-4, 0, 1}, Turn(90, {0, 1, 0}), Vec3(3));
  }
  static void Place(GameObject& o, Vec3 at, Quat turn, Vec3 scale) {
    o.transform.setLocalPosition(at);
    o.transform.setLocalRotation(turn);
    o.transform.setLocalScale(scale);
  }
  // Every world value of the child and its parent asked for, so all of them are kept.
  void AskAll() {
    for (GameObject* o : {child, parent, grand}) {
      o->transform.localToWorld();
      o->transform.position();
      o->transform.rotation();
      o->transform.lossyScale();
    }
  }
};

TEST(TransformTest, AKeptWorldPlacementFollowsEveryChangeUpItsChain) {
  struct Case {
    std::string name;
    std::function<void(Chain&)> change;
    bool moves = true;  // whether the child's world placement changes
  };
  const std::vector<Case> cases = {
      {"its own position", [](Chain& c) { c.child->transform.setLocalPosition({3, -1, 0.5f}); }},
      {"its own rotation", [](Chain& c) { c.child->transform.setLocalRotation(Turn(75, {1, 1, 0})); }},
      {"its own scale", [](Chain& c) { c.child->transform.setLocalScale({2, 3, 0.5f}); }},
      {"its world position", [](Chain& c) { c.child->transform.setPosition({7, 8, 9}); }},
      {"its world rotation, by a look", [](Chain& c) { c.child->transform.LookAt({-5, 0, 5}); }},
      {"the parent moved", [](Chain& c) { c.parent->transform.setLocalPosition({0, 4, -2}); }},
      {"the parent moved in the world after it was asked itself",
       [](Chain& c) {
         c.parent->transform.setPosition(c.parent->transform.position() + Vec3(1, 0, 0));
         c.parent->transform.localToWorld();
       }},
      {"the grandparent turned", [](Chain& c) { c.grand->transform.setLocalRotation(Turn(-60, {0, 0, 1})); }},
      {"the grandparent scaled", [](Chain& c) { c.grand->transform.setLocalScale({1, 4, 1}); }},
      {"reparented", [](Chain& c) { c.child->SetParent(c.other); }},
      {"reparented under its grandparent", [](Chain& c) { c.child->SetParent(c.grand); }},
      {"detached", [](Chain& c) { c.child->SetParent(nullptr); }},
      {"the parent detached", [](Chain& c) { c.parent->SetParent(nullptr); }},
      {"the parent moved under another root", [](Chain& c) { c.parent->SetParent(c.other); }},
      {"its parent destroyed, a new one in its place",
       [](Chain& c) {
         c.child->SetParent(nullptr);
         c.child->transform.localToWorld();  // asked as a root, then under a parent never asked
         qf::Destroy(c.parent);
         c.world.Frame(1.0 / 60);
         GameObject* again = c.world.CreateObject("Parent", c.grand);
         Chain::Place(*again, {0, -3, 1}, Turn(45, {0, 1, 1}), {0.5f, 1, 1});
         c.child->SetParent(again);
       }},
      {"a sibling moved", [](Chain& c) { c.sibling->transform.setLocalPosition({9, 9, 9}); }, false},
      {"another root turned", [](Chain& c) { c.other->transform.setLocalRotation(Turn(5, {1, 0, 0})); }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Chain chain;
    chain.AskAll();
    const uint64_t before = chain.child->transform.worldVersion();
    const glm::mat4 matrixBefore = chain.child->transform.localToWorld();
    test.change(chain);
    const Transform& t = chain.child->transform;
    EXPECT_TRUE(SameBytes(t.localToWorld(), WalkedMatrix(t)));
    EXPECT_TRUE(SameBytes(t.position(), WalkedPosition(t)));
    EXPECT_TRUE(SameBytes(t.rotation(), WalkedRotation(t)));
    EXPECT_TRUE(SameBytes(t.lossyScale(), WalkedScale(t)));
    EXPECT_EQ(t.worldVersion() != before, test.moves);
    EXPECT_EQ(!SameBytes(t.localToWorld(), matrixBefore), test.moves);  // the case changes what it says
  }
}

}  // namespace
