// The application's own commands (instance "OFD_App") and the command set
// the shell itself provides, the undo module's ("OFD_UndoRedo"); the
// annotation tools' sets are in app/ui/ToolCommandSets.h. Commands whose dialog or service lives elsewhere (print,
// preferences, about, ...) run through a runner that its owner installs;
// until then the command is invisible.
//
// GUI thread only. Without a main frame or an active document window the
// window commands are disabled and do nothing.
#pragma once

#include <functional>

#include "app/ui/UiCommandSet.h"

class IQD_App;

// Command ids of the application's commands.
enum AppCommandId {
    kCmdUndo = 10020,
    kCmdRedo = 10021,
    kCmdOpen = 10002,
    kCmdSave = 10003,
    kCmdSaveAs = 10004,
    kCmdPrint = 10005,
    kCmdSettings = 10009,
    kCmdTraceSource = 10105,
    kCmdTraceSourceParser = 10106,
    kCmdBackgroundDay = 10231,
    kCmdBackgroundNight = 10232,
    kCmdBackgroundEyeCare = 10233,
    kCmdBackgroundCustom = 10234,
    kCmdHand = 10601,
    kCmdZoomIn = 10602,
    kCmdZoomOut = 10603,
    kCmdActualSize = 10604,
    kCmdFitPage = 10605,
    kCmdFitWidth = 10606,
    kCmdFitHeight = 10607,
    kCmdFirstPage = 10611,
    kCmdPrevPage = 10612,
    kCmdNextPage = 10613,
    kCmdLastPage = 10614,
    kCmdLayoutFirst = 10621,  // 10621..10626: the six page layouts
    kCmdLayoutLast = 10626,
    kCmdRotateClockwise = 10631,
    kCmdRotateCounterClockwise = 10632,
    kCmdCoverup = 10640,
    kCmdCommandLine = 10702,
    kCmdAbout = 10703,
    kCmdBlankDocument = 10803,
};

bool AppOnCommand(IQD_App* app, int id);
bool AppIsCommandEnabled(IQD_App* app, int id);
bool AppIsCommandChecked(IQD_App* app, int id);
bool AppIsCommandVisible(IQD_App* app, int id);

// Installs (or, with an empty function, removes) the runner of a command
// whose work lives with another owner.
void SetCommandRunner(int id, std::function<void(IQD_App*)> runner);

// The page-background menu: 10231 day, 10232 night, 10233 eye care; 10234
// (custom) runs its runner.
void SetPageBackground(IQD_App* app, int id);

UiCommandSet AppCommandSet();
UiCommandSet UndoRedoCommandSet();

// Registers the sets the shell provides ("OFD_App", "OFD_UndoRedo"); the
// tool sets register with their tools.
void RegisterShellCommandSets();
