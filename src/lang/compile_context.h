#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/prog_writer.h"

namespace zarvo {

class TNormalFunction;
class TResource;
class TRTTI;

// Where the name chain being compiled stands (one chain is a.b.c(...)).
enum class ChainState : std::uint8_t {
  kResource,    // names a resource without a value slot; the next element is one of its children
  kValue,       // a value (in address mode: a pointer to a slot) is on the stack
  kStart,       // no element handled yet
  kAfterSuper,  // "super" was seen: only a call may follow
  kAfterThis,   // "this" was seen and the current object pushed
};

// The compiler's state while it generates the code of one class.
class TContext {
 public:
  std::unique_ptr<TProgWriter> writer;  // the block being generated
  TResource* resourceRoot = nullptr;    // every resource name is looked up here
  TRTTI* rootClass = nullptr;           // classes.lang.Object, when the tree has it
  TRTTI* cls = nullptr;                 // the class being compiled
  std::string classPath;                // its dotted resource name, for source points
  TNormalFunction* function = nullptr;  // the body being generated; none at top level
  bool addressMode = false;             // chains leave a pointer to their slot
  ChainState chainState = ChainState::kStart;
  TResource* resource = nullptr;        // the last resource resolved
  std::int32_t pass = 0;                // 1 declarations, 2 bodies
  std::string resourceName;             // its text, for messages
  const char* source = nullptr;         // the class source text
  std::int32_t sourceOffset = 0;        // ";" of the latest expression statement
  // Start of the name or number being compiled: where a compile error
  // points the user (-1 before the first).
  std::int32_t placeOffset = -1;
  std::vector<std::int32_t>* breakList = nullptr;  // breaks of the innermost loop

  TProgWriter& W() { return *writer; }
};

// Sets the address mode for a scope; the mode before is back afterwards.
class AddressMode {
 public:
  AddressMode(TContext& context, bool on) : context_(context), outer_(context.addressMode) {
    context_.addressMode = on;
  }
  ~AddressMode() { context_.addressMode = outer_; }
  AddressMode(const AddressMode&) = delete;
  AddressMode& operator=(const AddressMode&) = delete;

 private:
  TContext& context_;
  bool outer_;
};

// Back-patching: rewrites the placeholder jump (of the same kind) written
// at `at` so that it reaches `target`, and returns to the end of the code.
template <void (TProgWriter::*Jump)(std::int32_t)>
void PatchJump(TProgWriter& w, std::int32_t at, std::int32_t target) {
  w.SetPos(at);
  (w.*Jump)(target - at);
  w.SeekEnd();
}

}  // namespace zarvo
