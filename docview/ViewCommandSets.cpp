/*
 * Hands the find and snapshot command sets to RegisterCommandSet, find first.
 */
#include "docview/ViewCommandSets.h"

#include "app/ui/UiCommandSet.h"
#include "docview/find/CQD_Find_Instance.h"
#include "docview/tools/ViewToolCommands.h"

void RegisterViewCommandSets() {
    RegisterCommandSet(FindCommandSet());
    RegisterCommandSet(SnapShotCommandSet());
}
