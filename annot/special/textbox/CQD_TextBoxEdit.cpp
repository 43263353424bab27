/*
 * Loads an annotation's text into the rich-text editor and turns the edited text back into
 * positioned text objects. The constructor scans the appearance, takes the look from the first
 * text object, fixes the edit area, starts the base editor with that look and then fills in the
 * text. GetEditRect and GetRotationQuarter are the common basis of the layout area, the window
 * matrix and the written objects, so a change to either affects display and saved result alike.
 * WriteBack removes the old text objects, WriteTextObjects splits the laid-out characters into
 * runs, and WriteRun places each run and turns it when the quarter is not 0.
 */
#include "annot/special/textbox/CQD_TextBoxEdit.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/richedit/CQD_FontMap.h"
#include "docview/richedit/CQD_SystemHandler.h"
#include "docview/richedit/TextObjectChars.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "ofd/render/CRipPubFun.h"

namespace {

XK::CTextObject* AsText(XK::CGraphicObject* object) {
    return object && object->GetObjectKind() == XK::kObjectText ? static_cast<XK::CTextObject*>(object) : nullptr;
}

XK::CPage* SdkPageOf(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    return page ? page->GetSdkPage() : nullptr;
}

XK::CResources* ResourcesOf(IQD_PageView* view) {
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    return model ? model->GetResources() : nullptr;
}

void SetPlainRgb(XK::CColor* color, XK::CResources* resources, const QColor& rgb) {
    if (!color) return;
    color->SetColorSpace(GetRgbColorSpaceId(resources));
    color->SetRGB(rgb.red(), rgb.green(), rgb.blue());
    color->SetAlpha(255);
}

QTransform ToQt(const XK::OfdMatrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.e, m.f); }

XK::OfdMatrix FromQt(const QTransform& t) {
    return {static_cast<float>(t.m11()), static_cast<float>(t.m12()), static_cast<float>(t.m21()),
            static_cast<float>(t.m22()), static_cast<float>(t.dx()),  static_cast<float>(t.dy())};
}

}  // namespace

CQD_TextBoxEdit::CQD_TextBoxEdit(IQD_App* app, IQD_PageView* view, IQD_Annot* annot)
    : CQD_RichEdit(app), m_app(app), m_view(view), m_annot(annot) {
    if (m_view) GetSystemHandler()->SetWidget(m_view->GetDisplayView());
    m_callout = m_annot && m_annot->GetSubtype() == L"CallOut";
    XK::CPageBlockObject* appearance = m_annot ? m_annot->GetAppearance() : nullptr;
    const int count = appearance ? appearance->GetObjectCount() : 0;
    for (int i = 0; i < count; ++i) {
        XK::CTextObject* text = AsText(appearance->GetObject(i));
        if (!text) continue;
        if (!m_firstText) m_firstText = text;
        if (m_emptyText && TextObjectHasText(text)) m_emptyText = false;
    }
    // GetEditRect below finds the turn through m_emptyText and m_ctm, so both must be settled
    // before its first call; otherwise the width and height of turned text would not be exchanged.
    if (m_firstText) m_ctm = m_firstText->GetCTM();
    LoadTextState();

    const XK::CFX_RectF edit = GetEditRect();
    SetArea(edit.width, edit.height);
    RichCharFormat format;
    format.fontName = m_state.fontName;
    format.size = m_state.fontSize;
    format.color = m_state.hasFillColor ? ColorFromRgb(m_state.fillColor) : QColor(0, 0, 0);
    format.bold = m_state.bold;
    format.italic = m_state.italic;
    // The text state holds the horizontal scale as a factor and the editor as a percentage: 0.8
    // becomes 80 here, and WriteRun divides by 100 again.
    format.hScale = m_state.hScale * 100.0f;
    StartWithFormat(format, m_state.hasStrokeColor ? ColorFromRgb(m_state.strokeColor) : QColor());
    if (!m_emptyText) {
        // One layout pass for the whole text, not one per paragraph.
        QTextCursor batch(GetDocument());
        batch.beginEditBlock();
        LoadText();
        batch.endEditBlock();
    }
    SetCaret(GetLength() - 1);
}

