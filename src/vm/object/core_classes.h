#pragma once

#include <cstdint>

namespace zarvo {

class TRTTI;

// The library classes the virtual machine itself relies on, found when the
// kernel boots (tests set stand-ins).  Process-wide, like the VM.
struct CoreClasses {
  TRTTI* string = nullptr;             // classes.lang.String: MakeString, text forms, comparison
  TRTTI* array = nullptr;              // classes.lang.Array: for ... in
  std::int32_t arrayBodyIndex = -1;    // slot of the member "_x" in Array instances
};

CoreClasses& Core();

}  // namespace zarvo
