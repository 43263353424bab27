// The find manager the find module installs in the application
// (IQD_App::SetFindMgr): the main window resets the advanced find through
// it when a multi-document or OPG window becomes active. GUI thread only.
#pragma once

#include "app/IQD_FindMgr.h"

class IQD_App;

class CQD_FindMgr : public IQD_FindMgr {
public:
    explicit CQD_FindMgr(IQD_App* app) : m_app(app) {}
    void ResetAdvancedFind() override;

private:
    IQD_App* m_app;
};
