// Installs the small dialogs of the application as the runners of the
// commands and checks that run them: the namespace check dialog for the
// main window's namespace command, the About dialog (10703), the
// command-line help (10702) and the two trace-source dialogs (10105,
// 10106; the reader's enable rule keeps these two disabled). Each dialog
// lives for the duration of its command. GUI thread only.
#pragma once

class CQD_MainWindow;
class IQD_App;

void InstallDialogRunners(CQD_MainWindow& window, IQD_App* app);
// Removes the command runners again (the main window goes).
void RemoveDialogRunners();
