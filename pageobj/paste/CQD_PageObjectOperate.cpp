/*
 * Turns the clipboard's content into new objects on an OFD page: styled runs from HTML, plain
 * text, or one image. Paste settles the page and point, runs one branch, and marks the document
 * modified and redraws only when that branch added something. Plain text is laid out by the text
 * editor through a temporary seed object, HTML becomes lines of runs that MakeRun measures and
 * writes itself, and an image is stored as a PNG resource. Font maps, faces and line spacings are
 * cached in the object across HTML pastes; faces are built from the font maps. Page lengths are
 * millimetres, while HTML run sizes are points until MakeRun converts them.
 */
#include "pageobj/paste/CQD_PageObjectOperate.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QClipboard>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTransform>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/DocHelpers.h"
#include "app/WidgetStyles.h"
#include "app/helpers/FontHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "docview/PageViewGeometry.h"
#include "docview/richedit/CQD_FontMap.h"
#include "docview/richedit/CQD_SystemHandler.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"

namespace {

// Pages looked at on either side of the current one for the page under a
// point (the pages a window can show at once).
constexpr int kPagesAround = 4;

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// Null for a null view and for a document of another kind; the paste branches then find no model
// and stop before changing anything.
IQD_OFD_Document* OfdDocumentOf(IQD_PageView* view) {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

// The page's device rectangle as whole pixels.
QRect DeviceRect(IQD_PageView* view) {
    const XK::CFX_RectF rect = view->GetPageRect();
    // The casts cut the fraction off, so a page at 10.8 starts at pixel 10. Hit tests and the
    // fallback corner both use this rectangle.
    return QRect(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.width),
                 static_cast<int>(rect.height));
}

// Drops a wrapper the page view no longer keeps, through the module that
// made it.
void ReleaseWrapper(IQD_App* app, IQD_PageObject* object) {
    // Callers take the object off the page with DeletePageObject first and must not touch the
    // wrapper afterwards. Without a handler manager nothing else would free it, hence the plain
    // delete.
    IQD_OFD_Provider* provider = OfdProvider(app);
    if (IQD_PageObjectHandlerMgr* manager = provider ? provider->GetPageObjectModule() : nullptr)
        manager->ReleasePageObject(object);
    else
        delete object;
}

// Redraws what a paste changed.
void Refresh(IQD_OFD_Document* document, IQD_PageView* view) {
    if (auto* page = dynamic_cast<IQD_OFD_PageView*>(view)) page->ReloadPage();
    if (document) document->UpdateView(true);
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

// An image, decoded by Qt or as encoded bytes of an image type.
bool OffersImage(const QMimeData* data) {
    if (data->hasImage()) return true;
    for (const QString& format : data->formats())
        if (format.startsWith(QLatin1String("image/"))) return true;
    return false;
}

// A turn by theta = -q x 90 degrees, with pi in single precision.
QTransform Turn(int quarter) {
    // With y pointing down, q = 1 sends (1, 0) to (0, -1) and (0, 1) to (1, 0). The turned shape
    // therefore leaves the positive quadrant, and PasteImage has to shift it back with its
    // translation.
    const float theta = static_cast<float>(-quarter) * 3.1415927f / 2.0f;
    const double c = std::cos(theta), s = std::sin(theta);
    return QTransform(c, s, -s, c, 0, 0);
}

}  // namespace

CQD_PageObjectOperate::CQD_PageObjectOperate(IQD_App* app)
    : m_app(app), m_editor(std::make_unique<CQD_EditTextObjectToolHandler>(app)) {}

// The faces and font maps go before the system handler they are built on.
CQD_PageObjectOperate::~CQD_PageObjectOperate() {
    m_faces.clear();
    m_fontMaps.clear();
}

// Text with HTML gives Html; text, HTML and an image together give Text, so the markup is dropped;
// an image alone gives Image.
CQD_PageObjectOperate::Branch CQD_PageObjectOperate::ChooseBranch(bool html, bool text, bool image) {
    // Text comes first whenever an image comes with it: the image of a
    // copied text is a picture of that text.
    if (text) return html && !image ? Branch::Html : Branch::Text;
    return image ? Branch::Image : Branch::None;
}

// Looks only at the formats on offer and decodes nothing, so Paste may still return false, for
// instance for text that is all blanks or an image that cannot be read.
bool CQD_PageObjectOperate::CanPaste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && (data->hasText() || data->hasHtml() || OffersImage(data));
}

