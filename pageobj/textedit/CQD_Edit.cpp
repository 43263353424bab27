/*
 * Loads a page's text object into a rich edit, maps the edit onto the page and writes the text
 * back as new text objects. Style and text are read once while the edit is constructed; whether
 * the object held text then (m_empty) decides the geometry from there on. WriteTextObjects cuts
 * the laid-out characters into runs and places each object through the edited object's CTM. For an
 * object that began empty on a turned page, LayOutTurnedLines then replaces those placements, so
 * its offsets and those in GetWindowMatrix must change together.
 */
#include "pageobj/textedit/CQD_Edit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QTextCursor>
#include <QWidget>

#include "app/helpers/DocHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/richedit/CQD_FontMap.h"
#include "docview/richedit/CQD_SystemHandler.h"
#include "docview/richedit/TextObjectChars.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/render/CRipPubFun.h"

namespace {

XK::CPage* SdkPageOf(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    return page ? page->GetSdkPage() : nullptr;
}

XK::CResources* ResourcesOf(IQD_PageView* view) {
    auto* document = view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    return model ? model->GetResources() : nullptr;
}

// Takes the packed value apart as 0xRRGGBB, so 0x336699 gives 51, 102, 153. A null colour comes
// out black.
QColor ColorOf(XK::CColor* color, bool fill) {
    const uint32_t rgb = color ? color->GetRGB(fill) : 0;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The three components are meant as RGB, so the colour is first tied to the RGB colour space found
// for these resources. Alpha is set to fully opaque.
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

// The largest font program an edit loads into Qt.
constexpr XK::FileSize kMaxEmbeddedProgram = 64 * 1024 * 1024;

// A turn by theta = -q x 90 degrees, with pi in single precision.
QTransform Turn(int quarter) {
    // QTransform maps x' = c*x - s*y and y' = s*x + c*y. For quarter 1, s is -1, so (1, 0) goes to
    // about (0, -1): with y downwards on the page, text runs up it. Quarter 3 runs down.
    const float theta = static_cast<float>(-quarter) * 3.1415927f / 2.0f;
    const double c = std::cos(theta), s = std::sin(theta);
    return QTransform(c, s, -s, c, 0, 0);
}

}  // namespace

// One run of equal format on a line, in page millimetres before the CTM.
struct CQD_Edit::Run {
    std::wstring text;
    // A run of characters at x 0, 3 and 7 mm has deltas 3 and 4.
    std::vector<float> deltas;  // x of each character after the first, from the one before
    float left = 0, top = 0, width = 0, height = 0, ascent = 0;
    RichCharFormat format;
};

// A run made into a text object, kept until its line is laid out.
struct CQD_Edit::PlacedRun {
    // Borrowed: the layer that made the object keeps it.
    XK::CTextObject* object = nullptr;
    // The run's top left corner on the page after the edited object's CTM, then its size as
    // upright text, before any turn for the page.
    float r = 0, v = 0, width = 0, height = 0;
};

CQD_Edit::CQD_Edit(IQD_App* app, IQD_PageView* view, XK::CTextObject* object, bool rich)
    : CQD_RichEdit(app, [rich] {
          // The base class is constructed before the members, so the options are built from the
          // parameter in a lambda.
          RichEditOptions options;
          options.richText = rich;
          return options;
      }()),
      m_app(app), m_view(view), m_object(object) {
    if (m_view) GetSystemHandler()->SetWidget(m_view->GetDisplayView());
    // Must be set before GetEditRect, which turns the rectangle for an empty object and leaves it
    // alone otherwise.
    m_empty = !TextObjectHasText(m_object);
    LoadStyle();
    // LoadStyle leaves bytes here only after a complete read. If Qt rejects the face or the font
    // map refuses it, the Font ID goes back to 0 and RunFontId falls back to the font's name. The
    // bytes are dropped either way.
    if (!m_embeddedProgram.isEmpty()) {
        m_embeddedFace = QRawFont(m_embeddedProgram, 12);
        if (!m_embeddedFace.isValid() || !GetFontMap()->AddEmbeddedFont(m_style.fontName, m_embeddedProgram))
            m_embeddedFontId = 0;
        m_embeddedProgram.clear();
    }
    const XK::CFX_RectF edit = GetEditRect();
    SetArea(edit.width, edit.height);
    RichCharFormat format;
    format.fontName = m_style.fontName;
    format.size = m_style.fontSize;
    format.color = m_style.hasFillColor ? m_style.fillColor : QColor(0, 0, 0);
    format.bold = m_style.bold;
    format.italic = m_style.italic;
    // The style holds a factor and the format a percentage: 0.8 becomes 80, and MakeRunObject
    // divides by 100 again.
    format.hScale = m_style.hScale * 100.0f;
    StartWithFormat(format, m_style.hasStrokeColor ? m_style.strokeColor : QColor());
    if (!m_empty) {
        // One edit block makes the loading a single change of the document instead of one per
        // insertion.
        QTextCursor batch(GetDocument());
        batch.beginEditBlock();
        LoadText();
        batch.endEditBlock();
    }
    SetCaret(GetLength() - 1);
}

CQD_Edit::~CQD_Edit() = default;

// ---- style and text ----------------------------------------------------------------------------

void CQD_Edit::LoadStyle() {
    XK::CTextObject* text = m_object;
    if (!text) return;
    m_style.italic = text->IsItalic();
    // A scale or size of 0 or less is ignored, which keeps the defaults of EditTextStyle: factor 1
    // and 5 mm.
    if (text->GetHScale() > 0) m_style.hScale = text->GetHScale();
    // A fill that is switched off or has alpha 0 counts as no fill. The edit then shows black
    // text, so that what is typed can be seen.
    if (XK::CColor* fill = text->IsFill() ? text->GetFillColor(true) : nullptr; fill && fill->GetAlpha() != 0) {
        m_style.hasFillColor = true;
        m_style.fillColor = ColorOf(fill, true);
    }
    if (XK::CColor* stroke = text->IsStroke() ? text->GetStrokeColor(true) : nullptr; stroke && stroke->GetAlpha() != 0) {
        m_style.hasStrokeColor = true;
        m_style.strokeColor = ColorOf(stroke, false);
        m_style.strokeWidth = text->GetLineWidth(true);
    }
    if (text->GetSize() > 0) m_style.fontSize = text->GetSize();
    XK::CPage* page = SdkPageOf(m_view);
    XK::CResourceObject* resource = page ? XK::CRipPubFun::GetResourceByIDText(page, text->GetFont()) : nullptr;
    // Holds a reference to a resource found through the document until the function returns, since
    // the raw pointer beside it owns nothing.
    std::shared_ptr<XK::CResourceObject> shared;
    if (!resource) {
        if (XK::CResources* resources = ResourcesOf(m_view)) {
            shared = resources->GetResourceByID(text->GetFontID());
            resource = shared.get();
        }
    }
    if (resource && resource->GetType() == XK::kResourceFont) {
        const auto* font = static_cast<const XK::CFont*>(resource);
        if (!font->GetFontName().empty()) m_style.fontName = QString::fromStdWString(font->GetFontName());
        m_style.bold = font->IsBold();
        // The name is needed as well as the file, because the constructor registers the program in
        // the font map under that name.
        if (!font->GetFontFile().empty() && !font->GetFontName().empty()) {
            // The document's own program: the edit draws with it.
            XK::CStreamRef program = font->GetFontFileStream();
            const XK::FileSize size = program ? program->GetSize() : 0;
            if (size > 0 && size <= kMaxEmbeddedProgram) {
                m_embeddedProgram.resize(static_cast<qsizetype>(size));
                // A short or failed read clears the buffer, so the constructor never hands a
                // partial program to Qt.
                if (XK::ReadExact(program.Get(), m_embeddedProgram.data(), 0, static_cast<size_t>(size)))
                    m_embeddedFontId = font->GetID();
                else
                    m_embeddedProgram.clear();
            }
        }
    }
    // Weight on the object can add bold to a regular font, but a low weight does not take bold
    // away from a bold one.
    if (text->GetWeight() >= 700) m_style.bold = true;
}

void CQD_Edit::LoadText() {
    const QString chars = TextObjectChars(SdkPageOf(m_view), m_object);
    if (!chars.isEmpty()) CQD_RichEdit::InsertText(chars, GetCurrentFormat());
}

// ---- geometry ----------------------------------------------------------------------------------

int CQD_Edit::QuarterOfRotate(int rotate) { return ((rotate / 90) % 4 + 4) % 4; }

// Without a page the quarter is 0. A Rotate of -90 gives -1, and adding 4 before the second modulo
// makes it 3.
int CQD_Edit::GetQuarter() const {
    XK::CPage* page = SdkPageOf(m_view);
    return QuarterOfRotate(page ? page->GetRotate() : 0);
}

// The corner stays and only the size changes: the edit may reach as far as the page allows. On a
// 210 x 297 page, a box at (20, 30) of 50 x 10 becomes 287 x 50 for quarter 1, 160 x 287 for
// quarter 2 and 10 x 160 for quarter 3.
XK::CFX_RectF CQD_Edit::TurnedEditRect(const XK::CFX_RectF& b, int quarter, float width, float height) {
    switch (quarter) {
    case 1: return {b.left, b.top, height - b.height, b.width};
    case 2: return {b.left, b.top, width - b.width, height - b.height};
    case 3: return {b.left, b.top, b.height, width - b.width};
    default: return b;
    }
}

XK::CFX_RectF CQD_Edit::GetEditRect() const {
    if (!m_object) return {};
    const XK::OfdBox box = m_object->GetBoundary();
    const XK::CFX_RectF boundary{box.x, box.y, box.width, box.height};
    const int quarter = m_empty ? GetQuarter() : 0;
    if (quarter == 0 || !m_view) return boundary;
    // The page's size in millimetres is measured by mapping the view's page rectangle back, with
    // the last pixel inside it as right and bottom.
    const XK::CFX_RectF rect = m_view->GetPageRect();
    const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
    const XK::CFX_RectF page = m_view->DeviceRectToPage(left, top, left + static_cast<int>(rect.width) - 1,
                                                        top + static_cast<int>(rect.height) - 1);
    return TurnedEditRect(boundary, quarter, page.width, page.height);
}

QTransform CQD_Edit::GetWindowMatrix() const {
    const XK::CFX_RectF r = GetEditRect();
    // QTransform products apply from left to right. This first step flips y, because edit space
    // runs upwards and the page downwards.
    QTransform m(1, 0, 0, -1, 0, 0);
    if (!m_empty && m_object) {
        const XK::OfdBox b = m_object->GetBoundary();
        // The shift by the height puts the origin at the Boundary's top left before the CTM acts,
        // and the last two shifts add up to (b.x, b.y). With an identity CTM and a box at (20, 30)
        // of height 10, edit point (0, 10) becomes (0, 0) and lands on (20, 30).
        return m * QTransform::fromTranslate(0, b.height) * ToQt(m_object->GetCTM()) *
               QTransform::fromTranslate(0, -b.height) * QTransform::fromTranslate(b.x, b.y + b.height);
    }
    m = m * QTransform::fromTranslate(r.left, r.top + r.height);
    const int quarter = GetQuarter();
    if (quarter == 0) return m;
    const double x = r.left, y = r.top, fs = GetFontSize();
    // The turn is about the page's origin. In each case below the first shift brings the edit's
    // top left corner back to (0, 0) and the second puts it at its place. For quarter 1 at (20,
    // 30) with size 5 that is (17.5, 30), the same spot LayOutTurnedLines starts from.
    m = m * Turn(quarter);
    switch (quarter) {
    case 1: return m * QTransform::fromTranslate(-y, x) * QTransform::fromTranslate(x - fs / 2, y);
    case 2: return m * QTransform::fromTranslate(x, y) * QTransform::fromTranslate(x, y + fs);
    default: return m * QTransform::fromTranslate(y, -x) * QTransform::fromTranslate(x + fs / 2, y + fs / 2);
    }
}

QTransform CQD_Edit::GetDisplayMatrix() const {
    if (!m_view) return {};
    const XK::CFX_Matrix m = m_view->GetDisplayMatrix();
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

bool CQD_Edit::OnQtKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Shift is the one modifier passed on, so Ctrl+Page Down acts as a plain Down.
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        return CQD_RichEdit::OnQtKeyDown(key == Qt::Key_PageUp ? Qt::Key_Up : Qt::Key_Down,
                                         modifiers & Qt::ShiftModifier);
    return CQD_RichEdit::OnQtKeyDown(key, modifiers);
}

// ---- writing back ------------------------------------------------------------------------------

XK::CTextObject* CQD_Edit::MakeRunObject(XK::CLayer* layer, const Run& run) {
    XK::CGraphicObject* added = layer ? layer->AddObject(XK::kObjectText, -1) : nullptr;
    // Null tells the caller that the run was not made; write then skips it and leaves its record
    // of the previous run alone.
    if (!added || added->GetObjectKind() != XK::kObjectText) return nullptr;
    auto* object = static_cast<XK::CTextObject*>(added);
    XK::CResources* resources = ResourcesOf(m_view);
    // Colour and font size come from the edit as a whole, not from the run's format, so all runs
    // are written alike in these.
    SetPlainRgb(object->CreateFillColor(XK::kColorPlain), resources, GetCurrentTextColor());
    object->SetFill(true);
    if (m_style.hasStrokeColor) {
        SetPlainRgb(object->CreateStrokeColor(XK::kColorPlain), resources, GetTextStrokeColor());
        object->SetStroke(true);
        object->SetLineWidth(m_style.strokeWidth);
    }
    object->SetFontID(RunFontId(run));
    if (run.format.bold) object->SetWeight(700);
    if (run.format.italic) object->SetItalic(true);
    if (XK::CTextCodeGroup* group = object->InsertTextCodeGroup(-1)) {
        if (XK::CTextCode* code = group->CreateTextCode()) {
            code->SetText(run.text);
            code->SetX(0);
            // The box's top lies the run's largest ascent above the baseline, so this Y puts the
            // text back on the baseline it had in the edit.
            code->SetY(run.ascent);
            for (float delta : run.deltas) code->InsertDeltaX(delta, -1);
        }
    }
    object->SetHScale(run.format.hScale / 100.0f);
    object->SetSize(GetFontSize());
    object->SetVisible(true);
    return object;
}

uint32_t CQD_Edit::RunFontId(const Run& run) const {
    if (m_embeddedFontId != 0 &&
        CQD_FontMap::CompareForm(run.format.fontName) == CQD_FontMap::CompareForm(m_style.fontName)) {
        // The object's own program, when its face has every character.
        const CQD_FontMapEntry* entry = GetFontMap()->FindFont(m_style.fontName);
        // The font map must still resolve the name to the embedded entry; otherwise the edit was
        // not drawing with that program.
        bool draws = entry && entry->embedded;
        for (size_t i = 0; draws && i < run.text.size(); ++i) {
            const auto c = static_cast<char32_t>(run.text[i]);
            // A missing space does not count, as it draws nothing. One other missing character
            // sends the whole run to the named font.
            if (c != U' ' && !m_embeddedFace.supportsCharacter(static_cast<uint>(c))) draws = false;
        }
        if (draws) return m_embeddedFontId;
    }
    // The OFD name the user chose; the renderer maps it to an installed face.
    return GetFontResourceId(ResourcesOf(m_view), run.format.fontName);
}

void CQD_Edit::WriteTextObjects(XK::CLayer* layer, std::vector<XK::CTextObject*>& written) {
    if (!layer || !m_object) return;
    const std::vector<RichLaidOutChar> chars = GetLaidOutChars();
    if (chars.empty()) return;
    const XK::CFX_RectF edit = GetEditRect();
    const float ex = edit.left, ey = edit.top;
    const QTransform ctm = ToQt(m_object->GetCTM());
    // The step down, in millimetres, beyond which a run starts a new line in the turned layout.
    const float threshold = GetFontSize() * 0.9f;
    const float unit = kUnitsPerMm;

    std::vector<std::vector<PlacedRun>> lines;
    bool havePrevious = false;
    float previousTop = 0;
    // Turns one run into a text object: measures it, moves its corner through the CTM and records
    // it in written. Layout units become millimetres on the way.
    auto write = [&](const std::vector<const RichLaidOutChar*>& run) {
        if (run.empty()) return;
        Run r;
        r.format = run.front()->format;
        float ascent = 0, descent = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            const RichLaidOutChar& c = *run[i];
            if (c.character <= 0x10FFFF) r.text.push_back(static_cast<wchar_t>(c.character));
            if (i > 0) r.deltas.push_back((c.x - run[i - 1]->x) / unit);
            // The largest ascent and descent are used so that the box covers every character of
            // the run.
            ascent = std::max(ascent, c.ascent);
            descent = std::max(descent, c.descent);
        }
        const RichLaidOutChar& first = *run.front();
        const RichLaidOutChar& last = *run.back();
        r.ascent = ascent / unit;
        r.left = ex + first.x / unit;
        r.top = ey + (first.baseline - ascent) / unit;
        r.width = (last.x + last.advance - first.x) / unit;
        r.height = (ascent + descent) / unit;
        XK::CTextObject* object = MakeRunObject(layer, r);
        if (!object) return;
        // The run's corner turned with the edited object about the edit's
        // origin.
        const QPointF turned = ctm.map(QPointF(r.left - ex, r.top - ey)) + QPointF(ex, ey);
        const float rx = static_cast<float>(turned.x()), vy = static_cast<float>(turned.y());
        if (!m_empty) {
            object->SetBoundary(XK::OfdBox{rx, vy, r.width, r.height});
            const QTransform pivot = QTransform::fromTranslate(rx - ex, vy - ey);
            // The Boundary already carries the moved corner, so the CTM must give the rest without
            // moving it twice. The shifts take a point to its offset from the edit's origin, apply
            // the CTM there and go back. With a CTM that doubles, an edit at (20, 30) and a run 5
            // mm to its right, the corner is (30, 30) and the new CTM is a plain doubling with no
            // translation.
            object->SetCTM(FromQt(QTransform::fromTranslate(r.left - rx, r.top - vy) * pivot * ctm * pivot.inverted()));
        } else {
            // Lines are told apart by their tops, since smaller characters on the same line may
            // start slightly lower. At font size 5 the threshold is 4.5, so a step of 6 opens a
            // line and a step of 1 does not. The first run always opens one, which lines.back()
            // relies on.
            if (lines.empty() || (havePrevious && r.top - previousTop > threshold)) lines.emplace_back();
            PlacedRun placed;
            placed.object = object;
            placed.r = rx;
            placed.v = vy;
            placed.width = r.width;
            placed.height = r.height;
            lines.back().push_back(placed);
            // Kept for the layout of the lines below.
            object->SetBoundary(XK::OfdBox{rx, vy, r.width, r.height});
            const QTransform pivot = QTransform::fromTranslate(rx - ex, vy - ey);
            object->SetCTM(FromQt(QTransform::fromTranslate(r.left - rx, r.top - vy) * pivot * ctm * pivot.inverted()));
        }
        havePrevious = true;
        previousTop = r.top;
        written.push_back(object);
    };

