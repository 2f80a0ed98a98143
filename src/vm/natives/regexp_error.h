#pragma once

#include <string>

#include "vm/object/runtime_error.h"

namespace zarvo {

// A regular-expression command that cannot be used (bad syntax, a pattern
// the engine rejects, a search that ran out of bounds) or a result asked for
// when there is none.  Inside a script run it stops the calling process like
// any run-time error.
class EBRegExpError : public ERuntimeError {
 public:
  using ERuntimeError::ERuntimeError;
};

}  // namespace zarvo