bool CQD_PageObjectOperate::Paste(const QPoint& at) {
    auto* document = m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
    // A copy, because PageViewAt moves the point when it lies on no page; the branches must use
    // the moved one.
    QPoint point = at;
    IQD_PageView* view = document ? PageViewAt(document, point) : nullptr;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!view || !data) return false;
    bool added = false;
    switch (ChooseBranch(data->hasHtml(), data->hasText(), OffersImage(data))) {
        case Branch::Html:
            // PasteHtml returns false when the markup is over its limits or yields no visible run.
            // Nothing has been written to the page's objects in that case, so the plain text can
            // take its place without doubling content.
            added = PasteHtml(view, point, data->html()) || PasteText(view, point, data->text());
            break;
        case Branch::Text: added = PasteText(view, point, data->text()); break;
        case Branch::Image: added = PasteImage(view, point, ClipboardImage(data)); break;
        case Branch::None: break;
    }
    if (added) {
        document->SetModified(true);
        Refresh(document, view);
    }
    return added;
}

// Returns null only when there is no current page view. The current page is tested first and so
// wins over a neighbour whose rectangle also holds the point.
IQD_PageView* CQD_PageObjectOperate::PageViewAt(IQD_OFD_Document* document, QPoint& point) const {
    IQD_PageView* current = document->GetCurrentPageView();
    if (!current) return nullptr;
    if (DeviceRect(current).contains(point)) return current;
    const int index = current->GetPageIndex();
    const int count = document->GetPageCount();
    // The range is cut to existing pages: from page 1 of 10 it covers 0 to 5.
    for (int i = std::max(0, index - kPagesAround); i <= std::min(count - 1, index + kPagesAround); ++i) {
        if (i == index) continue;
        IQD_PageView* view = document->GetPageView(i);
        if (view && view->IsVisible() && DeviceRect(view).contains(point)) return view;
    }
    // Beside every page: the top-left corner of the current page's visible
    // part (of the page itself when none of it shows).
    const QRect shown = PageViewGeometry::VisibleDeviceRect(current->GetPageRect(), current->GetDisplayView());
    point = shown.isEmpty() ? DeviceRect(current).topLeft() : shown.topLeft();
    return current;
}

// Makes a page-view wrapper for each object already written to the model and pushes one "added"
// item per wrapper. The group joins the items of one paste, which may be many text objects, and it
// must be closed on every path after BeginGroup. Without an undo manager the wrappers are still
// made.
void CQD_PageObjectOperate::RecordAdded(IQD_PageView* view, const std::vector<XK::CTextObject*>& written) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    IUndoMgr* undo = m_app && document ? m_app->GetUndoMgr() : nullptr;
    if (undo) undo->BeginGroup(document);
    for (XK::CTextObject* text : written) {
        IQD_PageObject* wrapper = page ? page->CreatePageObject(text) : nullptr;
        if (wrapper && undo) undo->Push(document, new CPOO_Undo(m_app, wrapper, CPOO_Undo::kAdded));
    }
    if (undo) undo->EndGroup(document);
}

