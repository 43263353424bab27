// A feature module of the reader. Every feature is a module that names
// itself; the application object makes the modules in a fixed order at
// start-up (CQD_App::LoadSubInstances), or some of them on first request,
// keeps them for the life of the process and lets them find each other by
// name (IQD_App::GetInstance).
//
// The notifications have empty defaults. At exit the application calls
// OnAppClosing of every module in creation order, then Release (which
// deletes the module) in reverse order. GUI thread only.
#pragma once

#include <QString>

class IQD_Instance {
public:
    virtual ~IQD_Instance() = default;
    virtual QString GetName() = 0;
    // Every module of the start-up order exists and the UI is bound.
    virtual void OnAppReady() {}
    // Kept free for later notifications; nothing calls them.
    virtual void OnReserved1() {}
    virtual void OnReserved2() {}
    // The application is about to close; every module still exists.
    virtual void OnAppClosing() {}
    // Deletes the module.
    virtual void Release() { delete this; }
};
