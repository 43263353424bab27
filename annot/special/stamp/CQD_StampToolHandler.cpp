/*
 * Holds one decoded picture and turns it into stamp annotations. SetStampImage or
 * SetStampImageData arms the tool, pointer moves and wheel turns feed the position to m_engine,
 * and Draw paints the picture in the rectangle the engine returns. A left press fixes that
 * rectangle, builds the stamp through BuildStamp and disarms. The two box methods reach BuildStamp
 * without touching the held picture. A non-empty m_path together with HasPicture is the condition
 * for showing a preview, so the picture's fields are set and cleared together in the setters and
 * Disarm.
 */
#include "annot/special/stamp/CQD_StampToolHandler.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include "annot/AnnotDefaults.h"
#include "annot/ToolPage.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/stamp/StampGeometry.h"
#include "app/IQD_App.h"
#include "app/WidgetStyles.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

// This is 268,435,456 pixels, about 1 GiB at four bytes each. The checks use a strict comparison,
// so 16384 × 16384, exactly the limit, still passes.
constexpr qint64 kMaxStampPixels = qint64{1} << 28;

// The position of a name is its index in m_styles; ReloadStyle and StyleOf both walk this list
// with a fixed count of 5, so the array, the loops and the list must change together.
const char* const kStyleNames[5] = {"Stamp", "DocNumStamp", "DateStamp", "SignStamp", "PreSign"};

void MakeCurrent(IQD_App* app, const char* tool) {
    if (IQD_OFD_Provider* provider = OfdProviderOf(app)) provider->SetCurrentTool(QLatin1String(tool));
}

}  // namespace

bool DecodeStampPicture(const QByteArray& bytes, QImage& picture) {
    picture = QImage();
    if (bytes.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // QImageReader can report the size from the header without decoding the pixels. The product is
    // taken in 64 bits because 65536 × 65536 would overflow an int.
    if (size.isValid() && qint64(size.width()) * qint64(size.height()) > kMaxStampPixels) return false;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return false;
    // Some formats give no size up front, which leaves the earlier check without effect, so the
    // decoded image is measured again.
    if (qint64(decoded.width()) * qint64(decoded.height()) > kMaxStampPixels) return false;
    picture = std::move(decoded);
    return true;
}

bool ReadStampPicture(const QString& path, QByteArray& bytes, QImage& picture) {
    bytes.clear();
    picture = QImage();
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    // The size is tested before readAll, so an oversized file is not loaded at all.
    if (!XK::PartFitsInMemory(file.size())) return false;
    QByteArray read = file.readAll();
    // A length that differs from the file's size means a short read or a file that changed
    // meanwhile; such bytes are not kept even if they would decode.
    if (read.size() != file.size() || !DecodeStampPicture(read, picture)) {
        picture = QImage();
        return false;
    }
    bytes = std::move(read);
    return true;
}

CQD_StampToolHandler::CQD_StampToolHandler(IQD_App* app) : m_app(app) {}

void CQD_StampToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    ReloadStyle();
}

void CQD_StampToolHandler::ReloadStyle() {
    IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr;
    for (int i = 0; i < 5; ++i) m_styles[i] = ReadAnnotToolStyle(store, QLatin1String(kStyleNames[i]));
}

AnnotToolStyle CQD_StampToolHandler::StyleOf(const QString& subtype) const {
    for (int i = 0; i < 5; ++i)
        if (subtype == QLatin1String(kStyleNames[i])) return m_styles[i];
    return AnnotToolStyle();
}

// Applies to whichever document is passed. m_view is dropped so that no pointer to a closing view
// remains, and clearing m_path is enough to stop the preview, since Draw and the pointer methods
// test it.
void CQD_StampToolHandler::ForgetDocument(IQD_Base_Document*) {
    m_view = nullptr;
    m_engine.Forget();
    m_path.clear();
}

// Leaves m_subtype and the styles alone, so they still hold for the next picture.
void CQD_StampToolHandler::Disarm() {
    m_armed = false;
    m_path.clear();
    m_bytes.clear();
    m_suffix.clear();
    m_picture = QImage();
}

bool CQD_StampToolHandler::SetStampImage(const QString& path) {
    if (path.isEmpty()) return false;
    QByteArray bytes;
    QImage picture;
    if (!ReadStampPicture(path, bytes, picture)) {
        // A picture that cannot be had leaves no earlier one armed.
        Disarm();
        return false;
    }
    m_path = path;
    m_bytes = std::move(bytes);
    m_suffix = QFileInfo(path).suffix().toLower();
    m_picture = std::move(picture);
    m_armed = true;
    return true;
}

bool CQD_StampToolHandler::SetStampImageData(const QByteArray& bytes, const QString& suffix) {
    QImage picture;
    if (!DecodeStampPicture(bytes, picture)) {
        Disarm();
        return false;
    }
    // There is no file here, but m_path has to be non-empty for the preview and the press to work.
    // The name is not opened; placement uses m_bytes.
    m_path = QStringLiteral("memory.") + suffix;
    m_bytes = bytes;
    m_suffix = suffix.toLower();
    m_picture = std::move(picture);
    m_armed = true;
    return true;
}

