/*
 * One template gives the float vectors of 2, 3 and 4 components their JSON form, and each
 * specialisation adds just the type name. Components are written in index order, so Vec3(1, 2, 3)
 * becomes [1.0, 2.0, 3.0].
 */
#pragma once
// Vector and rotation types of the engine, read and written as JSON arrays.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/reflect/value.h"

namespace qf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

template <int N>
struct VecTraits {
  using V = glm::vec<N, float, glm::defaultp>;
  static Json Get(const V& v) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
  }
  static void Set(V& v, const Json& j, RefResolver&) {
    // The length must match exactly: [1, 2] is a mismatch for a Vec3, not a vector with z left
    // alone.
    if (!j.is_array() || j.size() != size_t(N)) detail::Mismatch("an array of numbers", j);
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) detail::Mismatch("an array of numbers", j);
      v[i] = j[i].get<float>();
    }
  }
};

template <> struct ValueTraits<Vec2> : VecTraits<2> { static constexpr const char* name = "vec2"; };
template <> struct ValueTraits<Vec3> : VecTraits<3> { static constexpr const char* name = "vec3"; };
template <> struct ValueTraits<Vec4> : VecTraits<4> { static constexpr const char* name = "vec4"; };

}  // namespace qf
