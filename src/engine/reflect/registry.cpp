/*
 * Holds the registered types and answers lookups by name or C++ type. Field, operation and need
 * queries start at one type and recurse through its bases, which are stored as names and resolved
 * through the registry on each call.
 */
#include "engine/reflect/registry.h"

namespace qf {

const FieldInfo* TypeInfo::Field(std::string_view field) const {
  for (auto& f : fields)
    if (f.name == field) return &f;
  // Bases come second, in the order they were added, so a type's own field hides an inherited one
  // of the same name.
  for (auto& baseName : bases)
    if (auto* base = Registry::Get().Find(baseName))
      if (auto* f = base->Field(field)) return f;
  return nullptr;
}

const OpInfo* TypeInfo::Op(std::string_view op) const {
  const NameId id = FindName(op);
  // A name nobody interned belongs to no operation, so the walk is skipped.
  return id ? Op(id) : nullptr;
}

const OpInfo* TypeInfo::Op(NameId op) const {
  for (auto& o : ops)
    if (o.id == op) return &o;
  for (auto& baseName : bases)
    if (auto* base = Registry::Get().Find(baseName))
      if (auto* o = base->Op(op)) return o;
  return nullptr;
}

std::vector<const Need*> TypeInfo::AllNeeds() const {
  std::vector<const Need*> all;
  // The pointers refer into each type's own `needs`, so adding a need later can invalidate them.
  for (auto& n : needs) all.push_back(&n);
  for (auto& baseName : bases)
    if (auto* base = Registry::Get().Find(baseName))
      for (auto* n : base->AllNeeds()) all.push_back(n);
  return all;
}

Registry& Registry::Get() {
  // Built on first call, so registrations run by static initialisers find it ready.
  static Registry registry;
  return registry;
}

TypeInfo& Registry::Add(std::string name, std::type_index cppType) {
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->cppType = cppType;
  // The heap object keeps its address when `types_` grows, which the maps rely on.
  TypeInfo& ref = *info;
  byName_[ref.name] = &ref;
  byType_[cppType] = &ref;
  types_.push_back(std::move(info));
  return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index cppType) const {
  auto it = byType_.find(cppType);
  return it == byType_.end() ? nullptr : it->second;
}

void Registry::AddStatic(const std::string& owner, FieldInfo field) {
  // Owner "Constants" and field "counter" give "Constants.counter"; the key is built before
  // `field` is moved from.
  std::string key = owner + "." + field.name;
  statics_.insert_or_assign(std::move(key), std::move(field));
}

const FieldInfo* Registry::FindStatic(std::string_view qualifiedName) const {
  auto it = statics_.find(std::string(qualifiedName));
  return it == statics_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::TypeNames() const {
  std::vector<std::string> names;
  for (auto& t : types_) names.push_back(t->name);
  return names;
}

}  // namespace qf