// The editor needs an existing text object to start from, so a seed is created, given a box and a
// style, edited without being shown, and deleted again. What stays on the page is only what
// FinishHiddenEdit reports in written.
bool CQD_PageObjectOperate::PasteText(IQD_PageView* view, const QPoint& point, const QString& text) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!page || !model || text.trimmed().isEmpty()) return false;
    // The seed's box: from the point to the page's right and bottom edges.
    const QRect rect = DeviceRect(view);
    const XK::CFX_RectF edges = view->DeviceRectToPage(rect.left(), rect.top(), rect.right(), rect.bottom());
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
    // On a page 210 wide and 297 high, a paste at (30, 50) leaves a box of 180 by 247 for the
    // text.
    const float width = edges.right() - x, height = edges.bottom() - y;
    // Written as a negated comparison so that a NaN from the coordinate conversion is refused as
    // well as zero and negative sizes. This comes before the seed is created, so a refusal leaves
    // the page as it was.
    if (!(width > 0) || !(height > 0)) return false;

    // In the page's first layer (Content and a layer made when missing).
    IQD_PageObject* seed = page->CreatePageObject(XK::kObjectText);
    XK::CGraphicObject* graphic = seed ? seed->GetXKObject() : nullptr;
    if (!graphic || graphic->GetObjectKind() != XK::kObjectText) {
        if (seed) {
            page->DeletePageObject(seed);
            ReleaseWrapper(m_app, seed);
        }
        return false;
    }
    auto* object = static_cast<XK::CTextObject*>(graphic);
    XK::CResources* resources = model->GetResources();
    if (XK::CColor* fill = object->CreateFillColor(XK::kColorPlain)) {
        fill->SetColorSpace(GetRgbColorSpaceId(resources));
        fill->SetRGB(0, 0, 0);
        fill->SetAlpha(255);
    }
    object->SetFill(true);
    QString family = GetDefaultFontFamily();
    if (family.isEmpty()) family = QCoreApplication::translate("CQD_PageObjectOperate", "宋体");
    object->SetFontID(GetFontResourceId(resources, family));
    object->SetSize(5.0f);
    object->SetBoundary(XK::OfdBox{x, y, width, height});

    XK::CPage* sdk = page->GetSdkPage();
    // The editor is told the layer the seed lies in, before the edit begins.
    m_editor->SetTargetLayer(sdk ? sdk->GetLayer(page->GetPageObjectLayerIndex(seed)) : nullptr);
    std::vector<XK::CTextObject*> written;
    if (m_editor->BeginHiddenEdit(view, seed)) {
        m_editor->SetEditText(text);
        m_editor->FinishHiddenEdit(written);
    }
    // The editor is a member reused by the next paste, so the layer is cleared even when the
    // hidden edit did not start; otherwise it would keep a pointer into this page.
    m_editor->SetTargetLayer(nullptr);
    // The seed goes with no undo item: it never held text.
    page->DeletePageObject(seed);
    ReleaseWrapper(m_app, seed);
    // Tested only after the seed is gone, so that an edit that produced nothing leaves no empty
    // object behind.
    if (written.empty()) return false;
    RecordAdded(view, written);
    return true;
}

