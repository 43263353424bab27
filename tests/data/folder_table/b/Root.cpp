#include "a/ModuleA.h"
#include "b/ModuleB.h"
