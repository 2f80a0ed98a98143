#include "platform/shared_library.h"

#include <dlfcn.h>

namespace zarvo {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (name_.empty()) name_ = name;
    // Bound now, so a missing function shows here rather than mid-game;
    // local, so its symbols never stand in for another library's.
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return;
  }
  const char* why = ::dlerror();
  failure_ = "the library " + name_ + " cannot be opened" + (why != nullptr ? std::string(": ") + why : "");
}

void* SharedLibrary::Find(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (found == nullptr && failure_.empty()) {
    failure_ = "the library " + name_ + " has no function " + name + " (too old a version?)";
  }
  return found;
}

}  // namespace zarvo
