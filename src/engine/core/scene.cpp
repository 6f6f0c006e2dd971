/*
 * Builds game objects from JSON documents and puts them into the world, either as a whole new
 * scene or as a resource added to the current one. SceneBuilder makes the objects in one pass and
 * sets component fields in a second, and gives back either everything or only an error.
 * SceneManager keeps at most one requested load, which EndOfFrame carries out at once or in
 * stages, and Switch replaces the old scene only after the new one is built. Scene documents are
 * kept with their text and parsed again when it changes, while resource documents are read once
 * and reused.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "engine/core/ref_traits.h"
#include "engine/core/scene_check.h"
#include "engine/core/world.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"

namespace qf {
namespace {

using nlohmann::json;

// Scene and resource names become file names: only plain names are accepted.
bool PlainName(std::string_view name) {
  // Only the whole names "." and ".." are refused here, so "level.1" passes. The separator test
  // below keeps a name inside its folder.
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c != '/' && c != '\\' && c != '\0'; });
}

// Its message already carries the label, and often the object too. Build passes it on as it stands
// and puts the label only before other exceptions.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

// Builds one document. It is also the resolver handed to every value reader, so references are
// looked up among the ids of this document alone. The pending fields point into the JSON, which
// must therefore outlive Build.
class SceneBuilder : public RefResolver {
 public:
  explicit SceneBuilder(std::string label) : label_(std::move(label)) {}

  // A throw anywhere drops the objects made so far and returns only the error. That text is never
  // empty, as the label's colon is always in it, and ok() depends on this.
  BuiltObjects Build(const json& document) {
    BuiltObjects out;
    try {
      if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        throw BuildError(label_ + ": expected an object with an \"objects\" list");
      for (auto& spec : document["objects"]) out.roots.push_back(Create(spec, nullptr, out));
      for (auto& pending : fields_) ApplyFields(pending);
    } catch (const BuildError& e) {
      return BuiltObjects{{}, {}, e.what()};
    } catch (const std::exception& e) {
      // Whatever else a value's reader throws is still a refusal of the file, never a crash.
      return BuiltObjects{{}, {}, label_ + ": " + e.what()};
    }
    return out;
  }

  // Null covers both a reference that is not a string and an unknown id; ResolveOrThrow turns it
  // into an error for the field. Objects without an "id" are not in the map and cannot be referred
  // to.
  GameObject* Resolve(const json& ref) override {
    if (!ref.is_string()) return nullptr;
    auto it = ids_.find(ref.get<std::string>());
    return it == ids_.end() ? nullptr : it->second;
  }

 private:
  // Owns nothing: the component and object belong to the BuiltObjects being filled, and the fields
  // are a part of the document.
  struct PendingFields {
    Component* component;
    GameObject* object;
    const json* fields;
  };

  [[noreturn]] void Fail(const GameObject* object, const std::string& what) const {
    throw BuildError(label_ + ": object '" + (object ? object->Path() : std::string("?")) + "': " + what);
  }

  // The value of an entry's key, or `fallback` when the entry has none.
  template <class T>
  T Read(const json* given, const char* key, T fallback, GameObject* object) {
    // A null pointer means the key is absent. A key present with the JSON value null is not
    // absent: it goes to the type's reader, which decides whether to accept it.
    if (!given) return fallback;
    try {
      T value = fallback;
      ValueTraits<T>::Set(value, *given, *this);
      return value;
    } catch (const FieldError& e) {
      Fail(object, std::string("\"") + key + "\": " + e.what());
    }
  }

  // Each key of an entry once: the values of the keys `names` lists into `values`, in its
  // order; the first key not among them, or null. A lookup a key read the entry's map again.
  template <size_t N>
  static const std::string* SortKeys(const json& entry, const char* const (&names)[N], const json* (&values)[N]) {
    // The result points at a key inside the entry, so it lasts as long as the document. The slots
    // in `values` must be null on entry, since only keys that are found are written. With Create's
    // names, an entry holding "name" and "layer" fills slots 1 and 4 and leaves the others null.
    const std::string* unknown = nullptr;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      const std::string& key = it.key();
      auto known = std::find_if(std::begin(names), std::end(names), [&](const char* name) { return key == name; });
      if (known != std::end(names)) values[known - std::begin(names)] = &*it;
      else if (!unknown) unknown = &key;
    }
    return unknown;
  }

  GameObject* Create(const json& spec, GameObject* parent, BuiltObjects& out) {
    // These serve as indexes into kKeys and into the values sorted by it, so both lists must
    // change together and in the same order.
    enum { kId, kName, kActive, kTag, kLayer, kTransform, kComponents, kChildren };
    static const char* const kKeys[] = {"id", "name", "active", "tag", "layer", "transform", "components", "children"};
    if (!spec.is_object()) throw BuildError(label_ + ": an object entry is not a JSON object: " + detail::Describe(spec));
    auto owned = std::make_unique<GameObject>();
    GameObject* object = owned.get();
    if (parent) {
      // The parent is linked before anything is read, so that an error in this entry can give the
      // object's path.
      object->parent_ = parent;
      parent->children_.push_back(object);
    }
    // The object is stored before its children are created, which puts parents before children in
    // the list. Growing the list moves the owning pointers, not the objects, so `object` stays
    // valid.
    out.objects.push_back(std::move(owned));
    const json* given[std::size(kKeys)] = {};
    const std::string* unknown = SortKeys(spec, kKeys, given);
    // The name is read ahead of the check for unknown keys so that the error can show it.
    object->name = Read<std::string>(given[kName], "name", "GameObject", object);
    if (unknown) Fail(object, "unknown key \"" + *unknown + "\"");
    if (given[kId]) {
      auto id = Read<std::string>(given[kId], "id", "", object);
      // The insert fails when the id is taken, so two objects can never share one and a reference
      // has a single meaning.
      if (!ids_.emplace(id, object).second) Fail(object, "duplicate id '" + id + "'");
    }
    object->activeSelf_ = Read<bool>(given[kActive], "active", true, object);
    object->tag = Read<std::string>(given[kTag], "tag", "Untagged", object);
    object->layer = Read<int>(given[kLayer], "layer", 0, object);
    if (object->layer < 0 || object->layer > 31) Fail(object, "\"layer\" must be 0 to 31");
    if (given[kTransform]) ReadTransform(*given[kTransform], *object);
    if (const json* components = given[kComponents]) {
      if (!components->is_array()) Fail(object, "\"components\" must be a list");
      for (auto& c : *components) AddComponent(c, *object);
    }
    if (const json* children = given[kChildren]) {
      if (!children->is_array()) Fail(object, "\"children\" must be a list");
      // The recursive result is not kept: the child has already added itself to its parent and to
      // `out`, and only the top call's results become roots.
      for (auto& child : *children) Create(child, object, out);
    }
    return object;
  }

  // Keys left out keep the transform's own defaults. Each value is read before its key is looked
  // at, so a wrong value under an unknown key is reported as a wrong value.
  void ReadTransform(const json& t, GameObject& object) {
    if (!t.is_object()) Fail(&object, "\"transform\" must be an object");
    for (auto& [key, value] : t.items()) {
      Vec3 v{};
      try {
        ValueTraits<Vec3>::Set(v, value, *this);
      } catch (const FieldError& e) {
        Fail(&object, "transform \"" + key + "\": " + e.what());
      }
      // Positions in a file are relative to the parent: a child at 1, 0, 0 under a parent at 5, 0,
      // 0, with no rotation or scaling, ends up at 6, 0, 0.
      if (key == "position") object.transform.setLocalPosition(v);
      else if (key == "rotation") object.transform.setLocalEulerAngles(v);
      else if (key == "scale") object.transform.setLocalScale(v);
      else Fail(&object, "transform has no \"" + key + "\" (position, rotation, scale)");
    }
  }

  void AddComponent(const json& spec, GameObject& object) {
    enum { kType, kEnabled, kFields };
    static const char* const kKeys[] = {"type", "enabled", "fields"};
    const json* given[std::size(kKeys)] = {};
    // An entry that is not an object leaves every slot null, so the check for "type" below refuses
    // it as well.
    const std::string* unknown = spec.is_object() ? SortKeys(spec, kKeys, given) : nullptr;
    if (!given[kType] || !given[kType]->is_string())
      Fail(&object, "a component needs a \"type\": " + detail::Describe(spec));
    const std::string& typeName = given[kType]->get_ref<const std::string&>();
    if (unknown) Fail(&object, "component '" + typeName + "': unknown key \"" + *unknown + "\"");
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) Fail(&object, "unknown component type '" + typeName + "'");
    if (!type->create) Fail(&object, "component type '" + typeName + "' cannot be created from a file");
    Component* component = object.Attach(type->create(), type);
    // Written straight to the member, not through setEnabled: the object is still being built and
    // is not in the world yet.
    component->enabled_ = Read<bool>(given[kEnabled], "enabled", true, &object);
    if (const json* fields = given[kFields]) {
      if (!fields->is_object()) Fail(&object, "component '" + typeName + "': \"fields\" must be an object");
      // Only noted here, because a field may refer to an object further down the file that does
      // not exist yet.
      fields_.push_back({component, &object, fields});
    }
  }

  // Fields are set once every object exists, so references may point forward in the file.
  void ApplyFields(const PendingFields& pending) {
    const TypeInfo& type = *pending.component->type();
    // The JSON library keeps an object's keys sorted, so fields are set in alphabetical order, not
    // in file order. No field's reader should count on another having been set before it.
    for (auto& [key, value] : pending.fields->items()) {
      const FieldInfo* field = type.Field(key);
      if (!field) Fail(pending.object, "component '" + type.name + "': unknown field '" + key + "'");
      try {
        // The builder passes itself as the resolver, so a reference field ends up in Resolve,
        // which by now knows every id.
        field->ops->set(field->address(pending.component), value, *this);
      } catch (const FieldError& e) {
        Fail(pending.object, "component '" + type.name + "', field '" + key + "': " + e.what());
      }
    }
  }

  std::string label_;
  std::unordered_map<std::string, GameObject*> ids_;
  std::vector<PendingFields> fields_;
};

namespace {

// Neither path function checks the name. Callers do it first, through KnownScene for scenes and
// PlainName for resources.
std::string ScenePath(std::string_view name) { return Assets::Path("scenes/" + std::string(name) + ".json"); }
std::string ResourcePath(std::string_view name) { return Assets::Path("resources/" + std::string(name) + ".json"); }

// The scene files parsed this run, by path. Every level run loads the gameplay scene again, and
// parsing it and checking its needs cost more than building it. The file is still read at each
// load: a text that changed is parsed (and checked) again, so an edited file loads as edited.
struct ParsedScene {
  // Kept whole to be compared with the file's text at the next load; equality is what lets the
  // document be reused.
  std::string text;
  json document;
  bool checked = false;  // its unmet needs were warned: the same document builds the same objects
};

// The parsed text of the file at `path`: the one parsed before when the text is the same.
std::shared_ptr<ParsedScene> ParseScene(const std::string& path, std::string text, std::string* error) {
  // Holds one entry a path for the whole run. Entries are shared, so a load still holding an older
  // document keeps it alive when a changed text replaces it here.
  static std::unordered_map<std::string, std::shared_ptr<ParsedScene>> parsed;
  std::shared_ptr<ParsedScene>& kept = parsed[path];
  if (kept && kept->text == text) return kept;
  auto document = Assets::ParseJson(text, path, error);
  if (!document) {
    // The lookup above may have made an empty entry, and an earlier document no longer matches the
    // file, so either is dropped and the next load parses afresh. `kept` refers into the map and
    // must not be used after this.
    parsed.erase(path);
    return nullptr;
  }
  kept = std::make_shared<ParsedScene>(ParsedScene{std::move(text), std::move(*document)});
  return kept;
}

// The flag belongs to the parsed document, so an edited file, which gets a new ParsedScene, has
// its needs checked again.
void WarnUnmetNeedsOnce(ParsedScene& scene, const BuiltObjects& built, const std::string& path) {
  if (scene.checked) return;
  scene.checked = true;
  WarnUnmetNeeds(built, path);
}

// A scene file built for loading: refused files logged by the caller, unmet needs warned here.
BuiltObjects BuildScene(const std::string& path) {
  std::string error;
  auto text = Assets::ReadText(path, &error);
  // Each way to fail, in reading, parsing or building, comes back as an error with no objects, so
  // callers need only test ok().
  if (!text) return BuiltObjects{{}, {}, error};
  auto scene = ParseScene(path, std::move(*text), &error);
  if (!scene) return BuiltObjects{{}, {}, error};
  BuiltObjects built = BuildObjects(scene->document, path);
  if (built.ok()) WarnUnmetNeedsOnce(*scene, built, path);
  return built;
}

}  // namespace

BuiltObjects BuildObjects(const json& document, const std::string& label) { return SceneBuilder(label).Build(document); }

BuiltObjects BuildResourceObjects(const json& document, const std::string& label) {
  BuiltObjects built = BuildObjects(document, label);
  // The roots are counted after the build, so an error inside the file is reported before a wrong
  // count. Both no root and two roots are refused, and the built objects are dropped.
  if (built.ok() && built.roots.size() != 1) return BuiltObjects{{}, {}, label + ": a resource has exactly one root object"};
  return built;
}

BuiltObjects BuildFile(const std::string& path, bool resource) {
  std::string error;
  // Reads the file afresh each time, past the store of parsed scenes, and warns of no unmet needs.
  auto document = Assets::ReadJson(path, &error);
  if (!document) return BuiltObjects{{}, {}, error};
  return resource ? BuildResourceObjects(*document, path) : BuildObjects(*document, path);
}

// A load in progress. Background loads advance one stage a frame so the game keeps running
// and the loading screen sees progress; an immediate load does every stage at once.
struct SceneManager::Pending {
  std::string name;
  std::shared_ptr<AsyncOperation> op;  // null for an immediate load
  // The step EndOfFrame runs next: 0 reads the text, 1 parses it, 2 builds the objects, and 3
  // waits for leave to switch. The members below hand each step's result to the next.
  int stage = 0;
  std::optional<std::string> text;
  std::shared_ptr<ParsedScene> parsed;
  BuiltObjects built;
};

// Reads the list from disk at each call, so an edit to it counts at once. Entries that are not
// strings are skipped and take no index: in ["menu", 5, "level"], "level" has index 1.
std::vector<std::string> SceneManager::BuildScenes() {
  std::string error;
  auto list = Assets::ReadJson(Assets::Path("scenes/build.json"), &error);
  std::vector<std::string> names;
  if (!list) Log::Error(error);
  if (!list || !list->is_array()) return names;
  for (auto& n : *list)
    if (n.is_string()) names.push_back(n.get<std::string>());
  return names;
}

std::optional<std::string> SceneManager::SceneNameAt(int buildIndex) {
  auto names = BuildScenes();
  // The negative case is tested first, since -1 cast to size_t would become a huge number.
  if (buildIndex < 0 || size_t(buildIndex) >= names.size()) return std::nullopt;
  return names[size_t(buildIndex)];
}

int SceneManager::activeSceneIndex() const {
  auto names = BuildScenes();
  auto it = std::find(names.begin(), names.end(), activeName_);
  // Gives -1 when no scene is active or the active one is not listed, and the first position when
  // a name is listed twice.
  return it == names.end() ? -1 : int(it - names.begin());
}

namespace {
bool KnownScene(std::string_view name) {
  if (!PlainName(name)) return false;
  auto names = SceneManager::BuildScenes();
  return std::find(names.begin(), names.end(), name) != names.end();
}
void LogUnknownScene(std::string_view name) {
  Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
}
}  // namespace

bool SceneManager::LoadScene(std::string_view name) {
  if (!KnownScene(name)) {
    LogUnknownScene(name);
    return false;
  }
  // True means only that the request was accepted: the file is read in EndOfFrame, which logs a
  // failure. A new request replaces one still waiting.
  pending_ = std::make_shared<Pending>();
  pending_->name = std::string(name);
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  auto name = SceneNameAt(buildIndex);
  if (!name) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return false;
  }
  return LoadScene(*name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  if (!KnownScene(name)) {
    LogUnknownScene(name);
    return nullptr;
  }
  pending_ = std::make_shared<Pending>();
  pending_->name = std::string(name);
  // Having an operation is what marks a load as a background one. The caller shares it and sees
  // the progress that EndOfFrame writes into it.
  pending_->op = std::make_shared<AsyncOperation>();
  return pending_->op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto name = SceneNameAt(buildIndex);
  if (!name) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return nullptr;
  }
  return LoadSceneAsync(*name);
}

bool SceneManager::LoadNow(std::string_view name, std::string* error) {
  if (!KnownScene(name)) {
    LogUnknownScene(name);
    if (error) *error = "unknown scene '" + std::string(name) + "'";
    return false;
  }
  // Built before anything is given up, so a file that fails leaves both the current scene and a
  // waiting load untouched. Success cancels the waiting load, which would otherwise replace this
  // scene at the end of the frame.
  BuiltObjects built = BuildScene(ScenePath(name));
  if (!built.ok()) {
    Log::Error(built.error);
    if (error) *error = built.error;
    return false;
  }
  pending_.reset();
  return Switch(std::move(built), std::string(name));
}

// Expects objects that were built without error. The old scene goes first, and the name changes
// before the new objects are adopted, so their Awake and OnEnable already see the new scene as
// active.
bool SceneManager::Switch(BuiltObjects built, const std::string& name) {
  world_.DestroyScene();
  activeName_ = name;
  world_.Adopt(std::move(built.objects));
  return true;
}

void SceneManager::EndOfFrame() {
  if (!pending_) return;
  auto pending = pending_;  // a hook run by the switch may request another load
  // Marks the operation for whoever is watching it, and clears the request only if it is still
  // this one, so that a newer request is not lost.
  auto fail = [&](const std::string& error) {
    Log::Error(error);
    if (pending->op) pending->op->failed = true;
    if (pending_ == pending) pending_.reset();
  };
  auto& op = pending->op;
  std::string error;
  if (!op) {
    BuiltObjects built = BuildScene(ScenePath(pending->name));
    if (!built.ok()) return fail(built.error);
    // Cleared before the switch, not after: a hook that asks for another scene sets pending_
    // again, and a later reset would wipe that request. The local copy keeps the name alive
    // meanwhile.
    pending_.reset();
    Switch(std::move(built), pending->name);
    return;
  }
  // One stage runs at each call, so progress goes 0.3, 0.6, 0.9, and the fourth call at the
  // earliest makes the switch.
  switch (pending->stage) {
    case 0:
      pending->text = Assets::ReadText(ScenePath(pending->name), &error);
      if (!pending->text) return fail(error);
      op->progress = 0.3f;
      break;
    case 1:
      // Takes the text out of the load, since the parsed scene stores its own. An unchanged text
      // gives back the earlier document and the stage is then only a comparison.
      pending->parsed = ParseScene(ScenePath(pending->name), std::move(*pending->text), &error);
      pending->text.reset();
      if (!pending->parsed) return fail(error);
      op->progress = 0.6f;
      break;
    case 2:
      pending->built = BuildObjects(pending->parsed->document, ScenePath(pending->name));
      if (!pending->built.ok()) return fail(pending->built.error);
      WarnUnmetNeedsOnce(*pending->parsed, pending->built, ScenePath(pending->name));
      // Building is the last use of the document, so this load gives up its share.
      pending->parsed.reset();
      op->progress = 0.9f;
      break;
    default:
      // Returns without moving the stage on, so each later frame comes back here until activation
      // is allowed. The built objects wait outside the world and the old scene keeps running.
      if (!op->allowSceneActivation) return;  // holds at 0.9
      pending_.reset();
      Switch(std::move(pending->built), pending->name);
      // Set after the switch, so isDone means the new objects are already in the world.
      op->progress = 1.0f;
      op->isDone = true;
      return;
  }
  ++pending->stage;
}

// These forward to the scene manager of whichever world is current at the time of the call.
bool LoadScene(std::string_view name) { return World::Current().scenes.LoadScene(name); }
bool LoadScene(int buildIndex) { return World::Current().scenes.LoadScene(buildIndex); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) { return World::Current().scenes.LoadSceneAsync(name); }
const std::string& ActiveSceneName() { return World::Current().scenes.activeSceneName(); }

namespace Resources {

namespace {
// Resources are read once a run; creating one again reuses the parsed document.
std::unordered_map<std::string, json>& Cache() {
  // Keyed by resource name. Unlike a scene, a file edited after its first use is not read again
  // during the run.
  static std::unordered_map<std::string, json> cache;
  return cache;
}
}  // namespace

bool Exists(std::string_view name) {
  if (!PlainName(name)) return false;
  // Asks only whether the file can be read: one with broken JSON exists here, yet Instantiate
  // fails on it.
  return Assets::ReadText(ResourcePath(name)).has_value();
}

GameObject* Instantiate(std::string_view name) {
  if (!PlainName(name)) {
    Log::Error("Resources: '" + std::string(name) + "' is not a resource name");
    return nullptr;
  }
  auto& cache = Cache();
  auto it = cache.find(std::string(name));
  bool firstRead = false;
  if (it == cache.end()) {
    std::string error;
    auto document = Assets::ReadJson(ResourcePath(name), &error);
    // A failed read stores nothing, so the next call tries the file again.
    if (!document) {
      Log::Error("Resources: " + error);
      return nullptr;
    }
    it = cache.emplace(std::string(name), std::move(*document)).first;
    firstRead = true;
  }
  // Each call builds new objects from the shared document, so instances have no objects in common,
  // and references inside one resolve to its own.
  BuiltObjects built = BuildResourceObjects(it->second, ResourcePath(name));
  if (!built.ok()) {
    Log::Error(built.error);
    return nullptr;
  }
  if (firstRead) WarnUnmetNeeds(built, ResourcePath(name));  // once a run, like the read
  // Taken before the objects are moved away. Adopt receives the owning pointers and the object
  // itself stays where it is. The cache iterator is not used past this point, as a hook run by
  // Adopt may instantiate another resource and make the map rehash.
  GameObject* root = built.roots.front();
  World::Current().Adopt(std::move(built.objects));
  return root;
}

}  // namespace Resources
}  // namespace qf
