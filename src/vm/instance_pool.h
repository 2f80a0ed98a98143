#pragma once

#include <cstdint>
#include <functional>

#include "vm/value.h"

namespace zarvo {

class TRTTI;
class TFunction;

// Instances live in their class's pool and are destroyed lazily: a block
// whose count fell to 0 stays intact until the pool hands it out again.

// Hands out an instance of the class: the first pool block that is free
// (-1) or unreferenced (0, destroyed now), else a new block.  Its refCount
// is 0 until a counted place takes it.  Raises the run-time error for a
// class that is not compiled.
ObjectInstance* NewInstance(TRTTI* cls);

// Runs the class's destructor on the instance, releases its members in
// index order and marks the block free.  A member whose release fails is
// logged "Decref failed at <class>.<member>" and ends the releasing.
void Destroy(ObjectInstance* obj);

// Destroys every live instance of the class (when it lets go of its
// values); the blocks stay in the pool.
void DestroyInstances(TRTTI* cls);

// Runs a destructor method on an instance as a short process; installed by
// the interpreter.  Without one, destruction only releases the members.
using DestructorRunner = std::function<void(ObjectInstance* obj, TFunction* destructor)>;
DestructorRunner SetDestructorRunner(DestructorRunner runner);  // returns the previous one

// Instances handed out and not yet destroyed, over all classes.
std::int64_t& LiveInstances();

}  // namespace zarvo
