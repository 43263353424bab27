// The find service as the main window sees it: the find module installs it
// with IQD_App::SetFindMgr. GUI thread only.
#pragma once

class IQD_FindMgr {
public:
    virtual ~IQD_FindMgr() = default;
    // Puts the advanced find back to its start for the document window that
    // became active (multi-document and OPG windows); nothing without its
    // dialog.
    virtual void ResetAdvancedFind() = 0;
};