CQD_TextBoxEdit::~CQD_TextBoxEdit() = default;

// ---- state and text ----------------------------------------------------------------------

void CQD_TextBoxEdit::LoadTextState() {
    XK::CTextObject* text = m_firstText;
    if (!text) return;
    m_state.italic = text->IsItalic();
    if (XK::CColor* fill = text->GetFillColor(true); fill && fill->GetAlpha() != 0) {
        m_state.hasFillColor = true;
        m_state.fillColor = fill->GetRGB(true) & 0xFFFFFF;
    }
    if (XK::CColor* stroke = text->IsStroke() ? text->GetStrokeColor(true) : nullptr; stroke && stroke->GetAlpha() != 0) {
        m_state.hasStrokeColor = true;
        m_state.strokeColor = stroke->GetRGB(false) & 0xFFFFFF;
    }
    if (text->GetSize() > 0) m_state.fontSize = text->GetSize();
    const XK::OfdMatrix& m = m_ctm;
    // A matrix that only scales is folded into the font size, because WriteRun carries over the
    // quarter turn of m_ctm but not its scale. Size 5 under (2, 0, 0, 2) loads as 10; under a turn
    // such as (0, -1, 1, 0) it stays 5. The factor 1000 tolerates small rounding remainders in b
    // and c.
    const bool pureScale = std::fabs(m.a) > 1000 * std::fabs(m.b) && std::fabs(m.d) > 1000 * std::fabs(m.c);
    // A mirrored scale has a negative a; the size is its magnitude.
    if (pureScale && std::fabs(m.a) != 1 && std::fabs(m.d) != 1) m_state.fontSize *= std::fabs(m.a);
    if (text->GetHScale() > 0) m_state.hScale = text->GetHScale();
    XK::CPage* page = SdkPageOf(m_view);
    XK::CResourceObject* resource = page ? XK::CRipPubFun::GetResourceByIDText(page, text->GetFont()) : nullptr;
    std::shared_ptr<XK::CResourceObject> shared;
    if (!resource) {
        if (XK::CResources* resources = ResourcesOf(m_view)) {
            // The shared pointer is declared outside this block so that the resource stays alive
            // while the raw pointer is used below.
            shared = resources->GetResourceByID(text->GetFontID());
            resource = shared.get();
        }
    }
    if (resource && resource->GetType() == XK::kResourceFont) {
        const auto* font = static_cast<const XK::CFont*>(resource);
        if (!font->GetFontName().empty()) m_state.fontName = QString::fromStdWString(font->GetFontName());
        m_state.bold = font->IsBold();
    }
    // A run written bold keeps its weight on the object.
    if (text->GetWeight() >= 700) m_state.bold = true;
}

void CQD_TextBoxEdit::LoadText() {
    XK::CPageBlockObject* appearance = m_annot ? m_annot->GetAppearance() : nullptr;
    if (!appearance) return;
    XK::CPage* page = SdkPageOf(m_view);
    const RichCharFormat format = GetCurrentFormat();
    bool first = true;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        XK::CTextObject* text = AsText(appearance->GetObject(i));
        if (!text) continue;
        // The break goes in before the object's text is looked at, so an object without text still
        // makes a paragraph: "A", nothing, "B" load as three paragraphs with an empty one between.
        // All of them get the one format read before the loop.
        if (!first) InsertReturn();
        first = false;
        const QString chars = TextObjectChars(page, text);
        if (!chars.isEmpty()) CQD_RichEdit::InsertText(chars, format);
    }
}

// ---- geometry --------------------------------------------------------------------------------

