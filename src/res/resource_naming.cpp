/*
 * Names resources for messages and code: a dotted path made from the parents below the root, and a
 * type name taken from the run-time type.
 */
#include "res/resource_naming.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "res/resource.h"
#include "res/resource_list.h"

namespace zarvo {

std::string DottedPathOf(const TResource& resource) {
  std::string path = resource.Name();
  // The root has no parent, so its name is never prepended: Object in lang in classes in the root
  // gives "classes.lang.Object".
  for (const TResource* node = resource.Parent(); node && node->Parent(); node = node->Parent()) {
    path = node->Name() + "." + path;
  }
  return path;
}

// Every resource class is a C++ class of that name in our namespace.
std::string ResourceTypeName(const TResource& resource) {
  const char* mangled = typeid(resource).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  // Falls back to the mangled name when demangling fails; only the part after the last "::" is
  // kept.
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace zarvo
