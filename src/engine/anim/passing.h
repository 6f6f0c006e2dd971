#pragma once
// Whether a step of time passes a moment. A step from `from` to `to` passes the moments in
// (from, to]; the first step after a start also passes `from` itself, so that what is set at
// time 0 happens. Steps tile: a moment passed at the end of one step is not passed again by the
// next. The ends have a hair of slack, so a moment that a step lands on exactly (give or take
// rounding) counts as passed in that step.
#include "engine/time/clock.h"

namespace qf::anim {

inline bool Passes(double at, double from, double to, bool includeFrom) {
  return (includeFrom ? at >= from - kTimeSlack : at > from + kTimeSlack) && at <= to + kTimeSlack;
}

}  // namespace qf::anim