XK::CFX_RectF CQD_TextBoxEdit::GetEditRect() const {
    // The box is computed on first use and kept unturned; the exchange below works on a copy, so
    // repeated calls do not swap twice. WriteBack reads m_editBox directly and relies on the
    // constructor's call having filled it.
    if (!(m_editBox.width > 0 && m_editBox.height > 0) && m_annot) {
        XK::CFX_RectF box = m_annot->GetBoundary();
        if (m_callout) GetCalloutTextRect(m_annot, box);
        else box = CQD_BaseAnnot::GetAppearancePathBounds(m_annot);
        m_editBox = box;
    }
    XK::CFX_RectF out = m_editBox;
    const int quarter = GetRotationQuarter();
    if (quarter == 1 || quarter == 3) std::swap(out.width, out.height);
    return out;
}

int CQD_TextBoxEdit::RotationQuarterOfCtm(const XK::OfdMatrix& m) {
    if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) return 0;
    // Signs and ratios decide, not the size of the entries, so scaled turns are recognised too:
    // (0, -2, 2, 0) gives 1. A 45 degree turn has four entries of equal magnitude, passes none of
    // the tests and gives 0.
    const float a = std::fabs(m.a), b = std::fabs(m.b), c = std::fabs(m.c), d = std::fabs(m.d);
    if (m.b < 0 && m.c > 0 && b > 1000 * a && c > 1000 * d) return 1;
    if (m.a < 0 && m.d < 0 && a > 1000 * b && d > 1000 * c) return 2;
    if (m.b > 0 && m.c < 0 && b > 1000 * a && c > 1000 * d) return 3;
    return 0;
}

int CQD_TextBoxEdit::GetRotationQuarter() const {
    if (m_emptyText) {
        XK::CPage* page = SdkPageOf(m_view);
        const int rotate = page ? page->GetRotate() : 0;
        // The double modulo brings negative and large angles into 0..3: -90 gives -1 and then 3,
        // 450 gives 5 and then 1.
        return ((rotate / 90) % 4 + 4) % 4;
    }
    return RotationQuarterOfCtm(m_ctm);
}

QTransform CQD_TextBoxEdit::WindowMatrixFor(const XK::CFX_RectF& r, int quarter) {
    const double x = r.left, y = r.top, w = r.width, h = r.height;
    // Example for quarter 1: an unturned box at (10, 20), 15 wide and 40 high, arrives with w = 40
    // and h = 15. The edit origin lands at (25, 60), the bottom right corner of the box on the
    // page; a growing u moves up the page and a growing v moves left.
    switch (((quarter % 4) + 4) % 4) {
    case 1: return QTransform(0, -1, -1, 0, x + h, y + w);
    case 2: return QTransform(-1, 0, 0, 1, x + w, y);
    case 3: return QTransform(0, 1, 1, 0, x, y);
    default: return QTransform(1, 0, 0, -1, x, y + h);
    }
}

QTransform CQD_TextBoxEdit::GetWindowMatrix() const { return WindowMatrixFor(GetEditRect(), GetRotationQuarter()); }

