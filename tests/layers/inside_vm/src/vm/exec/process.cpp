// The interpreter's layer may include the object layer below it.
#include "vm/exec/process.h"
#include "vm/object/value.h"
