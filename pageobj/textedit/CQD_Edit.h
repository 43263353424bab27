// The in-place edit of a text object of a page (the add-text tool's new,
// empty object, or an existing one opened by a double click): a
// CQD_RichEdit over the object's box, loaded from its text codes and style,
// and written back as new text objects (WriteTextObjects).
//
// Edit space (millimetres, y upwards, origin at the bottom left of the edit
// rectangle) maps onto the page through GetWindowMatrix:
// - an empty object: its Boundary turned for the page's Rotate (q = 0..3,
//   a negative Rotate taken modulo 4 as well, so -90 is 3), the edit's
//   text laid out upright in the page's reading direction;
// - an object with text: its Boundary, the object's CTM acting in the
//   Boundary's own space, so the text shows where the page shows it.
//
// Writing back: one text object per run of equal format (SameRun) on a
// laid-out line, appended to the target layer; TextCode X 0, Y the run's
// largest ascent, one DeltaX per character but the last; the edit's text
// colour, font size and the OFD font name the user chose (a font resource
// of that name without a program of its own, added when missing). An
// edited object whose font resource carries its font program is shown in
// that face, and a run in it keeps the object's Font ID when the face has
// every character of the run. On a turned page the runs of an empty
// object are laid out along the page's reading direction.
//
// GUI thread only. The page view and the text object are borrowed and
// must outlive the edit.
#pragma once

#include <vector>

#include <QByteArray>
#include <QColor>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include "docview/richedit/CQD_RichEdit.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;
class IQD_PageView;

namespace XK {
class CLayer;
class CTextObject;
}  // namespace XK

// What the edited object says of its text's look.
struct EditTextStyle {
    bool bold = false;
    bool italic = false;
    float hScale = 1.0f;
    bool hasFillColor = false;
    QColor fillColor = QColor(0, 0, 0);
    bool hasStrokeColor = false;
    QColor strokeColor = QColor(255, 255, 255);
    float strokeWidth = 0.0f;
    float fontSize = 5.0f;  // millimetres
    QString fontName = QStringLiteral("宋体");
};

class CQD_Edit : public CQD_RichEdit {
public:
    // rich: the user's edit (characters keep formats of their own); plain:
    // a hidden edit that lays out text only.
    CQD_Edit(IQD_App* app, IQD_PageView* view, XK::CTextObject* object, bool rich);
    ~CQD_Edit() override;

    IQD_PageView* GetPageView() const { return m_view; }
    XK::CTextObject* GetTextObject() const { return m_object; }
    const EditTextStyle& GetStyle() const { return m_style; }
    // Every text code of the object was empty when the edit opened.
    bool WasEmpty() const { return m_empty; }
    // The Font ID of the object's embedded font program that the edit
    // draws with; 0 when it has none (or Qt cannot load it).
    uint32_t GetEmbeddedFontId() const { return m_embeddedFontId; }
    // The page's Rotate as a quarter turn 0..3 (a negative one too).
    int GetQuarter() const;

    // The edit rectangle on the page (the Boundary, turned for an empty
    // object on a turned page).
    XK::CFX_RectF GetEditRect() const;
    QTransform GetWindowMatrix() const override;
    // The page view's display matrix.
    QTransform GetDisplayMatrix() const override;

    // The ribbon's changes come through CQD_RichEdit's SetTextColorQ,
    // SetFontName and SetFontSizeQ; every written run takes the edit's
    // colour (GetCurrentTextColor).

    // Page Up and Page Down move the caret one line.
    bool OnQtKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // The text as new text objects at the end of layer, in creation order,
    // appended to written; nothing for an empty edit. The edit is left as
    // it is.
    void WriteTextObjects(XK::CLayer* layer, std::vector<XK::CTextObject*>& written);

    // ---- the rules, for the tests ----
    // (Rotate / 90) modulo 4, from 0 to 3.
    static int QuarterOfRotate(int rotate);
    // The edit rectangle of an empty object's Boundary on a page of
    // width x height millimetres turned by quarter q.
    static XK::CFX_RectF TurnedEditRect(const XK::CFX_RectF& boundary, int quarter, float width, float height);

private:
    struct Run;
    struct PlacedRun;
    void LoadStyle();
    // The Font ID a run is written with.
    uint32_t RunFontId(const Run& run) const;
    void LoadText();
    XK::CTextObject* MakeRunObject(XK::CLayer* layer, const Run& run);
    void LayOutTurnedLines(std::vector<std::vector<PlacedRun>>& lines, int quarter);

    IQD_App* m_app;
    IQD_PageView* m_view;
    XK::CTextObject* m_object;
    EditTextStyle m_style;
    bool m_empty = true;
    uint32_t m_embeddedFontId = 0;
    QByteArray m_embeddedProgram;  // until the font map has it
    // The program's own face, for the characters it has.
    QRawFont m_embeddedFace;
};
