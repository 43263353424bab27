// The commands of the view tools, instance "OFD_SnapShot" (no module
// object): 10104 the snapshot tool, 10105 the drag view, 10106 the
// magnifier. Executing one makes its tool on first use, files it with the
// provider of the active document's kind (the magnifier of a PDF document
// with the PDF provider, everything else with the OFD provider) and makes
// it current. The reader's description has items for 10104 and 10105 only.
// GUI thread only.
#pragma once

#include "app/ui/UiCommandSet.h"

class IQD_App;

enum ViewToolCommandId {
    kCmdSnapShot = 10104,
    kCmdDragView = 10105,
    kCmdMagnify = 10106,
};

// False without an active document; true for every other call.
bool SnapShotOnCommand(IQD_App* app, int id);
// Whether the OFD provider's current tool is the command's.
bool SnapShotIsCommandChecked(IQD_App* app, int id);
// 10104: an OFD document that grants print screen (0x400) and export
// (0x10); 10105: an OFD document; 10106: an OFD or PDF document.
bool SnapShotIsCommandEnabled(IQD_App* app, int id);
UiCommandSet SnapShotCommandSet();
