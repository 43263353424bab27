/*
 * Collects freehand strokes on an ink canvas and turns the finished drawing into a picture
 * annotation. A press hands the engine StartCanvas as a callback, moves extend the stroke, and
 * Draw paints the collected runs as lines without using the canvas bitmap. Finishing yields a
 * bitmap and its box, which TakeDrawing passes to CreateSoftPenAnnot. m_view is the page view of
 * the pending drawing, so it has to be used for the finished picture before it is cleared or
 * replaced.
 */
#include "annot/graphic/CQD_SoftPen_ToolHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/ToolPage.h"
#include "app/BitmapWriter.h"
#include "app/IQD_App.h"
#include "app/IQD_UIMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/ColorHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CInkCanvas.h"

namespace {

constexpr int kCommandFinish = 11520;
constexpr int kCommandCancel = 11521;

const char* const kZoomMessage = "请在 400% 缩放率以下使用软笔工具";

// The PNG of a canvas bitmap with its transparency (straight RGBA).
QByteArray EncodePng(const XK::CFX_DIBitmap& bitmap) {
    QByteArray bytes;
    // An empty array stands for failure, which CreateSoftPenAnnot tests before it makes an
    // annotation.
    if (!EncodeAlphaPng(bitmap, bytes)) return {};
    return bytes;
}

}  // namespace

std::unique_ptr<XK::CFX_DIBitmap> TurnSoftPenPicture(const XK::CFX_DIBitmap& bitmap, int quarter) {
    // Brings any count of turns into 0 to 3, negative ones included: -1 % 4 is -1, plus 4 is 3, so
    // -1 becomes turn 3.
    quarter = ((quarter % 4) + 4) % 4;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (quarter == 0) return bitmap.Clone();
    if (quarter == 2) return bitmap.Flipped(true, true);
    // The loop below copies four bytes per pixel, so a quarter turn needs the 32-bit format. The
    // copy and the half turn above come before this test.
    if (bitmap.GetFormat() != XK::DibFormat::kBgra) return nullptr;
    // A quarter turn: the picture is h wide and w high. Turn 1 takes its
    // pixel (p, q) from the canvas's (q, h - 1 - p), turn 3 from
    // (w - 1 - q, p).
    std::unique_ptr<XK::CFX_DIBitmap> out = XK::CFX_DIBitmap::Create(h, w, XK::DibFormat::kBgra);
    if (!out) return nullptr;
    for (int q = 0; q < w; ++q) {
        auto* row = reinterpret_cast<uint32_t*>(out->GetScanline(q));
        // For a canvas 3 wide and 2 high, the output's top left pixel comes from column 0, row 1
        // (bottom left) in turn 1, and from column 2, row 0 (top right) in turn 3.
        const int column = quarter == 1 ? q : w - 1 - q;
        for (int p = 0; p < h; ++p) {
            const int source = quarter == 1 ? h - 1 - p : p;
            std::memcpy(&row[p], bitmap.GetScanline(source) + static_cast<size_t>(column) * 4, 4);
        }
    }
    return out;
}

float SoftPenCanvasScale(const XK::FX_RECT& area, int dpi, float zoom, float pixelRatio) {
    // An inch is 25.4 mm, so 96 dpi at zoom 1 and ratio 1 gives about 3.78 pixels per millimetre.
    float s = static_cast<float>(dpi) / 25.4f * zoom * pixelRatio;
    const double units = static_cast<double>(area.Width()) * static_cast<double>(area.Height());
    // An area without size keeps the plain scale, which also keeps the divisions below away from
    // zero.
    if (units > 0 && units * s * s > kSoftPenMaxCanvasPixels) {
        // For 210 by 297 mm at 96 dpi, zoom 4 and ratio 2, the scale of 30.24 would need about 57
        // million pixels, so the root lowers it to 16.40. Rounded up to whole pixels that is 3445
        // by 4872, still just above the cap; one pass of the loop gives 16.38 and 3441 by 4867,
        // which fits. The 0.01 limit ends the loop for huge areas.
        s = static_cast<float>(std::sqrt(kSoftPenMaxCanvasPixels / units));
        // The float's rounding may not leave the product above the cap.
        while (units * std::ceil(area.Width() * s) / area.Width() * std::ceil(area.Height() * s) / area.Height() >
                   kSoftPenMaxCanvasPixels &&
               s > 0.01f)
            s *= 0.999f;
    }
    return s;
}

CQD_SoftPen_ToolHandler::CQD_SoftPen_ToolHandler(IQD_App* app)
    : m_app(app), m_cursor(QPixmap(QStringLiteral(":/res/graphical/SoftPenDraw.png"))) {
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
}

