#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/program.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/time/random.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer.h"
#include "frontend/main_menu_ui_controller.h"
#include "state/constants.h"
#include "game/gameplay_manager.h"
#include "game/level_manager.h"
#include "state/pref_keys.h"
#include "state/scene_names.h"
#include "packages/enemyai/enemy_ai.h"
#include "packages/thirdperson/character_health.h"
#include "sdk/sandbox/sandbox.h"

namespace qf {
namespace {

// The controls and panels the bot works, by path from the canvas.
constexpr const char* kSkip = "Canvas/SkipButton";
constexpr const char* kObjectiveOk = "Canvas/ObjectivePanel/OkButton";
constexpr const char* kPunch = "Canvas/MobileControls/PunchButton";
constexpr const char* kKick = "Canvas/MobileControls/KickButton";
constexpr const char* kCombo[2] = {"Canvas/MobileControls/Combo1Button", "Canvas/MobileControls/Combo2Button"};
constexpr const char* kBlock = "Canvas/MobileControls/BlockButton";
constexpr const char* kSwing = "Canvas/MobileControls/WeaponButton";
constexpr const char* kCompleted = "Canvas/CompletedPanel";
constexpr const char* kNext = "Canvas/CompletedPanel/Body/NextButton";
constexpr const char* kFailed = "Canvas/FailedPanel";
constexpr const char* kRetry = "Canvas/FailedPanel/Body/RestartButton";
constexpr const char* kRefill = "Canvas/HealthRefillPanel";
constexpr const char* kRefillCoins = "Canvas/HealthRefillPanel/Body/CoinsButton";
constexpr const char* kRefillVideo = "Canvas/HealthRefillPanel/Body/VideoButton";
constexpr const char* kRefillDecline = "Canvas/HealthRefillPanel/Body/NoThanksButton";
constexpr const char* kNoVideo = "Canvas/NoVideoPanel";
constexpr const char* kNoVideoOk = "Canvas/NoVideoPanel/Body/OkButton";
constexpr const char* kPause = "Canvas/HudControls/PauseButton";
constexpr const char* kPauseRestart = "Canvas/PausePanel/Body/RestartButton";

constexpr float kStrikeDistance = 1.15f;  // centre to centre: an enemy in reach of a punch
constexpr double kStrikeGap = 1.0;  // seconds between two moves: a human pace, open to counters
// Strikes that do not hurt: a weapon already inside the enemy when the swing starts never
// enters it, so standing that close the fight never ends. After this many the bot steps back.
constexpr int kHarmlessStrikes = 3;
// A combo every fourth move: its immunity carries the bot through the crowds of the last levels,
// whose thugs land their punches.
constexpr int kComboEvery = 4;
constexpr double kBackOffSeconds = 0.4;

// The objects holding a path, in world order, active or not, as searches found them.
struct Holders {
  const World* world = nullptr;
  uint64_t lookedAtBefore = 0;  // the world order of the first object not looked at yet
  std::vector<Ref<GameObject>> found;
};

struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The bot asks for the same few controls and panels by path every frame of a fight, and a search
// by path reads every object of the world. So the objects holding each path are kept: those gone
// are dropped, and only the objects that came into the world since the last look (at the end of
// the world's list) are looked at. The first of them shown is what GameObject::Find would answer,
// unless an object gained the path by a rename or a new parent after it was looked at (nothing
// in the game renames or moves a control).
const Holders& HoldersOf(std::string_view path) {
  static std::unordered_map<std::string, Holders, PathHash, std::equal_to<>> byPath;
  auto it = byPath.find(path);
  if (it == byPath.end()) it = byPath.emplace(std::string(path), Holders{}).first;
  Holders& holders = it->second;
  const World& world = World::Current();
  if (holders.world != &world) holders = {&world, 0, {}};
  std::erase_if(holders.found, [](auto& ref) { return !ref; });
  auto& objects = world.objects();
  auto fresh = objects.end();
  while (fresh != objects.begin() && (*std::prev(fresh))->worldOrder() >= holders.lookedAtBefore) --fresh;
  for (; fresh != objects.end(); ++fresh)
    if (!(*fresh)->destroyed() && (*fresh)->HasPath(path)) holders.found.emplace_back(fresh->get());
  if (!objects.empty()) holders.lookedAtBefore = objects.back()->worldOrder() + 1;
  return holders;
}

GameObject* Shown(const char* path) {
  for (auto& ref : HoldersOf(path).found)
    if (GameObject* object = ref.get(); object && object->activeInHierarchy() && !object->destroyed() && object->HasPath(path))
      return object;
  return nullptr;
}

// A click where a finger would touch the control: the touch rules decide who gets it.
bool Click(const char* path) {
  GameObject* object = Shown(path);
  return object && ui::Pointer::ClickObject(object).widget;
}

std::optional<Vec2> Centre(const char* path) {
  GameObject* object = Shown(path);
  auto placed = object ? ui::Place(*object) : std::nullopt;
  if (!placed) return std::nullopt;
  return placed->ToScreen(placed->rect.center());
}

// Whether a control takes touches now (the fight's lock-outs make button images untouchable).
bool Touchable(const char* path) {
  auto centre = Centre(path);
  if (!centre) return false;
  ui::Selectable* widget = ui::Pointer::HitTest(*centre).widget;
  return widget && widget->IsInteractable() && widget->gameObject() == Shown(path);
}

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

bool Alive(const GameObject& enemy) {
  auto* ai = enemy.GetComponent<EnemyAI>();
  return enemy.CompareTag("Respawn") && ai && ai->state != EnemyAI::State::Dead;
}

float HealthOf(const GameObject& enemy) {
  auto* health = enemy.GetComponent<CharacterHealth>();
  return health ? health->currentHealth : 0;
}

bool Attacking(const GameObject& enemy) {
  auto* animator = enemy.GetComponent<Animator>();
  if (!animator) return false;
  AnimatorStateInfo state = animator->GetCurrentState();
  return (state.IsName("Attack1") || state.IsName("Attack2")) && state.phase() < 0.3f;
}

}  // namespace

Autoplay::Autoplay(Program& program, int levels, std::ostream& out)
    : program_(program), levels_(levels), out_(out) {}

int Autoplay::Run() {
  out_ << "autoplay: random seed " << program_.seed() << " (--seed replays it)\n" << std::flush;
  while (!done_ && !Application::quitRequested()) Step();
  int completed = 0;
  for (const LevelResult& r : results_) completed += r.outcome == "completed";
  out_ << "autoplay: " << completed << " of " << results_.size() << " level runs completed\n";
  return 0;
}

double Autoplay::Now() const { return World::Current().clock.unscaledTime(); }

void Autoplay::Step() {
  program_.Frame(Program::kFrameDelta);
  if (Now() < nextAction_ || done_) return;
  if (sdk::Sandbox::OnScreen()) {  // watch every full-screen ad to its end
    sdk::Sandbox::Act(sdk::UserAction::Finish);
    nextAction_ = Now() + 0.5;
    return;
  }
  bool inGameplay = World::Current().scenes.activeSceneName() == SceneNames::kGameplay;
  if (!inGameplay && phase_ != Phase::Menus) {
    phase_ = Phase::Menus;
    menuStep_ = 0;
  }
  switch (phase_) {
    case Phase::Menus: Menus(); break;
    case Phase::LevelStart: LevelStart(); break;
    case Phase::Fight: Fight(); break;
    case Phase::LevelEnd: LevelEnd(); break;
  }
}

void Autoplay::Menus() {
  const std::string& scene = World::Current().scenes.activeSceneName();
  if (scene == SceneNames::kGameplay) {
    BeginLevel();
    return;
  }
  if (scene != SceneNames::kMainMenu) return;  // the boot scene moves on by itself
  // A player's first click comes after the menu has drawn, so its first-start defaults are in.
  if (!MainMenuUIController::instance) return;
  // Main menu, garage (the fighter on show), level selection: level 1, where a new player starts;
  // from there the completion panel's next button leads on through the open levels.
  const char* steps[] = {"Canvas/MainMenuPanel/Content/PlayButton", "Canvas/VehicleSelectionPanel/PlayButton",
                         "Canvas/LevelSelectionPanel/Levels/Level1"};
  if (menuStep_ < 3 && Click(steps[menuStep_])) ++menuStep_;
  nextAction_ = Now() + 1.0;  // a player's pace, and panels animate in
}

void Autoplay::BeginLevel() {
  phase_ = Phase::LevelStart;
  runStartedAt_ = Now();
  levelStartedAt_ = World::Current().clock.time();
  coinsAtStart_ = Prefs::GetInt(PrefKeys::TotalCoins);
  enemiesAtStart_ = -1;  // counted once the level is set up
  blocking_ = false;
  strikes_ = 0;
  struckEnemy_ = nullptr;
  backOffUntil_ = 0;
  nextAction_ = Now() + 1.0;
}

void Autoplay::LevelStart() {
  if (Click(kSkip) || Click(kObjectiveOk)) {
    nextAction_ = Now() + 0.3;
    return;
  }
  if (Shown("Canvas/MobileControls")) {
    enemiesAtStart_ = EnemiesAlive();
    lastProgressAt_ = Now();
    phase_ = Phase::Fight;
  }
}

bool Autoplay::HandleInterruptions() {
  if (Shown(kNoVideo)) return Click(kNoVideoOk) && Click(kRefillDecline);
  if (Shown(kRefill)) {
    bool coins = Prefs::GetInt(PrefKeys::TotalCoins) >= 50;
    if (!Click(coins ? kRefillCoins : kRefillVideo)) Click(kRefillDecline);
    nextAction_ = Now() + 0.5;
    return true;
  }
  return false;
}

void Autoplay::Fight() {
  if (Shown(kCompleted)) return FinishLevel("completed");
  if (Shown(kFailed)) return FinishLevel("failed");
  // Counted in unscaled time, so a game left frozen by something unforeseen ends the run too.
  if (Now() - runStartedAt_ > kLevelTimeLimit) return FinishLevel("timed out");
  if (HandleInterruptions()) return;
  GameObject* fighter = GamePlayManager::Fighter();
  if (!fighter || World::Current().clock.timeScale() == 0) return;
  if (blocking_ && Now() >= blockUntil_) Block(false);

  Vec3 at = fighter->transform.position();
  GameObject* arrow = GamePlayManager::instance ? GamePlayManager::instance->pointingArrows.at(Constants::selectedPlayer).get() : nullptr;
  bool exitOpen = arrow && arrow->activeInHierarchy();
  GameObject* goal = nullptr;
  if (exitOpen && Level::instance && Level::instance->fence) goal = Level::instance->fence.get();
  else goal = NearestEnemy(at);
  if (!goal) return;
  Vec3 target = goal->transform.position();
  float distance = glm::length(Flat(target - at));
  if (goal != lastGoal_ || distance < bestDistance_ - 0.3f) {
    lastGoal_ = goal;
    bestDistance_ = distance;
    lastProgressAt_ = Now();
  }
  if (Now() - lastProgressAt_ > 2.5 && distance > 1.6f) {  // stuck behind something: step aside
    sidestepUntil_ = Now() + 0.9;
    sidestepSign_ = Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    lastProgressAt_ = Now();
  }
  if (exitOpen || distance > kStrikeDistance) {
    if (blocking_) Block(false);
    Move(*fighter, target, 1.0f);
    return;
  }
  if (goal != struckEnemy_ || HealthOf(*goal) < struckHealth_) {
    struckEnemy_ = goal;
    struckHealth_ = HealthOf(*goal);
    harmlessStrikes_ = 0;
  }
  if (harmlessStrikes_ >= kHarmlessStrikes) {
    harmlessStrikes_ = 0;
    backOffUntil_ = Now() + kBackOffSeconds;
  }
  if (Now() < backOffUntil_) {
    if (blocking_) Block(false);
    Move(*fighter, at + (at - target), 1.0f);
    return;
  }
  // Strikes land only straight ahead: turn toward the enemy first, with a touch of the stick.
  Vec3 facing = Flat(fighter->transform.forward());
  Vec3 toEnemy = Flat(target - at);
  bool aimed = glm::length(facing) > 1e-3f && glm::dot(glm::normalize(facing), glm::normalize(toEnemy)) > 0.94f;
  Move(*fighter, target, aimed ? 0.0f : 0.15f);
  if (aimed) Attack(*goal);
}

void Autoplay::Move(GameObject& fighter, Vec3 towards, float deflection) {
  Vec3 way = Flat(towards - fighter.transform.position());
  if (glm::length(way) < 1e-3f || deflection == 0) {
    Input::SetAxis(Vec2(0.0f));
    return;
  }
  way = glm::normalize(way);
  if (Now() < sidestepUntil_) way = glm::normalize(way * 0.3f + Vec3(way.z, 0, -way.x) * sidestepSign_);
  // The stick is read relative to where the camera looks.
  Camera* camera = Camera::main();
  Vec3 forward = camera ? Flat(camera->gameObject()->transform.forward()) : Vec3(0, 0, 1);
  if (glm::length(forward) < 1e-3f) forward = {0, 0, 1};
  forward = glm::normalize(forward);
  Vec3 right(forward.z, 0, -forward.x);
  Input::SetAxis(Vec2(glm::dot(way, right), glm::dot(way, forward)) * deflection);
}

void Autoplay::Attack(GameObject& enemy) {
  if (!blocking_ && Attacking(enemy) && Random::Range(0, 100) < 30) {
    Block(true);
    return;
  }
  if (blocking_) return;
  const char* move = strikes_ % 2 ? kKick : kPunch;
  if (Touchable(kSwing)) move = kSwing;
  else if (strikes_ % 2 == 2 - 1) move = Touchable(kCombo[0]) ? kCombo[0] : Touchable(kCombo[1]) ? kCombo[1] : move;
  if (Click(move)) ++strikes_, ++harmlessStrikes_;
  nextAction_ = Now() + kStrikeGap;
}

void Autoplay::Block(bool down) {
  auto centre = Centre(kBlock);
  if (down && centre && Touchable(kBlock)) {
    ui::Pointer::Down(*centre);
    blocking_ = true;
    blockUntil_ = Now() + 0.8;
  } else if (!down && blocking_) {
    ui::Pointer::Up(centre.value_or(Vec2(0.0f)));
    blocking_ = false;
  }
}

GameObject* Autoplay::NearestEnemy(Vec3 from) const {
  GameObject* best = nullptr;
  float bestDistance = 1e9f;
  for (GameObject* enemy : GameObject::FindGameObjectsWithTag("Respawn")) {
    if (!Alive(*enemy)) continue;
    float d = glm::length(Flat(enemy->transform.position() - from));
    if (d < bestDistance) best = enemy, bestDistance = d;
  }
  return best;
}

int Autoplay::EnemiesAlive() const {
  int n = 0;
  for (GameObject* enemy : GameObject::FindGameObjectsWithTag("Respawn")) n += Alive(*enemy);
  return n;
}

void Autoplay::FinishLevel(const std::string& outcome) {
  if (blocking_) Block(false);
  Input::SetAxis(Vec2(0.0f));
  LevelResult r;
  r.level = Constants::selectedLevel + 1;
  r.outcome = outcome;
  r.kills = enemiesAtStart_ - EnemiesAlive();
  r.health = Constants::currentHealth;
  r.coinsEarned = Prefs::GetInt(PrefKeys::TotalCoins) - coinsAtStart_;
  r.stars = Prefs::GetInt(PrefKeys::TotalStars(Constants::selectedLevel));
  r.gameSeconds = World::Current().clock.time() - levelStartedAt_;
  results_.push_back(r);
  char line[200];
  std::snprintf(line, sizeof line, "level %d: %s, kills %d, health %.0f, coins %+d, stars %d, %.0f s\n", r.level,
                r.outcome.c_str(), r.kills, r.health, r.coinsEarned, r.stars, r.gameSeconds);
  out_ << line << std::flush;
  phase_ = Phase::LevelEnd;
  nextAction_ = Now() + 1.5;
  if (int(results_.size()) >= levels_) done_ = true;
}

void Autoplay::LevelEnd() {
  // An enemy left standing strikes on after the exit: the refill offer may come up over the
  // completion panel, and the fighter may fall, putting the failed panel over it too.
  if (HandleInterruptions()) return;
  nextAction_ = Now() + 0.5;
  // Completed: on to the next level; failed or given up: the same level again. Of two panels
  // the one on top takes the touch.
  for (const char* button : {kNext, kRetry, kPauseRestart})
    if (Touchable(button) && Click(button)) {
      phase_ = Phase::Menus;  // the gameplay scene loads again
      return;
    }
  // A run given up still has its panels closed: pause, then restart from the pause panel.
  if (!Shown(kCompleted) && !Shown(kFailed)) Click(kPause);
}

}  // namespace qf
