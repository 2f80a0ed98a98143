// A file of the VM that includes the drawing layer above it: the layer
// check must name it.
#include "screen/surface.h"
#include "vm/object/value.h"
