#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vm/object/function.h"
#include "vm/object/handle_table.h"
#include "vm/object/rtti.h"
#include "vm/object/value.h"

namespace zarvo {

// One built-in routine and the native method it is bound to at boot: the
// full path of the declaring class and the method's name.
struct NativeBinding {
  std::string_view classPath;
  std::string_view name;
  NativeEntry entry;
  // Given fewer arguments, the routine does nothing at all (the result
  // keeps the receiver).
  std::int32_t minArgs = 0;
  // TNativeFunction::leaf: set only for routines that never write their
  // arguments, never read the receiver in their result cell and never look
  // at the calling process.
  bool leaf = false;
};

// The row of a leaf routine that needs at least N arguments.  The call
// never reaches the routine with fewer, and the copy of it made here tells
// the compiler so: its Arg(i) for i up to N costs no check.  For the
// routines of hot loops, which the interpreter forwards to.
template <void (*Routine)(NativeCall&), std::int32_t N>
void WithAtLeast(NativeCall& call) {
  if (call.argc < N) __builtin_unreachable();
  Routine(call);
}
template <void (*Routine)(NativeCall&), std::int32_t N>
constexpr NativeBinding LeafRow(std::string_view class_path, std::string_view name) {
  return {class_path, name, WithAtLeast<Routine, N>, N, true};
}

// A subsystem's routines and the object they act on: the host every call
// of them gets (null when the program runs without that subsystem).
struct NativeTable {
  std::span<const NativeBinding> routines;
  void* host = nullptr;
};

// Binds the routine to the native method of its name in the class, with
// the host object of its table.
inline void BindNativeRoutine(TRTTI* cls, const NativeBinding& routine, void* host = nullptr) {
  BindNative(cls, routine.name, routine.entry, routine.leaf, host, routine.minArgs);
}

// For natives a script may call that have nothing to do here (their work
// belonged to a host facility this player does not have, or needs no host
// object): the result stays null.
inline void NativeDoesNothing(NativeCall&) {}

// The host object a native's handle argument names.  Scripts can forge any
// value into a handle, so anything but a live handle of the right kind is a
// run-time error.  Inline into every native: it is most of what a small
// one does.
template <class T>
[[gnu::always_inline]] inline T* HandleArgument(const Value& cell) {
  return VmHandles().Get<T>(cell.tag == Tag::kNative ? cell.payload : 0);
}

}  // namespace zarvo
