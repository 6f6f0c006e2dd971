/*
 * Opens a library with dlopen and looks up its symbols with dlsym, logging the first failure of
 * either kind.
 */
#include "engine/platform/dynamic_library.h"

#include <dlfcn.h>

#include "engine/platform/log.h"

namespace qf {

DynamicLibrary::DynamicLibrary(const char* soname, const char* consequence)
    : soname_(soname), consequence_(consequence) {
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) Fail(dlerror());
}

void* DynamicLibrary::Find(const char* symbol) {
  if (!handle_) return nullptr;
  dlerror();
  void* address = dlsym(handle_, symbol);
  // Only the first missing symbol is logged: complete_ is cleared just after, so later ones come
  // back null quietly.
  if (!address && complete_) Fail(std::string("no ") + symbol + " in it");
  if (!address) complete_ = false;
  return address;
}

void DynamicLibrary::Fail(const std::string& why) {
  Log::Error("library " + soname_ + " cannot be used (" + why + "): " + consequence_);
}

}  // namespace qf
