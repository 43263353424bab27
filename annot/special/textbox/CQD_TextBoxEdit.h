// The in-place editor of a text box's or a callout's text: a CQD_RichEdit
// over the annotation's edit area, loaded from its text objects and written
// back into them.
//
// Loading: the first text object gives the text state (font, size, colours,
// bold, italic, scale); every text object becomes one paragraph, each
// character of its text codes one character (a code below 255 covered by a
// CGTransform becomes the Unicode value of its glyph when the font knows
// it). Writing back: one text object per run of equal format on a laid-out
// line, positioned relative to the annotation's Boundary and turned with
// the text's quarter turn.
//
// The edit area is the callout's text frame or the text box's path bounds
// (cached), width and height exchanged for a quarter turn of 1 or 3. Its
// window matrix maps edit space (millimetres, y upwards) onto the page:
//   q 0: (x + u, y + h - v)      q 1: (x + h - v, y + w - u)
//   q 2: (x + w - u, y + v)      q 3: (x + v, y + u)
// with (x, y) the edit rectangle's origin and w × h its size.
//
// GUI thread only. The page view and the annotation are borrowed and must
// outlive the editor.
#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QString>
#include <QTransform>

#include "docview/richedit/CQD_RichEdit.h"
#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;
class IQD_App;
class IQD_PageView;

namespace XK {
class CPageBlockObject;
class CTextObject;
}  // namespace XK

// What the first text object says of the text's look.
struct TextBoxTextState {
    bool bold = false;
    bool italic = false;
    bool hasFillColor = false;
    bool hasStrokeColor = false;
    float hScale = 1.0f;
    unsigned fillColor = 0;           // 0xRRGGBB
    unsigned strokeColor = 0xFFFFFF;  // 0xRRGGBB
    float fontSize = 5.0f;            // millimetres
    QString fontName = QStringLiteral("宋体");
};

class CQD_TextBoxEdit : public CQD_RichEdit {
public:
    // Loads the state and the text of the annotation; the view's display
    // view becomes the system handler's widget.
    CQD_TextBoxEdit(IQD_App* app, IQD_PageView* view, IQD_Annot* annot);
    ~CQD_TextBoxEdit() override;

    IQD_Annot* GetAnnot() const { return m_annot; }
    IQD_PageView* GetPageView() const { return m_view; }
    const TextBoxTextState& GetTextState() const { return m_state; }
    // No text code of any text object had text when the editor opened.
    bool IsEmptyText() const { return m_emptyText; }
    bool IsCallout() const { return m_callout; }

    // The edit rectangle on the page (width and height exchanged for
    // quarters 1 and 3).
    XK::CFX_RectF GetEditRect() const;
    // 0..3: the page's Rotate for an empty box, else the first text object's
    // CTM (RotationQuarterOfCtm).
    int GetRotationQuarter() const;
    // Edit space to page (the table above).
    QTransform GetWindowMatrix() const override;
    // The page view's display matrix.
    QTransform GetDisplayMatrix() const override;

    // Appends the text as text objects to the appearance (the caller removed
    // the old ones); the objects written are added to written. Nothing for
    // an empty text.
    void WriteTextObjects(XK::CPageBlockObject* appearance, std::vector<XK::CTextObject*>* written);
    // The whole write-back of ending an edit: every text object of the
    // annotation's appearance removed, the text written, and for an empty
    // text the placeholder ("宋体", black, Size 5.0) inside the frame.
    // Answers the number of text objects holding text.
    int WriteBack();

    // The ribbon's changes come through CQD_RichEdit's SetTextColorQ,
    // SetFontName and SetFontSizeQ.

    // ---- the rules, for the tools and the tests ----
    // 0 identity; 1 (b < 0, c > 0), 2 (a < 0, d < 0), 3 (b > 0, c < 0), each
    // only when the other two entries are below a thousandth of them; 0
    // otherwise (mirrored, skewed).
    static int RotationQuarterOfCtm(const XK::OfdMatrix& ctm);
    // The window matrix of an edit rectangle (already exchanged for q 1, 3).
    static QTransform WindowMatrixFor(const XK::CFX_RectF& editRect, int quarter);
    // The box a written text object's Boundary becomes for quarter q inside
    // an annotation Boundary of bw × bh.
    static XK::OfdBox TurnedBox(const XK::OfdBox& box, float bw, float bh, int quarter);

private:
    void LoadTextState();
    void LoadText();
    void WriteRun(XK::CPageBlockObject* appearance, const std::vector<RichLaidOutChar>& run, float ascent,
                  float descent, std::vector<XK::CTextObject*>* written);
    void TurnTextObject(XK::CTextObject* object, int quarter);

    IQD_App* m_app;
    IQD_PageView* m_view;
    IQD_Annot* m_annot;
    XK::CTextObject* m_firstText = nullptr;
    XK::OfdMatrix m_ctm{1, 0, 0, 1, 0, 0};
    TextBoxTextState m_state;
    bool m_emptyText = true;
    bool m_callout = false;
    mutable XK::CFX_RectF m_editBox;  // unturned, cached
};