CQD_SoftPen_ToolHandler::~CQD_SoftPen_ToolHandler() = default;

void CQD_SoftPen_ToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    // The pending drawing is stored before the style is read again, because CreateSoftPenAnnot
    // takes creator, remark and alpha from m_style.
    CommitStroke();
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
    m_engine.Cancel();
}

void CQD_SoftPen_ToolHandler::ReloadStyle() {
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
    CommitStroke();
    m_engine.ClearStrokes();
    m_engine.LiftButton();
}

void CQD_SoftPen_ToolHandler::ForgetDocument(IQD_Base_Document* document) {
    // The pending drawing's view goes with its document: dropped, since its
    // page can no longer take it.
    if (m_view && m_view->GetDocument() == document) {
        m_engine.Cancel();
        m_view = nullptr;
    }
}

uint32_t CQD_SoftPen_ToolHandler::PenColor(bool withAlpha) const {
    const int bgr = m_style.LineColor;
    const uint32_t alpha = withAlpha ? static_cast<uint32_t>(std::clamp(m_style.Alpha, 0, 255)) : 0xFFu;
    // The mask drops the colour's own alpha byte so that only the chosen one counts: alpha 128
    // with colour 0x112233 gives 0x80112233.
    return alpha << 24 | (ColorFromBgr(static_cast<uint32_t>(bgr)).rgb() & 0xFFFFFFu);
}

bool CQD_SoftPen_ToolHandler::InVisibleArea(IQD_PageView* view, const QPoint& point) {
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    // The visible area comes in page units and is converted, since the mouse point is in device
    // pixels.
    return view->PageRectToDevice(visible).contains(point);
}

SoftPenEngine::Where CQD_SoftPen_ToolHandler::WhereOf(IQD_PageView* view, const QPoint& point) {
    SoftPenEngine::Where where;
    where.zoom = view->GetZoom();
    where.visible = InVisibleArea(view, point);
    where.canDraw = CanDrawOn(view);
    return where;
}

std::unique_ptr<XK::CInkCanvas> CQD_SoftPen_ToolHandler::StartCanvas(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    if (!sdk) return nullptr;
    const XK::CFX_RectF box = sdk->GetBox(0);
    // The casts cut to whole millimetres: a page of 210.9 by 297.4 gets a canvas area of 210 by
    // 297.
    const int x = static_cast<int>(box.left), y = static_cast<int>(box.top);
    const XK::FX_RECT area{x, y, x + static_cast<int>(box.width), y + static_cast<int>(box.height)};
    const QWidget* widget = view->GetDisplayView();
    const float ratio = widget ? static_cast<float>(widget->devicePixelRatioF()) : 1.0f;
    const int dpi = GetLogicalDpiX();
    const float zoom = view->GetZoom();
    // The scale before the pixel cap. Its ratio to m_canvasScale lowers the pen widths along with
    // the canvas: 16.38 / 30.24 is about 0.54, so zoom 4 at ratio 2 sets a width scale of about
    // 4.33 instead of 8.
    const float unlimited = static_cast<float>(dpi) / 25.4f * zoom * ratio;
    // Without the cap the preview factor is 1 / ratio: at 96 dpi, zoom 1 and ratio 2 the canvas
    // has 7.56 pixels per millimetre and the factor is 0.5.
    m_canvasScale = SoftPenCanvasScale(area, dpi, zoom, ratio);
    // Device pixels (logical) per canvas pixel, for the preview's widths.
    m_previewFactor = static_cast<float>(dpi) / 25.4f * zoom / m_canvasScale;
    auto canvas = std::make_unique<XK::CInkCanvas>();
    if (m_clock) canvas->SetClock(m_clock);
    if (!canvas->Begin(area, XK::CFX_Matrix(m_canvasScale, 0, 0, m_canvasScale, 0, 0))) return nullptr;
    canvas->SetPenSize(m_size);
    // Opaque here, because the style's alpha is passed along with the finished picture in
    // CreateSoftPenAnnot.
    canvas->SetColor(PenColor(false));
    // Widths in canvas pixels: the zoom's range, lowered with the canvas.
    canvas->SetScale(zoom * ratio * (m_canvasScale / unlimited));
    return canvas;
}

void CQD_SoftPen_ToolHandler::TakeDrawing(IQD_PageView* view, const SoftPenEngine::Picture& picture) {
    // A finish without a bitmap makes nothing, so callers need not ask first whether a drawing was
    // pending.
    if (picture.bitmap && view) CreateSoftPenAnnot(view, *picture.bitmap, picture.box);
}

