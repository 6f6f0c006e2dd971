#pragma once
// Scenes and resources as data. A scene file (assets/scenes/NAME.json) is a tree of objects with
// their components and field values; a resource (assets/resources/NAME.json) is a prefab with
// one root object. The build order is assets/scenes/build.json. See docs/scene-format.md.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf {

class World;
class GameObject;

// A background scene load, as the loading screen sees it.
struct AsyncOperation {
  float progress = 0;               // 0 to 0.9 while loading; 1 once switched
  bool isDone = false;
  bool allowSceneActivation = true; // while false the load holds at 0.9
  bool failed = false;              // the scene could not be loaded (logged); it never switches
};

// Objects built from a file but not yet in the world, or the reason they could not be built.
struct BuiltObjects {
  std::vector<std::unique_ptr<GameObject>> objects;  // parents before children, file order
  std::vector<GameObject*> roots;
  std::string error;  // one line naming the file, the object and the field
  bool ok() const { return error.empty(); }
};

// Builds the objects of a scene or prefab document, all or nothing. `label` names the file in
// errors.
BuiltObjects BuildObjects(const nlohmann::json& document, const std::string& label);
// The same for a resource, which has exactly one root object.
BuiltObjects BuildResourceObjects(const nlohmann::json& document, const std::string& label);
// Reads and builds a scene or resource file (`resource` asks for the one root).
BuiltObjects BuildFile(const std::string& path, bool resource = false);

class SceneManager {
 public:
  explicit SceneManager(World& world) : world_(world) {}

  // Switch at the end of this frame. False (and one logged error) for an unknown scene or a
  // file that does not load; the current scene stays.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  // Loads over the next frames with progress; null (and a logged error) for an unknown name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Switch now, outside the frame loop: the program's first scene, tests, the driver.
  bool LoadNow(std::string_view name, std::string* error = nullptr);

  const std::string& activeSceneName() const { return activeName_; }
  int activeSceneIndex() const;
  bool loading() const { return pending_ != nullptr; }

  static std::vector<std::string> BuildScenes();
  static std::optional<std::string> SceneNameAt(int buildIndex);

  void EndOfFrame();  // called by the world

 private:
  struct Pending;
  bool Switch(BuiltObjects built, const std::string& name);
  std::string activeName_;
  World& world_;
  std::shared_ptr<Pending> pending_;
};

// Free-standing calls for game code, on the current world.
bool LoadScene(std::string_view name);
bool LoadScene(int buildIndex);
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
const std::string& ActiveSceneName();

namespace Resources {
// Creates the resource's objects in the world at once (Awake and OnEnable run before this
// returns) and gives its root; null with a logged error when it does not exist or load.
GameObject* Instantiate(std::string_view name);
bool Exists(std::string_view name);
}  // namespace Resources

}  // namespace qf
