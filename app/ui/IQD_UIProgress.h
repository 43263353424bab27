// A progress window as long operations use it: text, range, value and a
// cancellation request the operation polls. Every operation has a
// do-nothing default. Made and closed only by the UI manager
// (IQD_UIMgr::CreateProgress / CloseProgress). GUI thread only.
#pragma once

#include <QString>

class IQD_UIProgress {
public:
    virtual ~IQD_UIProgress() = default;
    virtual void SetText(const QString& /*text*/) {}
    virtual void SetRange(int /*minimum*/, int /*maximum*/) {}
    virtual void SetValue(int /*value*/) {}
    virtual int GetValue() { return 0; }
    virtual bool IsCanceled() { return false; }
    virtual void SetMinimumDuration(int /*milliseconds*/) {}
    // Processes pending events while the window is showing.
    virtual void ProcessEvents() {}
};
