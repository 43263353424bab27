// The text markup annotations "Highlight", "Underline", "Squiggly" and
// "Strikeout": OFD annotations of Type "Highlight" whose appearance holds
// one path object per marked line, and their handlers. The markup is drawn
// with the page; a handler hit-tests the marked lines and draws the
// feedback of a selected markup (a fill over each line; the current one
// also a dashed frame). Markup is deleted but never moved or resized, and
// takes pointer events only under "Hand" or its own tool.
//
// The handlers are owned by the annotation handler manager, the objects by
// their page views (released through the handler). OFD pages only; GUI
// thread only.
#pragma once

#include <vector>

#include <QColor>
#include <QString>

#include "annot/CQD_BaseAnnot.h"
#include "docview/IQD_AnnotHandler.h"

class IQD_App;

namespace XK {
class CAnnot;
}

// One markup kind: its subtype, handler name, the tool that may hand it
// pointer events and the fill of its selection feedback.
struct MarkupKindInfo {
    const char* subtype;
    const char* handlerName;
    const char* toolName;
    QColor selectionFill;
};
const MarkupKindInfo& HighlightKind();
const MarkupKindInfo& UnderlineKind();
const MarkupKindInfo& SquigglyKind();
const MarkupKindInfo& StrikeoutKind();

class CQD_MarkupAnnot : public CQD_BaseAnnot {
public:
    CQD_MarkupAnnot(XK::CAnnot* annot, IQD_PageView* view, const MarkupKindInfo& kind);

    std::wstring GetSubtype() override;
    // The boxes of the appearance's path objects, in the page.
    std::vector<XK::CFX_RectF> GetMarkupRects();
    // The union of the path objects' drawn bounds in the page; the Boundary
    // when there is none.
    XK::CFX_RectF GetMarkupBounds();

private:
    const MarkupKindInfo& m_kind;
};

class CQD_HighLight final : public CQD_MarkupAnnot {
public:
    CQD_HighLight(XK::CAnnot* annot, IQD_PageView* view) : CQD_MarkupAnnot(annot, view, HighlightKind()) {}
};
class CQD_UnderLine final : public CQD_MarkupAnnot {
public:
    CQD_UnderLine(XK::CAnnot* annot, IQD_PageView* view) : CQD_MarkupAnnot(annot, view, UnderlineKind()) {}
};
class CQD_Squiggly final : public CQD_MarkupAnnot {
public:
    CQD_Squiggly(XK::CAnnot* annot, IQD_PageView* view) : CQD_MarkupAnnot(annot, view, SquigglyKind()) {}
};
class CQD_Strikeout final : public CQD_MarkupAnnot {
public:
    CQD_Strikeout(XK::CAnnot* annot, IQD_PageView* view) : CQD_MarkupAnnot(annot, view, StrikeoutKind()) {}
};

// A new markup record on page pageIndex of the active OFD document: Type
// typeCode, the subtype, Creator the user name, LastModDate now, not read
// only. Null when the page's annotation list cannot be made.
XK::CAnnot* CreateMarkupAnnot(IQD_App* app, int pageIndex, const QString& subtype, int typeCode);

class CQD_MarkupAnnotHandler : public IQD_AnnotHandler {
public:
    CQD_MarkupAnnotHandler(IQD_App* app, const MarkupKindInfo& kind) : m_app(app), m_kind(kind) {}

    QString GetSubtype() override { return QString::fromLatin1(m_kind.subtype); }
    QString GetHandlerName() override { return QString::fromLatin1(m_kind.handlerName); }
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView* view) override;
    void ReleaseAnnot(IQD_Annot* annot) override { delete annot; }
    void GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) override;
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override;
    void Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice* device) override;
    bool IsEnabled(int kind) override;
    int GetDragMode() override { return 1; }
    bool OnLButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnMouseHover(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonDown(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }
    bool OnRButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) override { return true; }

protected:
    IQD_App* m_app;
    const MarkupKindInfo& m_kind;
};

template <typename Annot>
class CQD_MarkupHandlerOf : public CQD_MarkupAnnotHandler {
public:
    using CQD_MarkupAnnotHandler::CQD_MarkupAnnotHandler;
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new Annot(annot, view) : nullptr;
    }
};

class CQD_HighLightAnnotHandler final : public CQD_MarkupHandlerOf<CQD_HighLight> {
public:
    explicit CQD_HighLightAnnotHandler(IQD_App* app) : CQD_MarkupHandlerOf(app, HighlightKind()) {}
};
class CQD_UnderlineAnnotHandler final : public CQD_MarkupHandlerOf<CQD_UnderLine> {
public:
    explicit CQD_UnderlineAnnotHandler(IQD_App* app) : CQD_MarkupHandlerOf(app, UnderlineKind()) {}
};
class CQD_SquigglyAnnotHandler final : public CQD_MarkupHandlerOf<CQD_Squiggly> {
public:
    explicit CQD_SquigglyAnnotHandler(IQD_App* app) : CQD_MarkupHandlerOf(app, SquigglyKind()) {}
};
class CQD_StrikeoutAnnotHandler final : public CQD_MarkupHandlerOf<CQD_Strikeout> {
public:
    explicit CQD_StrikeoutAnnotHandler(IQD_App* app) : CQD_MarkupHandlerOf(app, StrikeoutKind()) {}
};
