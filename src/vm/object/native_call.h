#pragma once

#include <cstdint>

#include "vm/object/value.h"

namespace zarvo {

class Machine;

// What a built-in routine is called with: the result cell (holding the
// receiver on entry), the arguments below it and the host object its table
// was bound with (the screen, the input devices, the sound manager...; null
// when the program runs without that subsystem).  The routine writes its
// answer into the result cell; it never keeps the call.
struct NativeCall {
  Value* result;
  std::int32_t argc;
  void* host;

  // Argument i, from 1.  One the caller did not pass reads as null, so a
  // routine never reads the caller's cells below its arguments.
  [[gnu::always_inline]] const Value& Arg(std::int32_t i) const {
    static constexpr Value kMissing{};
    return i >= 1 && i <= argc ? result[-i] : kMissing;
  }
  // The host object, as the type its table was bound with.
  template <class T>
  T* Host() const {
    return static_cast<T*>(host);
  }
  // The machine the routine runs in.
  Machine& machine() const;
};

using NativeEntry = void (*)(NativeCall& call);

}  // namespace zarvo