// Stores the image as a resource, creates an image object that refers to it, and sets box and
// matrix so that the picture stands upright on a rotated page with a corner at the point.
bool CQD_PageObjectOperate::PasteImage(IQD_PageView* view, const QPoint& point, const QImage& image) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    if (!sdk || !model || image.isNull()) return false;
    // PNG bytes in memory: no file is written for the paste.
    QByteArray png;
    {
        // The inner scope ends the buffer's hold on png before the bytes are read below.
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
    }
    // The resource is made before the object because the object needs its ID; 0 means that it
    // could not be added.
    const uint32_t resource = AddImageResource(model->GetResources(), png, L"png");
    if (resource == 0) return false;
    IQD_PageObject* wrapper = page->CreatePageObject(XK::kObjectImage);
    XK::CGraphicObject* graphic = wrapper ? wrapper->GetXKObject() : nullptr;
    if (!graphic || graphic->GetObjectKind() != XK::kObjectImage) {
        if (wrapper) {
            page->DeletePageObject(wrapper);
            ReleaseWrapper(m_app, wrapper);
        }
        // The resource was added for this object alone, so it is taken out again when the object
        // cannot be made.
        model->GetResources()->RemoveResource(std::to_string(resource), true);
        return false;
    }
    auto* object = static_cast<XK::CImageObject*>(graphic);
    object->SetResourceID(resource);

    // The image's size in whole millimetres at its own resolution (96 dpi
    // when it names none), at least 1; never scaled to the page.
    auto millimetres = [](int pixels, int dotsPerMetre) {
        const double perMetre = dotsPerMetre > 0 ? dotsPerMetre : 96.0 / 0.0254;
        // At 96 dpi, 400 pixels are 105.8 mm and give 105. A single pixel is 0.26 mm, which would
        // floor to 0 and make an empty box, hence the minimum of 1.
        return std::max(1.0f, std::floor(static_cast<float>(pixels * 1000.0 / perMetre)));
    };
    const float w0 = millimetres(image.width(), image.dotsPerMeterX());
    const float h0 = millimetres(image.height(), image.dotsPerMeterY());
    // Brings any multiple of 90, negative or above 360, into 0 to 3: -90 gives -1 and then 3, and
    // 450 gives 5 and then 1.
    const int quarter = ((sdk->GetRotate() / 90) % 4 + 4) % 4;
    const bool across = quarter == 1 || quarter == 3;
    // On a page turned by a quarter or three quarters, the box's sides swap, while the matrix
    // below still scales by the unswapped w0 and h0 because it scales before it turns.
    const float w = across ? h0 : w0, h = across ? w0 : h0;
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const float px = static_cast<float>(at.x()), py = static_cast<float>(at.y());
    XK::OfdBox box{px, py, w, h};
    float tx = 0, ty = 0;
    // The box is moved so that the corner at the point is the image's top left as seen on the
    // rotated page. tx and ty bring the turned picture back to the box's own origin, since the
    // matrix works in box coordinates.
    switch (quarter) {
        case 1: box.y = py - h; ty = h; break;
        case 2: box.x = px - w; box.y = py - h; tx = w; ty = h; break;
        case 3: box.x = px - w; tx = w; break;
        default: break;
    }
    // QTransform products apply from left to right: scale the unit square to millimetres, turn it,
    // then shift it. For a 40 by 20 image and quarter 1, the corner (0, 0) ends at (0, 40), (1, 0)
    // at (0, 0) and (0, 1) at (20, 40), which fills the 20 by 40 box exactly. Another order would
    // scale or shift along the wrong axis.
    const QTransform ctm = QTransform(w0, 0, 0, h0, 0, 0) * Turn(quarter) * QTransform::fromTranslate(tx, ty);
    object->SetBoundary(box);
    object->SetCTM(XK::OfdMatrix{static_cast<float>(ctm.m11()), static_cast<float>(ctm.m12()),
                                 static_cast<float>(ctm.m21()), static_cast<float>(ctm.m22()),
                                 static_cast<float>(ctm.dx()), static_cast<float>(ctm.dy())});
    // A single object needs no undo group.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
        undo->Push(document, new CPOO_Undo(m_app, wrapper, CPOO_Undo::kAdded));
    return true;
}

// ---- HTML ------------------------------------------------------------------------------------------

HtmlStyleDefaults CQD_PageObjectOperate::InitialHtmlDefaults() {
    // The family must not stay empty: PasteHtml takes its fallback from the defaults that the walk
    // returns, and MakeRun uses that for a run whose own names all fail.
    HtmlStyleDefaults defaults;
    defaults.family = GetDefaultFontFamily();
    if (defaults.family.isEmpty()) defaults.family = QCoreApplication::translate("CQD_PageObjectOperate", "宋体");
    return defaults;
}

