// The tool "PageObjects": while it is the current tool of the OFD views the
// page-object handlers are enabled, so the objects of a page can be
// pointed at, selected, dragged, resized and deleted. It carries the
// object filter the handlers read (0 all kinds, 1 text, 2 images, 3
// paths). Made by the page-object module, owned by the OFD provider's
// tool-handler manager. GUI thread only.
#pragma once

#include "docview/IQD_ToolHandler.h"

class IQD_App;

inline constexpr const char* kPageObjectToolName = "PageObjects";

class CQD_PageObjectToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_PageObjectToolHandler(IQD_App* app) : m_app(app) {}

    QString GetName() override { return QString::fromLatin1(kPageObjectToolName); }
    // Clears the active document's text selection and annotation selection.
    void Activate() override;
    // Clears the active document's page-object selection and repaints.
    void Deactivate() override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    // The arrow; declined, so the view goes on with its own pointer work.
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;

    int GetObjectFilter() const { return m_filter; }
    // Values outside 0-3 are ignored.
    void SetObjectFilter(int filter);

private:
    IQD_App* m_app;
    int m_filter = 0;
};