bool CQD_SoftPen_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view) return true;
    const ToolPage page = ToolPageOf(view);
    if (!page.Contains(point)) return true;
    SoftPenEngine::PressAnswer answer =
        m_engine.Press(page, point, WhereOf(view, point), [this, view](const ToolPage&) { return StartCanvas(view); });
    if (answer.action == SoftPenEngine::PressAction::kZoomTooHigh) {
        ShowAnnotMessage(m_app, QObject::tr(kZoomMessage));
        return true;
    }
    // The finished picture belongs to the earlier page, so it is taken with the old m_view before
    // the pressed view replaces it. Clearing m_view matters when the press then starts no stroke.
    if (answer.finishedOther) {
        TakeDrawing(m_view, answer.finished);
        m_view = nullptr;
    }
    if (answer.action != SoftPenEngine::PressAction::kStroke) return true;
    RepaintView(view);
    m_view = view;
    return true;
}

bool CQD_SoftPen_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(m_cursor);
    if (!view || !m_engine.IsButtonDown()) return false;
    const ToolPage page = ToolPageOf(view);
    // Only visibility is filled in for a move; zoom and permission are given to the engine at the
    // press, through WhereOf.
    SoftPenEngine::Where where;
    where.visible = page.Contains(point) && InVisibleArea(view, point);
    const SoftPenEngine::MoveAnswer answer = m_engine.Move(page, point, where);
    if (answer.action == SoftPenEngine::MoveAction::kOtherPage) return true;
    if (answer.action != SoftPenEngine::MoveAction::kOnPage) return false;
    ClearAnnotSelection(m_app);
    // Only the new segments are painted again.
    if (QWidget* widget = view->GetDisplayView(); widget && !answer.added.empty()) {
        const XK::CFX_Matrix display = view->GetDisplayMatrix();
        QRectF dirty;
        float widest = 0;
        for (const XK::InkPoint& p : answer.added) {
            float x = p.x, y = p.y;
            display.TransformPoint(x, y);
            dirty = dirty.isNull() ? QRectF(x, y, 0, 0) : dirty.united(QRectF(x, y, 0, 0));
            widest = std::max(widest, p.width * m_previewFactor);
        }
        const double grow = widest / 2 + 2;
        widget->update(dirty.adjusted(-grow, -grow, grow, grow).toAlignedRect());
    }
    return false;
}

bool CQD_SoftPen_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    const ToolPage page = ToolPageOf(view);
    SoftPenEngine::Where where;
    where.visible = view && page.Contains(point) && InVisibleArea(view, point);
    switch (m_engine.Release(page, point, where)) {
    case SoftPenEngine::ReleaseAction::kKeep:
        return false;
    case SoftPenEngine::ReleaseAction::kStroke:
        // The document counts as modified from the end of a stroke, although the annotation is
        // made only when the drawing is finished.
        if (IQD_OFD_Document* document = OfdDocumentOf(view)) {
            document->SetModified(true);
            document->UpdateView(true);
        }
        RepaintView(view);
        return true;
    case SoftPenEngine::ReleaseAction::kNone:
    case SoftPenEngine::ReleaseAction::kEnd:
        return true;
    }
    return true;
}

bool CQD_SoftPen_ToolHandler::OnRButtonDown(IQD_PageView*, const QPoint&) {
    // OnMouseMove extends a stroke only while the engine reports the button down, so lifting it
    // here stops the stroke before the menu opens on release.
    m_engine.LiftButton();
    return true;
}

bool CQD_SoftPen_ToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    if (!HasPendingStrokes()) {
        m_engine.Cancel();
        m_view = nullptr;
        return true;
    }
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    QWidget* widget = view ? view->GetDisplayView() : nullptr;
    // Without a UI manager the answer is 0. Any answer other than the two commands leaves the
    // drawing pending.
    const int chosen = ui ? ui->ShowContextMenu(QStringLiteral("SoftPen"), widget, point.x(), point.y()) : 0;
    if (chosen == kCommandCancel) {
        // Kept in a local because m_view is cleared before the repaint that removes the preview.
        IQD_PageView* pending = m_view;
        m_engine.Cancel();
        m_view = nullptr;
        RepaintView(pending);
    } else if (chosen == kCommandFinish) {
        const SoftPenEngine::Picture picture = m_engine.Finish();
        TakeDrawing(m_view, picture);
        m_view = nullptr;
    }
    return true;
}

