// The status bar of the active document window as the views see it. Every
// call does nothing (or answers 0) while no window is active. GUI thread
// only; a slot is never reordered.
#pragma once

#include <QString>

class IQD_StatusBarMgr {
public:
    virtual ~IQD_StatusBarMgr() = default;
    // The zoom text ("100.00%").
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetPageCount(int count) = 0;
    // 0-based.
    virtual int GetCurrentPageIndex() = 0;
    virtual void SetCurrentPageIndex(int index) = 0;
    // 0 to 200 (see ZoomSlider.h).
    virtual void SetZoomSliderValue(int value) = 0;
    // The pointer's position in page units.
    virtual void SetCoordinates(float x, float y) = 0;
    // A page of the window that could not be drawn whole ("page 3 could not
    // be drawn whole"); empty when none on screen.
    virtual void SetPageProblem(const QString& /*text*/) {}
};
