#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vm/natives/native_binding.h"

namespace zarvo {

// Calls a native as the interpreter does: the result cell holds the
// receiver, argument i lies i cells below it.  Returns the result cell; the
// argument cells are the caller's (not released).
inline Value CallNative(std::span<const NativeBinding> table, std::string_view classPath, std::string_view name,
                        const std::vector<Value>& args, Value receiver = Value::Null()) {
  for (const NativeBinding& b : table) {
    if (b.classPath == classPath && b.name == name) {
      std::vector<Value> cells(args.rbegin(), args.rend());
      cells.push_back(receiver);
      NativeCall call{&cells.back(), static_cast<std::int32_t>(args.size()), nullptr};
      if (call.argc >= b.minArgs) b.entry(call);
      return cells.back();
    }
  }
  ADD_FAILURE() << "no native " << classPath << "." << name;
  return Value::Null();
}

}  // namespace zarvo
