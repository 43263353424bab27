// What the drawing tools share: the application, the style loaded from the
// settings group "Annot" under the tool's subtype, the page view of the
// last accepted press, and forgetting it when its document's view goes.
// The tools stay current across documents, so a press on a document that
// forbids annotating or editing is refused (CanDrawOn). GUI thread only;
// owned by the OFD provider.
#pragma once

#include <QString>

#include "annot/AnnotToolStyle.h"
#include "docview/IQD_ToolHandler.h"

class IQD_App;

class CQD_GraphicToolBase : public IQD_ToolHandler {
public:
    CQD_GraphicToolBase(IQD_App* app, QString subtype);

    QString GetName() override { return m_subtype; }
    void ReloadStyle() override { LoadStyle(); }
    void ForgetDocument(IQD_Base_Document* document) override;
    bool OnRButtonDown(IQD_PageView*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return HasCapture(); }

    const AnnotToolStyle& Style() const { return m_style; }
    IQD_PageView* PressView() const { return m_view; }

protected:
    void LoadStyle();
    // Drops the gesture under way (its page view is going).
    virtual void ResetGesture() {}

    IQD_App* m_app;
    QString m_subtype;
    AnnotToolStyle m_style;
    IQD_PageView* m_view = nullptr;
};
