// The exchange tools "ProofRead_NearExchange" and "ProofRead_FarExchange":
// the user drags a rectangle over a page of a document that allows
// annotating and editing; the meander is previewed in the view's ink while
// the rectangle is large enough, and the release makes a mark of the kind
// over it (Boundary 3 mm around the rectangle, one path object in the
// style of the settings group "Annot" under "NearExchange" or
// "FarExchange"), selected and current, in one undo step, the document
// modified. A smaller rectangle makes nothing. The drag's rules are
// ExchangeEngine's. GUI thread only; owned by the OFD provider.
#pragma once

#include <QPoint>
#include <QString>

#include "annot/AnnotToolStyle.h"
#include "annot/proofread/ExchangeEngine.h"
#include "docview/IQD_ToolHandler.h"

class IQD_App;

class CQD_ExchangeToolHandler : public IQD_ToolHandler {
public:
    CQD_ExchangeToolHandler(IQD_App* app, ExchangeKind kind);

    QString GetName() override;
    // Clears the text highlights and the annotation selection of the
    // active document, then loads the style.
    void Activate() override;
    void ReloadStyle() override { Activate(); }
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_engine.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return m_engine.IsDragging(); }

    const AnnotToolStyle& Style() const { return m_style; }
    const ExchangeEngine& Engine() const { return m_engine; }

private:
    void EndDrag();

    IQD_App* m_app;
    ExchangeKind m_kind;
    AnnotToolStyle m_style;
    ExchangeEngine m_engine;
    IQD_PageView* m_view = nullptr;
};

class CQD_NearExchangeToolHandler : public CQD_ExchangeToolHandler {
public:
    explicit CQD_NearExchangeToolHandler(IQD_App* app) : CQD_ExchangeToolHandler(app, ExchangeKind::kNear) {}
};

class CQD_FarExchangeToolHandler : public CQD_ExchangeToolHandler {
public:
    explicit CQD_FarExchangeToolHandler(IQD_App* app) : CQD_ExchangeToolHandler(app, ExchangeKind::kFar) {}
};
