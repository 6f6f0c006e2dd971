#pragma once
// Floors for the engine's figures, defined in floors_bench.cpp so that the compiler, which sees
// no class behind PlainBase here, cannot turn the virtual calls into a plain increment.
#include <memory>
#include <vector>

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};

// `count` heap objects whose Update increments a counter.
std::vector<std::unique_ptr<PlainBase>> MakePlainTickers(int count);
