#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo {

class TRTTI;
class TFunction;
struct ObjectInstance;

// The parts of the machine (vm/machine.h) that the object layer uses.  The
// machine holds a part of every layer of vm/ (the interpreter's state, the
// random generator), so its header sits above them all; the object layer
// reaches these through the accessors below, which the machine defines.

// Compiles a class from its source (the compiler installs it).  It leaves
// `compiled` or `compileFailed` set.
using ClassCompiler = std::function<void(TRTTI& cls)>;
ClassCompiler& InstalledClassCompiler();

// Runs a destructor method on an instance.  By default a short process runs
// it (RunShortProcess); tests put their own in.  Without one, destruction
// only releases the members.
using DestructorRunner = std::function<void(ObjectInstance* obj, TFunction* destructor)>;
DestructorRunner& InstalledDestructorRunner();

// Classes that must outlive the evaluation that made them (KeepUntilReset).
std::vector<std::unique_ptr<TRTTI>>& KeptClasses();

// The lookup hint of "_body" in String instances.
std::int32_t& StringBodyHint();

// Counted up when a function goes and when a class's instance blocks go
// back to the arena: the interpreter's caches of what it decoded before
// check them.
void FunctionDestroyed();
void InstanceLayoutChanged();

// The collector's check mode: adds the line for an instance whose
// references found (mark - 1) differ from its count: "<class
// identity>:r=<found>,f=<count>,<address>".  Class records call it while
// they sweep; the collector (vm/exec) defines it.
void ReportCountMismatch(const ObjectInstance* obj);

}  // namespace zarvo
