#include "base/Base.h"
#include "a/IModuleA.h"
