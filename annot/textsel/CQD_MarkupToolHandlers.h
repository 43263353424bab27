// The text markup tools "Highlight", "Underline", "Squiggly" and
// "StrikeOut": they select text as the text selection tool does, and a
// left release over a selection turns it into markup, one annotation per
// page holding one path object per merged line (MarkupSelection, which the
// "Text" menu runs too). Highlight and Underline make all pages one undo
// step and clear the marked pages' selection; Squiggly and StrikeOut make
// one step per page. Every tool loads its style from the "Annot" settings
// when made, activated or reloaded, and again before it marks up.
//
// OFD documents only (the tools are registered with the OFD provider).
// GUI thread only; owned by the provider.
#pragma once

#include "annot/AnnotToolStyle.h"
#include "annot/markup/MarkupGeometry.h"
#include "annot/textsel/CQD_TS_ToolHandler.h"

class IQD_Annot;

class CQD_MarkupToolHandler : public CQD_TS_ToolHandler {
public:
    CQD_MarkupToolHandler(IQD_App* app, const char* toolName, const char* subtype, MarkupKind kind);

    QString GetName() override;
    void Activate() override;
    void ReloadStyle() override { LoadStyle(); }
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;

    // Marks up the selection of the active document that this tool made;
    // the number of annotations made.
    int MarkupSelection();
    // The same over the given page views of the active document (in page
    // order), whichever tool selected in them.
    int MarkupSelection(const std::vector<IQD_PageView*>& views);
    const AnnotToolStyle& Style() const { return m_style; }
    QString GetSubtypeName() const { return QString::fromLatin1(m_subtype); }

    // The annotation of the page's merged lines, with its undo item; null
    // when the page view makes none.
    IQD_Annot* CreatePageMarkup(IQD_PageView* view, const std::vector<XK::CFX_RectF>& lines);

private:
    void LoadStyle();
    bool GroupsPages() const { return m_kind == MarkupKind::kHighlight || m_kind == MarkupKind::kUnderline; }

    const char* m_toolName;
    const char* m_subtype;
    MarkupKind m_kind;
    AnnotToolStyle m_style;
};

class CQD_HighLightToolHandler final : public CQD_MarkupToolHandler {
public:
    explicit CQD_HighLightToolHandler(IQD_App* app)
        : CQD_MarkupToolHandler(app, "Highlight", "Highlight", MarkupKind::kHighlight) {}
};
class CQD_UnderLineToolHandler final : public CQD_MarkupToolHandler {
public:
    explicit CQD_UnderLineToolHandler(IQD_App* app)
        : CQD_MarkupToolHandler(app, "Underline", "Underline", MarkupKind::kUnderline) {}
};
class CQD_SquigglyToolHandler final : public CQD_MarkupToolHandler {
public:
    explicit CQD_SquigglyToolHandler(IQD_App* app)
        : CQD_MarkupToolHandler(app, "Squiggly", "Squiggly", MarkupKind::kSquiggly) {}
};
class CQD_StrikeoutToolHandler final : public CQD_MarkupToolHandler {
public:
    explicit CQD_StrikeoutToolHandler(IQD_App* app)
        : CQD_MarkupToolHandler(app, "StrikeOut", "Strikeout", MarkupKind::kStrikeout) {}
};
