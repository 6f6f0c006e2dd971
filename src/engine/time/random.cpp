/*
 * Integer and float draws share one engine, so a draw shifts what later callers get, and replaying
 * a run takes the same seed and the same order of calls.
 */
#include "engine/time/random.h"

#include <random>

namespace qf::Random {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 engine(20261223);
  return engine;
}
}  // namespace

void Seed(uint64_t seed) { Engine().seed(seed); }

uint64_t EntropySeed() {
  std::random_device entropy;
  return uint64_t(entropy()) << 32 | entropy();
}

int Range(int minInclusive, int maxExclusive) {
  // An empty range returns without a draw, leaving the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(Engine());
}

float Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<double> dist(minInclusive, std::nextafter(double(maxInclusive), 1e300));
  return float(dist(Engine()));
}

float Value() { return Range(0.0f, 1.0f); }

}  // namespace qf::Random
