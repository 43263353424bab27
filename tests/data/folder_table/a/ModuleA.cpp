#include "a/ModuleA.h"
#include "base/Base.h"
#include "ui_ModuleA.h"