// One font map per family name, made on first use and kept. A name that cannot be resolved is
// cached too; ChooseFamily recognises it by the missing entry 0. The returned pointer stays owned
// by m_fontMaps.
CQD_FontMap* CQD_PageObjectOperate::FontMapOf(const QString& family) {
    auto found = m_fontMaps.find(family);
    if (found != m_fontMaps.end()) return found->second.get();
    // Made once, before the first map, because the maps keep using it; it has to outlive them.
    if (!m_system) m_system = std::make_unique<CQD_SystemHandler>(m_app);
    auto map = std::make_unique<CQD_FontMap>(m_system.get());
    map->AddFontByName(family);
    return m_fontMaps.emplace(family, std::move(map)).first->second.get();
}

// Measuring data of one family in one style, at a font size of 1000 pixels, so that pixel values
// read as thousandths of the em. Both lookups are remembered per UTF-16 unit because ChooseFamily
// and MakeRun ask about the same characters again and again.
struct CQD_PageObjectOperate::Face {
    explicit Face(const QFont& font) : metrics(font) {}
    QFontMetricsF metrics;
    // One per family the face draws with, in order.
    std::vector<QRawFont> raws;
    QHash<char16_t, float> widths;
    QHash<char16_t, bool> has;
    float ascent = 0;
    float descent = 0;  // negative below the baseline

    bool Has(char16_t c) {
        auto found = has.constFind(c);
        if (found != has.constEnd()) return *found;
        // A character counts as present when one of the face's own families has it. Fonts that Qt
        // would substitute on its own do not count, although the metrics in Width may draw on
        // them.
        bool any = false;
        for (const QRawFont& raw : raws) any = any || raw.supportsCharacter(QChar(c));
        has.insert(c, any);
        return any;
    }
    float Width(char16_t c) {
        auto found = widths.constFind(c);
        if (found != widths.constEnd()) return *found;
        const float width = static_cast<float>(metrics.horizontalAdvance(QChar(c)));
        widths.insert(c, width);
        return width;
    }
};

CQD_PageObjectOperate::Face& CQD_PageObjectOperate::FaceOf(const QString& family, bool bold, bool italic) {
    // The line break separates the name from the style marks, so a family whose name ends in such
    // a mark cannot share a key with another one.
    const QString key = family + QChar(u'\n') + QChar(bold ? u'b' : u'-') + QChar(italic ? u'i' : u'-');
    auto found = m_faces.find(key);
    if (found != m_faces.end()) return *found->second;
    CQD_FontMap* map = FontMapOf(family);
    QFont font = map->MakeFont(0, bold, italic, 10.0);
    // Replaces the size given to MakeFont; the division by 1000 in MakeRun depends on this value.
    font.setPixelSize(1000);
    auto face = std::make_unique<Face>(font);
    face->ascent = static_cast<float>(face->metrics.ascent());
    // Qt reports the descent as a positive distance; it is negated here so that ascent minus
    // descent is the full height.
    face->descent = -static_cast<float>(face->metrics.descent());
    for (const QString& name : font.families()) {
        QFont single(name);
        single.setPixelSize(1000);
        single.setBold(bold);
        single.setItalic(italic);
        const QRawFont raw = QRawFont::fromFont(single);
        if (raw.isValid()) face->raws.push_back(raw);
    }
    // The map holds the face by pointer, so the reference stays valid while further faces are
    // added.
    return *m_faces.emplace(key, std::move(face)).first->second;
}

// Takes the first name of the run's comma-separated list that resolves to a font and can draw the
// whole run. One character without a glyph or with no width rejects the name: for Chinese text, a
// Latin font listed first is passed over for a later one that has the characters. The check uses
// the regular style, whatever the run's. The fallback is returned unchecked, which is why MakeRun
// still tests each character.
QString CQD_PageObjectOperate::ChooseFamily(const HtmlTextRun& run, const QString& fallback) {
    for (const QString& candidate : run.family.split(u',')) {
        if (candidate.toLower().contains(QLatin1String("system"))) continue;
        if (candidate == QLatin1String("Oxygen") || candidate == QLatin1String("Roboto") ||
            candidate == QLatin1String("Ubuntu"))
            continue;
        // A name fontconfig only answers with another family is no choice.
        if (!FontMapOf(candidate)->GetEntry(0)) continue;
        Face& face = FaceOf(candidate, false, false);
        bool all = true;
        for (const QChar c : run.text) {
            if (!face.Has(c.unicode()) || face.Width(c.unicode()) <= 0) {
                all = false;
                break;
            }
        }
        if (all) return candidate;
    }
    return fallback;
}