// The picture goes before the repaint, so the repainted page no longer shows the preview.
void CQD_StampToolHandler::Cancel() {
    Disarm();
    if (IQD_OFD_Document* document = ActiveOfdDocument(m_app)) RepaintView(document->GetCurrentPageView());
    MakeCurrent(m_app, "Hand");
    m_view = nullptr;
    m_engine.Forget();
}

bool CQD_StampToolHandler::OnKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape) {
        Cancel();
        return false;
    }
    return m_armed;
}

bool CQD_StampToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    // Set even without a picture. Draw paints only in the view equal to m_view, so the preview
    // appears in the view the pointer was last in and not in others.
    m_view = view;
    m_engine.Hover(ToolPageOf(view));
    if (!m_path.isEmpty() && HasPicture() && view) {
        SetViewCursor(view, 1);
        m_armed = true;
        m_engine.Follow(point);
        RepaintView(view);
    }
    return true;
}

// A wheel turn can shift the page under a resting pointer, so the preview is positioned again as
// in a move. The false result is returned whether or not a picture is held.
bool CQD_StampToolHandler::OnMouseWheel(IQD_PageView* view, int, const QPoint& point) {
    if (!m_path.isEmpty() && HasPicture() && view) {
        m_view = view;
        m_engine.Hover(ToolPageOf(view));
        SetViewCursor(view, 1);
        m_armed = true;
        m_engine.Follow(point);
        RepaintView(view);
    }
    return false;
}

// Only drops the picture; the switch to "Hand" waits for OnRButtonUp, where the second Disarm
// finds nothing left to clear.
bool CQD_StampToolHandler::OnRButtonDown(IQD_PageView*, const QPoint&) {
    Disarm();
    return true;
}

bool CQD_StampToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint&) {
    Disarm();
    RepaintView(view);
    MakeCurrent(m_app, "Hand");
    return true;
}

QSize CQD_StampToolHandler::PreviewSize(IQD_PageView* view) const {
    const QSizeF size = StampPrintedSize(m_picture.width(), m_picture.height(), GetLogicalDpiX());
    // The rectangle sits at the page origin because only its size is used. QRect's right and
    // bottom are inclusive, hence the + 1 below: left 10 and right 109 make 100 pixels.
    const QRect unit = view->PageRectToDevice(
        XK::CFX_RectF{0, 0, static_cast<float>(size.width()), static_cast<float>(size.height())});
    int dw = unit.right() - unit.left() + 1;
    int dh = unit.bottom() - unit.top() + 1;
    // At one or three quarter turns the sides change places, so 200 × 100 becomes 100 × 200; at
    // none or two they stay.
    if (PageQuarterTurns(view) % 2) std::swap(dw, dh);
    return QSize(dw, dh);
}

bool CQD_StampToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (m_path.isEmpty() || !HasPicture() || !m_view || !view || !painter || view != m_view) return false;
    // Painting also updates the engine's rectangle, which PreviewRect returns and
    // PlaceStampAtPreview uses.
    const QRect preview = m_engine.Show(ToolPageOf(view), PreviewSize(view));
    painter->save();
    QTransform turn;
    turn.rotate(view->GetViewRotation());
    // Whole turns use the picture as it is. Otherwise a turned copy is made on each paint, without
    // smoothing to keep it quick; at 90 degrees a 300 × 200 picture becomes 200 × 300.
    const QImage shown = view->GetViewRotation() % 360 ? m_picture.transformed(turn, Qt::FastTransformation)
                                                       : m_picture;
    painter->drawImage(preview, shown);
    painter->restore();
    return true;
}

bool CQD_StampToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    const ToolPage page = ToolPageOf(view);
    // A press the engine does not accept changes neither the selection nor the held picture.
    if (!m_engine.Press(page, point) || !view) return false;
    ClearAnnotSelection(m_app);
    RepaintView(view);
    if (!m_path.isEmpty()) {
        // The preview follows the pointer; a press without a move before
        // it places the picture centred on the press.
        m_engine.Place(page, point, PreviewSize(view));
        m_view = view;
        PlaceStampAtPreview(view, point);
    }
    // Must follow the placement, which reads m_bytes and m_suffix. It runs even if no stamp could
    // be made, so one picture serves one press.
    Disarm();
    return true;
}

// Switches to "Hand" whether or not the press before it placed a stamp.
bool CQD_StampToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    m_engine.Release();
    MakeCurrent(m_app, "Hand");
    return true;
}

IQD_Annot* CQD_StampToolHandler::PlaceStampAtPreview(IQD_PageView* view, const QPoint&) {
    if (!view || !HasPicture()) return nullptr;
    const XK::CFX_RectF box = ToolPageOf(view).ToPage(PreviewRect());
    // Here the style follows the tool's subtype and the picture is always turned for the page,
    // unlike in PlaceStampDataInBox, where the caller decides on turning.
    IQD_Annot* annot = BuildStamp(view, m_bytes, m_suffix, box, StyleOf(m_subtype), true, nullptr);
    if (!annot) return nullptr;
    FinishCreation(m_app, view, annot);
    RepaintView(view);
    return annot;
}

