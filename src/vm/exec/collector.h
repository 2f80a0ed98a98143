#pragma once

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

// The debugger's object list (GcObjectList, vm/machine.h).
GcObjectList& GcObjects();

// Adds the check mode's line for an instance whose references found
// (mark - 1) differ from its count: "<class identity>:r=<found>,f=<count>,
// <address>".  Class records call it while they sweep.
void ReportCountMismatch(const ObjectInstance* obj);

}  // namespace zarvo
