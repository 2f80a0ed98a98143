#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vm/object/value.h"

namespace zarvo {

class TProcess;
class TResource;

// The mark-and-sweep collector.  Reference counts only make blocks
// reusable; the collector, run on request only, destroys what the roots no
// longer reach (cycles, wrong counts) and, in its check mode, verifies every
// count instead.

// Marks the instance an object value names as reached; other values mark
// nothing.  The first visit of a collection runs the class's gc_mark method
// (if it has one) and then marks the members in index order; every later
// visit only counts.  Blocks that are free are not visited.
void Mark(const Value& value);
// Marks every live cell of a process's stack.
void MarkProcess(TProcess& process);

// Marks from the roots (the resource tree, then the stack of the process
// the frame loop runs; either may be null), then sweeps every class pool of
// the tree.
void Collect(TResource* root, TProcess* root_process);
// The debugger's collection: nothing without a root process; otherwise it
// clears the object list, collects in check mode, then collects.
void CheckAndCollect(TResource* root, TProcess* root_process);

// The debugger's object list: a line for each instance whose count the
// collector's check mode found wrong.  `shown` (set by the debugger window)
// is called whenever a line is added, so that the window comes forward.
struct GcObjectList {
  std::vector<std::string> lines;
  std::function<void()> shown;
};
GcObjectList& GcObjects();
// The lookup hint of the method gc_mark in the collector's dynamic lookup.
std::int32_t& GcMarkHint();

// ReportCountMismatch, which class records call while they sweep, is
// declared with the machine's parts the object layer uses
// (vm/object/machine_parts.h).

}  // namespace zarvo
