#include "platform/foundation/DynamicLibrary.h"

#include <dlfcn.h>

namespace fnd {

DynamicLibrary::DynamicLibrary(const char* soname) : soname_(soname) {
  // Resolved whole now: a missing function shows here, not at its first call.
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    problem_ = soname_ + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
  }
}

void* DynamicLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (!found && problem_.empty()) problem_ = soname_ + " has no " + name;
  return found;
}

}  // namespace fnd
