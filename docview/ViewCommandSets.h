// The command sets of the document and view framework that exist before
// any module of theirs: "OFD_Find" (the find module is made on first
// request) and "OFD_SnapShot" (the view tools have no module). The main
// window registers them with the shell's sets. GUI thread only.
#pragma once

void RegisterViewCommandSets();
