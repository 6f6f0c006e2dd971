#pragma once
// The autoplay bot: plays the real game from the boot scene through the menus (by clicks, as a
// player would) into the levels and fights them with the on-screen controls: it walks to the
// nearest enemy, punches and kicks, blocks now and then, uses a picked-up weapon and the combos,
// and once the exit is open walks into the fence. It takes the refill offer with coins when it
// can, else by video, and watches any full-screen ad to its end.
//
// After each level run it prints one line: the level, how it ended, kills, health, coins and stars.
// Headless it runs as fast as it can; in the window it is a demo at the wall clock's pace.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace qf {

class GameObject;
class Program;

class Autoplay {
 public:
  struct LevelResult {
    int level = 0;         // 1 to 12
    std::string outcome;   // "completed", "failed" or "timed out"
    int kills = 0;
    float health = 0;
    int coinsEarned = 0;
    int stars = 0;         // stored for the level afterwards
    double gameSeconds = 0;
  };

  static constexpr double kLevelTimeLimit = 420;  // seconds of a level run before it is given up

  Autoplay(Program& program, int levels, std::ostream& out);

  // Runs frames until `levels` level runs are done (or the game quits); 0 on success.
  int Run();
  // One frame of the game, then the bot's look and moves.
  void Step();
  bool done() const { return done_; }
  const std::vector<LevelResult>& results() const { return results_; }

 private:
  enum class Phase { Menus, LevelStart, Fight, LevelEnd };
  void Menus();
  void LevelStart();
  void Fight();
  void LevelEnd();
  void BeginLevel();
  void FinishLevel(const std::string& outcome);
  bool HandleInterruptions();
  void Move(GameObject& fighter, Vec3 towards, float deflection);
  void Attack(GameObject& enemy);
  void Block(bool down);
  GameObject* NearestEnemy(Vec3 from) const;
  int EnemiesAlive() const;
  double Now() const;

  Program& program_;
  int levels_;
  std::ostream& out_;
  std::vector<LevelResult> results_;
  Phase phase_ = Phase::Menus;
  bool done_ = false;
  double runStartedAt_ = 0;  // unscaled seconds: when the level run began
  double nextAction_ = 0;
  int menuStep_ = 0;
  // The level run.
  int enemiesAtStart_ = 0, coinsAtStart_ = 0;
  double levelStartedAt_ = 0;
  double blockUntil_ = 0;
  bool blocking_ = false;
  int strikes_ = 0;
  double sidestepUntil_ = 0;
  float sidestepSign_ = 1;
  double lastProgressAt_ = 0;
  float bestDistance_ = 1e9f;
  GameObject* lastGoal_ = nullptr;
  // Whether strikes hurt: the enemy last struck, its health then, strikes since it last fell.
  GameObject* struckEnemy_ = nullptr;
  float struckHealth_ = 0;
  int harmlessStrikes_ = 0;
  double backOffUntil_ = 0;
};

}  // namespace qf
