#pragma once

#include <cstdint>

#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

// A call frame as it lies on a process stack: five cells, from the lowest
// address up.  The interpreter keeps its own copy of each frame's links (see
// TProcess), so a script that writes over these cells through a stale slot
// reference can garble what the debugger shows, never where a return goes.
struct FrameRecord {
  Value local0;                // the first local variable
  Handle function;             // the running function; 0 for top-level statements
  std::uint32_t returnIp;      // the caller's next instruction (offset in its block); kNone in the first frame
  std::int32_t argc;           // arguments actually passed
  std::uint32_t thisSlot;      // arena offset of the receiver's cell
  std::uint32_t callerFrame;   // arena offset of the caller's record; 0 in the first frame
  std::int32_t savedPointA;    // the caller's last source point at the call
  std::int32_t savedPointB;
  std::int32_t savedPointC;

  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
};
static_assert(sizeof(FrameRecord) == 40, "a frame record is five cells");

}  // namespace zarvo