    std::vector<const RichLaidOutChar*> run;
    // The run holds pointers into chars, which must not change while the loop goes on. A new line
    // or a different format closes the run.
    for (const RichLaidOutChar& c : chars) {
        if (!run.empty() && (run.back()->line != c.line || !run.back()->format.SameRun(c.format))) {
            write(run);
            run.clear();
        }
        run.push_back(&c);
    }
    // The last run has no following character to close it.
    write(run);
    const int quarter = GetQuarter();
    // On an upright page the boxes and CTMs set by write stand.
    if (m_empty && quarter != 0) LayOutTurnedLines(lines, quarter);
}

void CQD_Edit::LayOutTurnedLines(std::vector<std::vector<PlacedRun>>& lines, int quarter) {
    const float h = GetFontSize();
    float lineOffset = 0;  // grows by each line's first run's height
    float anchor = 0;      // set by the first line (quarters 1 and 3)
    const QTransform turn = Turn(quarter);
    for (size_t line = 0; line < lines.size(); ++line) {
        // The length of text already placed on this line.
        float a = 0;
        for (const PlacedRun& run : lines[line]) {
            const float w = run.width, ht = run.height;
            float lx = 0, ly = 0, lw = w, lh = ht;
            switch (quarter) {
            case 1:
                // Taking away a cancels the run's own advance in r, leaving runs stacked up the
                // page. With h 5, a 12 wide run at (20, 30) gets x 17.5 and y 18 to 30; the next,
                // 8 wide at (32, 30), gets x 17.5 and y 10 to 18. Later lines move right by
                // lineOffset and start from the same bottom edge.
                lx = run.r - h / 2 - a + lineOffset;
                ly = line == 0 ? run.v - w - a : anchor - w - a;
                lw = ht;
                lh = w;
                break;
            case 2:
                // The reading direction is reversed, so the advance is taken off twice: once to
                // cancel it in r and once to go left. Lines do the same upwards: a second line at
                // v 35 with lineOffset 5 lands at 25, above a first one at 30.
                lx = run.r - w - 2 * a;
                ly = line == 0 ? run.v : run.v - 2 * lineOffset;
                break;
            default:
                // The mirror of quarter 1: runs follow each other down the page from the anchor,
                // and later lines move left.
                lx = run.r - h / 2 - a - lineOffset;
                ly = line == 0 ? run.v + h / 2 + a : anchor + a;
                lw = ht;
                lh = w;
                break;
            }
            // The upright box of the run (W x H) with the centre of the laid
            // out one.
            const float bw = w, bh = ht;
            const float bx = quarter == 2 ? lx : lx + lw / 2 - bw / 2;
            const float by = quarter == 2 ? ly : ly + lh / 2 - bh / 2;
            run.object->SetBoundary(XK::OfdBox{lx, ly, lw, lh});
            // Turns the upright box about its own centre, then moves that centre to the middle of
            // the Boundary. A 12 x 5 run in a 5 x 12 Boundary is shifted by (-3.5, 3.5), from
            // centre (6, 2.5) to (2.5, 6). For quarter 2 the shift is zero.
            const QTransform placed = QTransform::fromTranslate(-bw / 2, -bh / 2) * turn *
                                      QTransform::fromTranslate(bw / 2, bh / 2) *
                                      QTransform::fromTranslate(bx - lx, by - ly);
            run.object->SetCTM(FromQt(placed));
            // The bottom edge (quarter 1) or top edge (quarter 3) of the very first run is where
            // each later line begins.
            if (&run == &lines[line].front() && line == 0) {
                if (quarter == 1) anchor = ly + lh;
                if (quarter == 3) anchor = ly;
            }
            a += w;
        }
        if (!lines[line].empty()) lineOffset += lines[line].front().height;
    }
}