IQD_Annot* CQD_StampToolHandler::PlaceStampInBox(IQD_PageView* view, const QString& path,
                                                 const XK::CFX_RectF& boundary, const XK::CFX_RectF& clip,
                                                 bool rotateWithPage) {
    QByteArray bytes;
    QImage picture;
    if (!ReadStampPicture(path, bytes, picture)) return nullptr;
    // The picture decoded above serves only as a check; the bytes are decoded once more by the
    // method called here, which is also an entry point of its own.
    return PlaceStampDataInBox(view, bytes, QFileInfo(path).suffix().toLower(), boundary, clip, rotateWithPage);
}

IQD_Annot* CQD_StampToolHandler::PlaceStampDataInBox(IQD_PageView* view, const QByteArray& bytes,
                                                     const QString& suffix, const XK::CFX_RectF& boundary,
                                                     const XK::CFX_RectF& clip, bool rotateWithPage) {
    QImage picture;
    if (!view || !DecodeStampPicture(bytes, picture)) return nullptr;
    // A clip of 0 × 0 means the whole picture, wherever its left and top lie.
    const bool clipped = clip.width > 0 || clip.height > 0;
    IQD_Annot* annot =
        BuildStamp(view, bytes, suffix, boundary, StyleOf(QStringLiteral("Stamp")), rotateWithPage, clipped ? &clip : nullptr);
    if (!annot) return nullptr;
    // Needs no null test: BuildStamp returns a stamp only when the view has a document.
    IQD_OFD_Document* document = OfdDocumentOf(view);
    document->AddSelectedAnnot(annot);
    document->SetModified(true);
    document->UpdateView(true);
    RepaintView(view);
    if (m_subtype == QLatin1String("SignAdjust"))
        if (IQD_OFD_Document* active = ActiveOfdDocument(m_app)) active->SetUnlockedSeal(annot);
    return annot;
}

IQD_Annot* CQD_StampToolHandler::BuildStamp(IQD_PageView* view, const QByteArray& bytes, const QString& suffix,
                                            const XK::CFX_RectF& box, const AnnotToolStyle& style, bool rotate,
                                            const XK::CFX_RectF* clip) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page || !OfdDocumentOf(view) || bytes.isEmpty()) return nullptr;
    // The name passed does not settle the new stamp's subtype; CQD_StampAnnotHandler::CreateAnnot
    // takes that from this tool's m_subtype.
    IQD_Annot* annot = page->CreateAnnotObject(QStringLiteral("Stamp"));
    if (!annot) return nullptr;
    if (!style.Creator.isEmpty()) annot->SetCreator(style.Creator.toStdWString());
    if (!style.Remark.isEmpty()) annot->SetRemark(style.Remark.toStdWString());
    annot->SetBoundary(box);
    // An OFD image fills the unit square and the matrix stretches it. Unturned, a 40 × 30 box
    // gives {40, 0, 0, 30, 0, 0}, which carries corner (1, 1) to (40, 30).
    const XK::OfdMatrix ctm = rotate ? UprightImageMatrix(box.width, box.height, PageQuarterTurns(view))
                                     : XK::OfdMatrix{box.width, 0, 0, box.height, 0, 0};
    XK::CImageObject* image = AddPictureObject(
        annot, bytes, suffix.isEmpty() ? std::wstring(L"png") : suffix.toStdWString(), ctm, style.Alpha);
    if (!image) {
        // No half-made stamp stays behind.
        DiscardNewAnnot(m_app, view, annot);
        return nullptr;
    }
    if (clip) {
        XK::CClips* clips = image->CreateClips();
        XK::CClip* one = clips ? clips->InsertClip(-1) : nullptr;
        XK::CClipArea* area = one ? one->InsertArea(-1) : nullptr;
        XK::CPathObject* path = area ? area->NewPath() : nullptr;
        if (path) {
            // With the flag off the image's matrix does not act on the clip, so the path is in the
            // box's own units, measured from its corner. Were it on, the 40 × 30 matrix would
            // scale the clip's coordinates too.
            clips->SetTransFlag(false);
            path->SetBoundary(XK::OfdBox{0, 0, box.width, box.height});
            XK::CPathData* data = XK::CPathData::Create();
            // A clip with left 5, top 5, width 20 and height 10 gives the corners (5, 5), (5, 15),
            // (25, 15) and (25, 5).
            data->MoveTo(clip->left, clip->top);
            data->LineTo(clip->left, clip->top + clip->height);
            data->LineTo(clip->left + clip->width, clip->top + clip->height);
            data->LineTo(clip->left + clip->width, clip->top);
            data->ClosePath();
            path->SetPathData(data);
            path->SetFill(true);
            path->SetStroke(false);
        }
    }
    return annot;
}
