#pragma once

#include <cstdint>
#include <string_view>

#include "vm/object/function.h"
#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

// One built-in routine and the native method it is bound to at boot: the
// full path of the declaring class and the method's name.
struct NativeBinding {
  std::string_view classPath;
  std::string_view name;
  NativeEntry entry;
  // TNativeFunction::leaf: set only for routines that never write their
  // arguments, never read the receiver in their result cell and never look
  // at the calling process.
  bool leaf = false;
};

// For natives a script may call that have nothing to do here (their work
// belonged to a host facility this player does not have, or needs no host
// object): the result stays null.
inline void NativeDoesNothing(Value*, std::int32_t, std::int32_t) {}

// Argument i (from 1) of a native call lies i cells below the result cell.
inline Value* NativeArgument(Value* result, std::int32_t i) { return result - i; }

// The host object a native's handle argument names.  Scripts can forge any
// value into a handle, so anything but a live handle of the right kind is a
// run-time error.  Inline into every native: it is most of what a small
// one does.
template <class T>
[[gnu::always_inline]] inline T* HandleArgument(const Value& cell) {
  return VmHandles().Get<T>(cell.tag == Tag::kNative ? cell.payload : 0);
}

}  // namespace zarvo