QTransform CQD_TextBoxEdit::GetDisplayMatrix() const {
    if (!m_view) return {};
    const XK::CFX_Matrix m = m_view->GetDisplayMatrix();
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

XK::OfdBox CQD_TextBoxEdit::TurnedBox(const XK::OfdBox& o, float bw, float bh, int quarter) {
    // The box is relative to the annotation's Boundary. In a Boundary of 50 × 20, (2, 3, 10, 4)
    // becomes (3, 8, 4, 10) for quarter 1, (38, 13, 10, 4) for quarter 2 and (43, 2, 4, 10) for
    // quarter 3.
    switch (((quarter % 4) + 4) % 4) {
    case 1: return {o.y, bh - o.x - o.width, o.height, o.width};
    case 2: return {bw - o.width - o.x, bh - o.y - o.height, o.width, o.height};
    case 3: return {bw - o.height - o.y, o.x, o.height, o.width};
    default: return o;
    }
}

void CQD_TextBoxEdit::TurnTextObject(XK::CTextObject* object, int quarter) {
    if (!object || !m_annot) return;
    const XK::OfdBox box = object->GetBoundary();
    const XK::CFX_RectF bounds = m_annot->GetBoundary();
    const XK::OfdBox turned = TurnedBox(box, bounds.width, bounds.height, quarter);
    // The object's own box, centred on the turned box, is turned about its
    // centre and moved to the turned box's corner.
    const double cx = box.width / 2.0, cy = box.height / 2.0;
    const double dx = (turned.width - box.width) / 2.0, dy = (turned.height - box.height) / 2.0;
    // A turn by -q × 90 degrees, exactly.
    static const double kCosine[4] = {1, 0, -1, 0};
    static const double kSine[4] = {0, -1, 0, 1};
    const int q = ((quarter % 4) + 4) % 4;
    const double cosine = kCosine[q], sine = kSine[q];
    const QTransform rotation(cosine, sine, -sine, cosine, 0, 0);
    // QTransform products apply the left factor first. For a 10 × 4 box with an identity matrix
    // and quarter 1, the centre (5, 2) goes to the origin, is turned there and lands at (2, 5),
    // the centre of the 4 × 10 turned box. The corner (0, 0) ends at (0, 10), so the text runs
    // upwards. RotationQuarterOfCtm reads the turn (0, -1, 1, 0) as 1, so a later edit finds the
    // same quarter.
    const QTransform ctm = ToQt(object->GetCTM()) * QTransform::fromTranslate(-cx, -cy) * rotation *
                           QTransform::fromTranslate(cx + dx, cy + dy);
    object->SetCTM(FromQt(ctm));
    object->SetBoundary(turned);
}

// ---- writing back -------------------------------------------------------------------------------

void CQD_TextBoxEdit::WriteRun(XK::CPageBlockObject* appearance, const std::vector<RichLaidOutChar>& run,
                               float ascent, float descent, std::vector<XK::CTextObject*>* written) {
    if (run.empty() || !appearance || !m_annot) return;
    const float unit = kUnitsPerMm;
    const XK::CFX_RectF edit = GetEditRect();
    const XK::CFX_RectF bounds = m_annot->GetBoundary();
    const RichLaidOutChar& first = run.front();
    const RichLaidOutChar& last = run.back();
    XK::OfdBox box;
    // Layout positions become millimetres, are moved onto the page by the edit rectangle's origin
    // and are then made relative to the annotation. A run starting 3 mm into an edit area at left
    // 13, in a Boundary at left 10, gets x = 6.
    box.x = first.x / unit + edit.left - bounds.left;
    box.y = (first.baseline - ascent) / unit + edit.top - bounds.top;
    box.width = (last.x + last.advance - first.x) / unit;
    box.height = (ascent + descent) / unit;

    XK::CTextObject* object = AsText(appearance->AddObject(XK::kObjectText, -1));
    if (!object) return;
    XK::CResources* resources = ResourcesOf(m_view);
    // The first character can speak for font name, weight, slant and scale because a run holds
    // characters of one format. Colours and size are asked of the editor instead.
    const RichCharFormat& format = first.format;
    SetPlainRgb(object->CreateFillColor(XK::kColorPlain), resources, GetTextColor());
    object->SetFill(true);
    if (GetTextStrokeColor().isValid()) {
        SetPlainRgb(object->CreateStrokeColor(XK::kColorPlain), resources, GetTextStrokeColor());
        object->SetStroke(true);
    }
    // The OFD name the user chose; the renderer maps it to the installed face.
    object->SetFontID(GetFontResourceId(resources, format.fontName));
    if (format.bold) object->SetWeight(700);
    if (format.italic) object->SetItalic(true);
    std::wstring text;
    for (const RichLaidOutChar& c : run) {
        if (c.character > 0xFFFF && sizeof(wchar_t) == 2) continue;
        text.push_back(static_cast<wchar_t>(c.character));
    }
    if (XK::CTextCodeGroup* group = object->InsertTextCodeGroup(-1)) {
        if (XK::CTextCode* code = group->CreateTextCode()) {
            code->SetText(text);
            code->SetX(0);
            // The baseline sits one ascent below the top of the box, the counterpart of box.y,
            // which lies one ascent above the baseline; the two have to change together.
            code->SetY(ascent / unit);
            for (size_t i = 1; i < run.size(); ++i) code->InsertDeltaX((run[i].x - run[i - 1].x) / unit, -1);
        }
    }
    object->SetHScale(format.hScale / 100.0f);
    object->SetSize(GetFontSize());
    object->SetVisible(true);
    object->SetBoundary(box);
    // The Boundary must already be set here, since TurnTextObject reads the upright box from the
    // object and replaces it with the turned one.
    const int quarter = GetRotationQuarter();
    if (quarter != 0) TurnTextObject(object, quarter);
    if (written) written->push_back(object);
}

void CQD_TextBoxEdit::WriteTextObjects(XK::CPageBlockObject* appearance, std::vector<XK::CTextObject*>* written) {
    if (!appearance) return;
    const std::vector<RichLaidOutChar> chars = GetLaidOutChars();
    float ascent = 0.0f;
    float descent = 0.0f;
    std::vector<RichLaidOutChar> run;
    for (const RichLaidOutChar& c : chars) {
        // A run ends where the line or the format changes: plain "ab", bold "c" on the same line
        // and bold "d" on the next make three runs.
        const bool newRun = run.empty() || run.back().line != c.line || !run.back().format.SameRun(c.format);
        if (newRun && !run.empty()) {
            WriteRun(appearance, run, ascent, descent, written);
            run.clear();
        }
        // The extremes run over the whole text, not per run.
        ascent = std::max(ascent, c.ascent);
        descent = std::max(descent, c.descent);
        run.push_back(c);
    }
    if (!run.empty()) WriteRun(appearance, run, ascent, descent, written);
}

int CQD_TextBoxEdit::WriteBack() {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(m_annot);
    XK::CPageBlockObject* appearance = m_annot ? m_annot->GetAppearance() : nullptr;
    if (!appearance && base) appearance = base->GetOrCreateAppearance();
    if (!appearance) return 0;
    // Goes backwards so that a removal does not shift the indices still to be visited; the frame
    // path and other objects that are not text stay.
    for (int i = appearance->GetObjectCount() - 1; i >= 0; --i)
        if (AsText(appearance->GetObject(i))) appearance->RemoveObject(i);
    // The pointer referred to one of the objects just removed. The turn is still known, because
    // m_ctm is a copy.
    m_firstText = nullptr;
    std::vector<XK::CTextObject*> written;
    WriteTextObjects(appearance, &written);
    if (!written.empty()) return static_cast<int>(written.size());

    // Empty: one text object without text keeps font, size and colour for
    // the next edit.
    XK::CTextObject* placeholder = AsText(appearance->AddObject(XK::kObjectText, -1));
    if (!placeholder) return 0;
    XK::CResources* resources = ResourcesOf(m_view);
    // These are fixed defaults, not the look of the text just deleted; the next edit picks them up
    // through LoadTextState.
    placeholder->SetFontID(GetFontResourceId(resources, QCoreApplication::translate("CQD_TextBoxEdit", "宋体")));
    SetPlainRgb(placeholder->CreateFillColor(XK::kColorPlain), resources, QColor(0, 0, 0));
    placeholder->SetFill(true);
    placeholder->SetSize(5.0f);
    const XK::CFX_RectF bounds = m_annot->GetBoundary();
    if (m_callout) {
        placeholder->SetBoundary(XK::OfdBox{m_editBox.left - bounds.left, m_editBox.top - bounds.top,
                                            m_editBox.width, m_editBox.height});
    } else {
        // A line width of 1 puts the placeholder at (0.5, 0.5), where the text box tool also puts
        // the text object of a new box.
        const float half = m_annot->GetLineWidth() / 2.0f;
        placeholder->SetBoundary(XK::OfdBox{half, half, bounds.width, bounds.height});
    }
    return 0;
}