// Line height in millimetres for a size in points. QFontMetrics answers in pixels, so the font is
// asked for at size x 72 / dpi points, where its pixel size equals the wanted point size, and the
// answer is read as points. At 96 dpi, size 12 is measured with a 9 point font, about 12 pixels
// high.
float CQD_PageObjectOperate::LineSpacing(const QString& family, float size, int weight, bool italic, int dpi) {
    // The fraction is cut off, so close sizes share a result: 11 at 96 dpi gives 8.25 and then 8.
    // The minimum of 1 keeps the font size valid for tiny text.
    const int points = std::max(1, static_cast<int>(size * 72.0f / dpi));
    // The key holds the computed points, which already include size and dpi, so neither needs a
    // place of its own.
    const QString key = QStringLiteral("%1\n%2 %3 %4").arg(family).arg(points).arg(weight).arg(italic);
    if (auto found = m_lineSpacings.find(key); found != m_lineSpacings.end()) return found->second;
    QFont font = FontMapOf(family)->MakeFont(0, false, italic, points);
    font.setPointSize(points);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    const float spacing = static_cast<float>(QFontMetrics(font).lineSpacing()) * 25.4f / 72.0f;
    m_lineSpacings.emplace(key, spacing);
    return spacing;
}

// Measures one run and writes it as a text object with its top left at (x, y). The place returned
// carries advance and height even when no object is made, so that the caller can go on laying out
// the line.
CQD_PageObjectOperate::RunPlace CQD_PageObjectOperate::MakeRun(XK::CLayer* layer, XK::CResources* resources,
                                                               const HtmlTextRun& run, const QString& fallback,
                                                               float x, float y, int dpi,
                                                               std::vector<XK::CTextObject*>& written) {
    RunPlace place;
    const float size = run.size * 25.4f / 72.0f;
    const QString family = ChooseFamily(run, fallback);
    place.height = LineSpacing(family, run.size, run.weight, run.italic, dpi);
    // Metrics in thousandths of the em, from the face the family draws.
    Face& face = FaceOf(family, run.weight >= 600, run.italic);
    const float ascent = face.ascent;
    const float descent = face.descent;
    float baseline = ascent / 1000.0f * size;
    // The box is only as high as the font size, so a baseline below it would put the text outside.
    // With ascent 1160, descent -288 and size 5, the plain value 5.8 is replaced by 5 x 1160 /
    // 1448, about 4.0; an ascent of 880 keeps its 4.4.
    if (baseline > size && ascent - descent > 0) baseline = size * ascent / (ascent - descent);
    QString text = run.text;
    std::vector<float> widths;
    widths.reserve(static_cast<size_t>(text.size()));
    bool blank = true;
    for (QChar& c : text) {
        // A character the face lacks becomes a blank instead of being removed, so text and widths
        // stay equal in length.
        if (!face.Has(c.unicode())) c = u' ';
        if (c != u' ') blank = false;
        const float width = face.Width(c.unicode()) / 1000.0f * size;
        widths.push_back(width);
        place.advance += width;
    }
    // A run of blanks writes no object, but its advance has been summed, so the next run on the
    // line is still pushed along.
    if (text.isEmpty() || blank || !layer) return place;
    XK::CGraphicObject* added = layer->AddObject(XK::kObjectText, -1);
    if (!added || added->GetObjectKind() != XK::kObjectText) return place;
    auto* object = static_cast<XK::CTextObject*>(added);
    if (XK::CColor* fill = object->CreateFillColor(XK::kColorPlain)) {
        fill->SetColorSpace(GetRgbColorSpaceId(resources));
        // The colour is packed as 0xRRGGBB: 0x336699 gives 51, 102, 153.
        fill->SetRGB((run.color >> 16) & 0xFF, (run.color >> 8) & 0xFF, run.color & 0xFF);
        fill->SetAlpha(255);
    }
    object->SetFill(true);
    object->SetWeight(run.weight);
    object->SetItalic(run.italic);
    object->SetFontID(GetFontResourceId(resources, family.trimmed()));
    object->SetSize(size);
    if (XK::CTextCodeGroup* group = object->InsertTextCodeGroup(-1)) {
        if (XK::CTextCode* code = group->CreateTextCode()) {
            code->SetText(text.toStdWString());
            code->SetX(0);
            code->SetY(baseline);
            // One advance per character, the same values that were summed into the box's width
            // below, so the glyph positions do not depend on the metrics of whatever font later
            // draws them.
            for (float width : widths) code->InsertDeltaX(width, -1);
        }
    }
    object->SetBoundary(XK::OfdBox{x, y, place.advance, size});
    object->SetVisible(true);
    written.push_back(object);
    return place;
}

