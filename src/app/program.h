#pragma once
// One run of the game: set-up from the options, the frame loop, and an orderly end.
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/core/world.h"
#include "engine/render/play_input.h"

namespace qf::render {
class Window;
}

namespace qf {

class DataFolderLock;

class Program {
 public:
  explicit Program(Options options);
  ~Program();

  // Prepares the data folder, the preference store and the world, and loads the first scene.
  // False when another copy of the game holds the data folder or the first scene cannot be
  // loaded.
  bool Start();
  // One frame of `delta` seconds, drawn in the window when there is one; with --realtime (and
  // in an undriven run), sleeps so frames follow the wall clock.
  void Frame(double delta);
  // Sends the quit notification and saves the preferences.
  void Shutdown();

  World& world() { return *world_; }
  // The window frames are drawn in; null headless. The window outlives the program.
  void AttachWindow(render::Window* window) { window_ = window; }
  render::Window* window() const { return window_; }
  const Options& options() const { return options_; }
  // The random generator's seed of this run (--seed, else drawn at the start); `--seed` with it
  // replays the run.
  uint64_t seed() const { return seed_; }

  static constexpr double kFrameDelta = 1.0 / 60.0;

  // While the window is in the background the world stands still.
  bool inBackground() const { return inBackground_; }

 private:
  void FollowFocus();

  Options options_;
  std::unique_ptr<DataFolderLock> dataLock_;  // released after the world and the store
  std::unique_ptr<World> world_;
  render::Window* window_ = nullptr;
  render::KeySteering keySteering_;  // headless; the window steers by its own
  bool shutDown_ = false;
  uint64_t seed_ = 0;
  bool inBackground_ = false;
  double nextWallTime_ = 0;
};

// SIGINT and SIGTERM: the first sets StopSignalled(), a second ends the process.
void CatchStopSignals();
bool StopSignalled();

// The game on its own (headless or in the window): runs frames until the game quits (closing
// the window quits it), a signal arrives or --frames is spent.
int Run(Program& program);

}  // namespace qf
