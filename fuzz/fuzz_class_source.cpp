// Any bytes as the source of a class: tokenised, parsed and compiled in a
// small resource tree (a global, a compiled superclass with a constructor,
// a native and methods).  Must never crash, hang, overflow the stack or
// leak; a bad source only fails to compile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lang/compile_class.h"
#include "platform/messages.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "vm/object/rtti.h"

namespace {

using namespace zarvo;

std::unique_ptr<TResourceList> List(const char* name) {
  auto list = std::make_unique<TResourceList>();
  list->SetName(name);
  return list;
}

TResourceList& Tree() {
  static std::unique_ptr<TResourceList> root = [] {
    SetMessageHandler([](std::string_view) {});
    auto r = List("root");
    SetRootResource(r.get());
    r->AddChild(List("usrglobal"));
    auto classes = List("classes");
    auto base = std::make_unique<TRTTI>("Base");
    TRTTI* made = base.get();
    classes->AddChild(std::move(base));
    r->AddChild(std::move(classes));
    CompileClass(*made, "native n; constructor Base(a) { x = a; } function f(a, b) { return a + b; }", false);
    return r;
  }();
  return *root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree();
  std::string source(reinterpret_cast<const char*>(data), size);
  TRTTI cls("eval");
  CompileClass(cls, source, true);
  return 0;
}