// Places the walked lines one below another from the point, each starting at the same x. Lines are
// not wrapped at the page's edge.
bool CQD_PageObjectOperate::PasteHtml(IQD_PageView* view, const QPoint& point, const QString& html) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    if (!sdk || !model || html.isEmpty()) return false;
    // The markup as given is bounded before the rich-text editor reads it.
    const QByteArray raw = html.toUtf8();
    if (static_cast<size_t>(raw.size()) > kMaxHtmlPasteBytes || HtmlNestingDepth(raw) > kMaxHtmlPasteDepth)
        return false;
    const HtmlWalk walk = WalkPastedHtml(NormalisePastedHtml(html).toUtf8(), InitialHtmlDefaults());
    if (walk.lines.empty()) return false;

    XK::CContent* content = sdk->GetContent();
    if (!content) content = sdk->CreateContent();
    // The objects go into the page's first layer, which is created when the page has none, as for
    // plain text.
    XK::CLayer* layer = !content ? nullptr : content->GetLayerCount() > 0 ? content->GetLayer(0) : content->AddLayer(-1);
    if (!layer) return false;
    XK::CResources* resources = model->GetResources();
    const int dpi = std::max(1, GetLogicalDpiX());
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const float px = static_cast<float>(at.x());
    float y = static_cast<float>(at.y());
    const QString fallback = walk.defaults.family;
    std::vector<XK::CTextObject*> written;
    for (const auto& [number, runs] : walk.lines) {
        float x = std::trunc(px);
        const float top = std::trunc(y);
        // The starting height is that of the default font, so a line with no runs still moves y
        // down; taller runs raise it.
        float height = LineSpacing(fallback, walk.defaults.size, 400, false, dpi);
        for (const HtmlTextRun& run : runs) {
            // Only the position handed over is truncated, while x and y keep their fractions, so
            // rounding does not add up. From x = 20, two runs of 7.6 put the second at 27 and a
            // third at 35, from 35.2.
            const RunPlace place = MakeRun(layer, resources, run, fallback, std::trunc(x), top, dpi, written);
            x += place.advance;
            height = std::max(height, place.height);
        }
        y += height;
    }
    if (written.empty()) return false;
    // The runs were written straight to the model's layer, so their page-view wrappers are first
    // made here.
    RecordAdded(view, written);
    return true;
}

// Tries each encoded image format in the clipboard's order and returns the first that decodes; an
// empty or unreadable one is passed over. Only then is Qt's own image data used. The result is a
// null image when nothing works, which PasteImage refuses.
QImage CQD_PageObjectOperate::ClipboardImage(const QMimeData* data) {
    if (!data) return {};
    // Encoded bytes decode through the reader, under its allocation limit.
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        QByteArray bytes = data->data(format);
        if (bytes.isEmpty()) continue;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    const QVariant value = data->imageData();
    return value.canConvert<QImage>() ? value.value<QImage>() : QImage();
}
