#include "a/Shared.h"
#include "a/ModuleA.h"
