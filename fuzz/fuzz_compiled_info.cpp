// Any bytes as a code block from a compiled-class file: loaded, listed,
// saved again, and, when it passes validation, run as a method without
// relinking, so every operand is whatever the bytes say.  Must never crash,
// hang or leak: a bad operand is a run-time error of the process.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "vm/code/code_listing_names.h"
#include "bytecode/compiled_info_file.h"
#include "platform/messages.h"
#include "vm/object/function.h"
#include "vm/object/name_table.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"

namespace {

struct World {
  std::unique_ptr<zarvo::TRTTI> cls;
  zarvo::TNormalFunction* main = nullptr;
  World() {
    using namespace zarvo;
    SetMessageHandler([](std::string_view) {});
    SetLogHandler([](std::string_view) {});
    cls = std::make_unique<TRTTI>("Fuzz");
    cls->memberNames.Add("a");
    cls->memberNames.Add("b");
    cls->compiled = true;
    main = static_cast<TNormalFunction*>(NewFunction(FunctionKind::kNormal, cls.get(), Names().NameId("main")));
    main->localNames = {"x", "y", "z"};
    DefineMethod(cls.get(), main);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  static World world;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    ByteReader in(bytes);
    std::unique_ptr<TCompiledInfo> block = LoadCompiledInfo(in);
    // What is saved again reads back to the same bytes (a text read back
    // ends at its first NUL, so the first save may differ from the input).
    ByteWriter out;
    SaveCompiledInfo(*block, out);
    ByteReader again(out.bytes());
    ByteWriter out_again;
    SaveCompiledInfo(*LoadCompiledInfo(again), out_again);
    if (out_again.bytes() != out.bytes()) __builtin_trap();
    ListCode(*block);
    FindPoint(*block, block->CodeLength());

    world.main->code = std::move(block);
    Value self;
    SetObject(&self, NewInstance(world.cls.get()));
    {
      auto process = TProcess::Create(AsObject(self), "main");
      process->Run(5000);
    }
    for (std::int32_t k = 0; k < 2; ++k) SetNull(&AsObject(self)->member(k));
    SetNull(&self);
    world.main->code.reset();
  } catch (const std::exception&) {
    world.main->code.reset();
  }
  return 0;
}
