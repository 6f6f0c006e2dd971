#pragma once
// The one random generator of the game, seeded once (--seed) so a run can be replayed.
#include <cstdint>

namespace qf::Random {

void Seed(uint64_t seed);
int Range(int minInclusive, int maxExclusive);      // min when the range is empty
float Range(float minInclusive, float maxInclusive);
float Value();                                       // [0, 1]

}  // namespace qf::Random
