/*
 * Builds scene and resource files and turns whatever their components lack into lines of text.
 * CheckAllScenes hands each built file to UnmetNeeds, which asks every component of a registered
 * type two things: the needs kept with its type, and whether the calls in its Wiring fields can
 * reach their target component and pass it their argument. WarnUnmetNeeds logs the same lines.
 * Nothing is kept between calls.
 */
#include "engine/core/scene_check.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/wiring.h"
#include "engine/platform/assets.h"
#include "engine/platform/log.h"

namespace qf {
namespace {

// The fields of a type and of its registered bases.
void CollectFields(const TypeInfo& type, std::vector<const FieldInfo*>& out) {
  for (auto& field : type.fields) out.push_back(&field);
  // Walks up depth first, so own fields come before inherited ones; a base the registry does not
  // know is passed over.
  for (auto& baseName : type.bases)
    if (auto* base = Registry::Get().Find(baseName)) CollectFields(*base, out);
}

// What the calls of one wiring field lack: a target without the component called, or an
// argument the called component cannot take.
std::vector<Unmet> UnmetCalls(const Wiring& wiring) {
  std::vector<Unmet> problems;
  for (size_t i = 0; i < wiring.calls.size(); ++i) {
    const WiredCall& call = wiring.calls[i];
    GameObject* target = call.target.get();
    // A call without a type is the object's own SetActive and has a null op, so this must come
    // before the op's name is read below.
    if (!target || !call.type) continue;
    const std::string what = "call " + std::to_string(i) + " (" + call.type->name + "." + call.op->name + " on '" +
                             target->Path() + "')";
    const Component* called = target->GetComponent(*call.type);
    if (!called) {
      problems.push_back(what + ": the target has no " + call.type->name);
    } else if (call.op->argNeed) {
      if (Unmet unmet = call.op->argNeed(*called, call.arg); !unmet.empty()) problems.push_back(what + ": " + unmet);
    }
  }
  return problems;
}

std::string Where(const std::string& label, const GameObject& object, const Component& component,
                  const std::string& field) {
  std::string where = label + ": object '" + object.Path() + "': component '" + component.type()->name + "'";
  if (!field.empty()) where += ", field '" + field + "'";
  return where + ": ";
}

std::vector<std::string> ResourceNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // With `ec` given, a folder that cannot be opened yields no entries instead of an exception, so
  // the list is empty.
  for (auto& entry : std::filesystem::directory_iterator(Assets::Path("resources"), ec))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> UnmetNeeds(const BuiltObjects& built, const std::string& label) {
  std::vector<std::string> lines;
  const Json null;
  for (auto& object : built.objects) {
    for (auto& component : object->components()) {
      const TypeInfo* type = component->type();
      if (!type) continue;
      for (const Need* need : type->AllNeeds())
        if (Unmet unmet = need->check(*component); !unmet.empty())
          lines.push_back(Where(label, *object, *component, need->field) + unmet);
      std::vector<const FieldInfo*> fields;
      CollectFields(*type, fields);
      for (const FieldInfo* field : fields) {
        // Comparing the ops table picks out Wiring fields, which is what makes the cast of the raw
        // address below valid.
        if (field->ops != OpsOf<Wiring>()) continue;
        auto* wiring = static_cast<const Wiring*>(field->address(component.get()));
        for (auto& unmet : UnmetCalls(*wiring)) lines.push_back(Where(label, *object, *component, field->name) + unmet);
      }
    }
  }
  return lines;
}

void WarnUnmetNeeds(const BuiltObjects& built, const std::string& label) {
  for (auto& line : UnmetNeeds(built, label)) Log::Warning(line);
}

std::vector<std::string> CheckAllScenes() {
  std::vector<std::string> lines;
  auto check = [&](const std::string& path, bool resource) {
    BuiltObjects built = BuildFile(path, resource);
    // A refused file gives its one error line and is not searched for needs.
    if (!built.ok()) return lines.push_back(built.error);
    for (auto& line : UnmetNeeds(built, path)) lines.push_back(line);
  };
  for (auto& scene : SceneManager::BuildScenes()) check(Assets::Path("scenes/" + scene + ".json"), false);
  for (auto& resource : ResourceNames()) check(Assets::Path("resources/" + resource + ".json"), true);
  return lines;
}

}  // namespace qf
