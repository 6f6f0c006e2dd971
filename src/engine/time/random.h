#pragma once
// The one random generator of the game, seeded once a run: from entropy, or with --seed to replay
// a run.
#include <cstdint>

namespace qf::Random {

void Seed(uint64_t seed);
uint64_t EntropySeed();                              // a fresh seed from the system's entropy
int Range(int minInclusive, int maxExclusive);      // min when the range is empty
float Range(float minInclusive, float maxInclusive);
float Value();                                       // [0, 1]

}  // namespace qf::Random
