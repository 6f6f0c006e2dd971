#pragma once
// One run of the game: set-up from the options, the frame loop, and an orderly end.
#include <memory>

#include "app/options.h"
#include "engine/core/world.h"

namespace qf {

class Program {
 public:
  explicit Program(Options options);
  ~Program();

  // Prepares the data folder, the preference store and the world, and loads the first scene.
  // False when the first scene cannot be loaded.
  bool Start();
  // One frame of `delta` seconds; with --realtime, sleeps so frames follow the wall clock.
  void Frame(double delta);
  // Sends the quit notification and saves the preferences.
  void Shutdown();

  World& world() { return *world_; }
  const Options& options() const { return options_; }

  static constexpr double kFrameDelta = 1.0 / 60.0;

 private:
  Options options_;
  std::unique_ptr<World> world_;
  bool shutDown_ = false;
  double nextWallTime_ = 0;
};

// The headless game: runs frames until the game quits, a signal arrives or --frames is spent.
int RunHeadless(Program& program);

}  // namespace qf
