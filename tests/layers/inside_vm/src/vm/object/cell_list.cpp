// A file of the object layer that reaches up into the interpreter's: the
// layer check must name it, though both lie in vm/.
#include "vm/exec/process.h"
#include "vm/object/value.h"
