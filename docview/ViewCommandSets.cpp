#include "docview/ViewCommandSets.h"

#include "app/ui/UiCommandSet.h"
#include "docview/find/CQD_Find_Instance.h"

void RegisterViewCommandSets() {
    RegisterCommandSet(FindCommandSet());
}
