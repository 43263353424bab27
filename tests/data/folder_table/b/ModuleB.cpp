#include "a/IModuleA.h"
#include "a/Shared.h"
#include "a/ModuleA.h"
#include <a/ModuleA.h>