bool CQD_SoftPen_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!HasPendingStrokes() || !painter || !view || view != m_view) return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const uint32_t rgb = PenColor(false);
    QPen pen(QColor::fromRgb(rgb));
    pen.setCapStyle(Qt::RoundCap);
    // A paint of part of the view (a move's new segments) draws only the
    // segments that reach into it.
    // The paint's region is in device pixels.
    const QPaintEngine* engine = painter->paintEngine();
    // The clip is divided by the pixel ratio to match the painter's logical coordinates: 200
    // device pixels at ratio 2 become 100. Without a paint engine the area is empty, and then no
    // segment is skipped.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF clip = engine ? QRectF(engine->systemClip().boundingRect()) : QRectF();
    const QRectF area(clip.topLeft() / ratio, clip.size() / ratio);
    const XK::CFX_Matrix display = view->GetDisplayMatrix();
    auto toDevice = [&display](const XK::InkPoint& p) {
        float x = p.x, y = p.y;
        display.TransformPoint(x, y);
        return QPointF(x, y);
    };
    auto drawRun = [&](const std::vector<XK::InkPoint>& run) {
        // A run that is empty or has a single point draws nothing, as lines start at the second
        // point.
        QPointF from = run.empty() ? QPointF() : toDevice(run[0]);
        for (size_t i = 1; i < run.size(); ++i) {
            const QPointF to = toDevice(run[i]);
            // A segment takes the width stored at its first point, converted from canvas pixels to
            // logical ones.
            const double width = run[i - 1].width * m_previewFactor;
            // The margin covers half the pen's width. It also gives a horizontal or vertical
            // segment an area, without which QRectF::intersects would answer false.
            const double reach = width / 2 + 1;
            if (area.isEmpty() || QRectF(from, to).normalized().adjusted(-reach, -reach, reach, reach).intersects(area)) {
                pen.setWidthF(width);
                painter->setPen(pen);
                painter->drawLine(from, to);
            }
            from = to;
        }
    };
    for (const auto& stroke : m_engine.Runs()) drawRun(stroke);
    drawRun(m_engine.CurrentRun());
    painter->restore();
    return true;
}

// The picture is taken while m_view still names its page. The active document's selection is
// cleared last, also when nothing was pending.
void CQD_SoftPen_ToolHandler::CommitStroke() {
    const SoftPenEngine::Picture picture = m_engine.Finish();
    TakeDrawing(m_view, picture);
    m_view = nullptr;
    if (IQD_OFD_Document* document = ActiveOfdDocument(m_app)) document->ClearAnnotSelection();
}

void CQD_SoftPen_ToolHandler::SetPenSize(int size) {
    // A canvas gets its pen size only in StartCanvas, so the pending drawing is finished with the
    // old size and the new one starts with the next canvas.
    CommitStroke();
    // Sizes outside the range go to the nearest end: -1 becomes 0 and 5 becomes 2.
    m_size = std::clamp(size, 0, 2);
    m_engine.Restart();
}

void CQD_SoftPen_ToolHandler::ReloadPenStyle() {
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
    if (XK::CInkCanvas* canvas = m_engine.Canvas()) canvas->SetColor(PenColor(true));
}

IQD_Annot* CQD_SoftPen_ToolHandler::CreateSoftPenAnnot(IQD_PageView* view, const XK::CFX_DIBitmap& bitmap,
                                                      const XK::FX_RECT& box) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page || !OfdDocumentOf(view)) return nullptr;
    // The canvas lies in page coordinates; the picture is stored as the
    // turned page shows it, which the upright matrix turns back.
    const int quarter = PageQuarterTurns(view);
    // An unturned page uses the bitmap directly and saves a copy; for a turned one, null means the
    // turn failed.
    std::unique_ptr<XK::CFX_DIBitmap> turned = quarter ? TurnSoftPenPicture(bitmap, quarter) : nullptr;
    if (quarter && !turned) return nullptr;
    // Encoded first: a picture that cannot be had leaves no annotation.
    const QByteArray png = EncodePng(turned ? *turned : bitmap);
    if (png.isEmpty()) return nullptr;
    IQD_Annot* annot = page->CreateAnnotObject(QStringLiteral("SoftPen"));
    if (!annot) return nullptr;
    if (!m_style.Creator.isEmpty()) annot->SetCreator(m_style.Creator.toStdWString());
    if (!m_style.Remark.isEmpty()) annot->SetRemark(m_style.Remark.toStdWString());
    const float w = static_cast<float>(box.Width()), h = static_cast<float>(box.Height());
    // The boundary keeps the unturned width and height even when a quarter turn has swapped the
    // picture's sides; the matrix below gets the same w and h together with the turn.
    annot->SetBoundary(XK::CFX_RectF{static_cast<float>(box.left), static_cast<float>(box.top), w, h});
    if (!AddPictureObject(annot, png, L"png", UprightImageMatrix(w, h, quarter), m_style.Alpha)) {
        // By now the annotation has been created on the page, so a failure has to discard it,
        // unlike the earlier returns.
        DiscardNewAnnot(m_app, view, annot);
        return nullptr;
    }
    FinishCreation(m_app, view, annot);
    RepaintView(view);
    return annot;
}
