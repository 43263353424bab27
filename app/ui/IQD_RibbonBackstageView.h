// The backstage view (the full-window file menu) as the pages and the
// shell see it. GUI thread only.
#pragma once

class QWidget;

class IQD_RibbonBackstageView {
public:
    virtual ~IQD_RibbonBackstageView() = default;
    // Hides the view; nothing when it is closed already.
    virtual void Close() = 0;
    virtual bool IsVisible() = 0;
    virtual QWidget* GetWidget() = 0;
};
