#include "annot/graphic/CQD_SoftPen_ToolHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "annot/graphic/GraphicRoutines.h"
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

XK::CFX_PointF ToPage(IQD_PageView* view, const QPoint& point) {
    const QPointF p = view->DevicePointToPage(point.x(), point.y());
    return XK::CFX_PointF{static_cast<float>(p.x()), static_cast<float>(p.y())};
}

// The PNG of a canvas bitmap with its transparency (straight RGBA).
QByteArray EncodePng(const XK::CFX_DIBitmap& bitmap) {
    QByteArray bytes;
    if (!EncodeAlphaPng(bitmap, bytes)) return {};
    return bytes;
}

}  // namespace

std::unique_ptr<XK::CFX_DIBitmap> TurnSoftPenPicture(const XK::CFX_DIBitmap& bitmap, int quarter) {
    quarter = ((quarter % 4) + 4) % 4;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (quarter == 0) return bitmap.Clone();
    if (quarter == 2) return bitmap.Flipped(true, true);
    if (bitmap.GetFormat() != XK::DibFormat::kBgra) return nullptr;
    // A quarter turn: the picture is h wide and w high. Turn 1 takes its
    // pixel (p, q) from the canvas's (q, h - 1 - p), turn 3 from
    // (w - 1 - q, p).
    std::unique_ptr<XK::CFX_DIBitmap> out = XK::CFX_DIBitmap::Create(h, w, XK::DibFormat::kBgra);
    if (!out) return nullptr;
    for (int q = 0; q < w; ++q) {
        auto* row = reinterpret_cast<uint32_t*>(out->GetScanline(q));
        const int column = quarter == 1 ? q : w - 1 - q;
        for (int p = 0; p < h; ++p) {
            const int source = quarter == 1 ? h - 1 - p : p;
            std::memcpy(&row[p], bitmap.GetScanline(source) + static_cast<size_t>(column) * 4, 4);
        }
    }
    return out;
}

float SoftPenCanvasScale(const XK::FX_RECT& area, int dpi, float zoom, float pixelRatio) {
    float s = static_cast<float>(dpi) / 25.4f * zoom * pixelRatio;
    const double units = static_cast<double>(area.Width()) * static_cast<double>(area.Height());
    if (units > 0 && units * s * s > kSoftPenMaxCanvasPixels) {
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
    CommitStroke();
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
    m_button = m_started = m_capture = false;
    m_current.clear();
    m_strokes.clear();
}

void CQD_SoftPen_ToolHandler::ReloadStyle() {
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
    CommitStroke();
    m_current.clear();
    m_strokes.clear();
    m_button = false;
}

void CQD_SoftPen_ToolHandler::ForgetDocument(IQD_Base_Document* document) {
    // The pending drawing's view goes with its document: dropped, since its
    // page can no longer take it.
    if (m_view && m_view->GetDocument() == document) {
        ReleaseCanvas();
        m_current.clear();
        m_strokes.clear();
        m_button = m_started = m_capture = false;
        m_view = nullptr;
    }
}

uint32_t CQD_SoftPen_ToolHandler::PenColor(bool withAlpha) const {
    const int bgr = m_style.LineColor;
    const uint32_t alpha = withAlpha ? static_cast<uint32_t>(std::clamp(m_style.Alpha, 0, 255)) : 0xFFu;
    return alpha << 24 | (ColorFromBgr(static_cast<uint32_t>(bgr)).rgb() & 0xFFFFFFu);
}

void CQD_SoftPen_ToolHandler::ReleaseCanvas() {
    if (m_canvas) m_canvas->Release();
    m_canvas.reset();
}

bool CQD_SoftPen_ToolHandler::InVisibleArea(IQD_PageView* view, const QPoint& point) {
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    return view->PageRectToDevice(visible).contains(point);
}

bool CQD_SoftPen_ToolHandler::StartCanvas(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    if (!sdk) return false;
    const XK::CFX_RectF box = sdk->GetBox(0);
    const int x = static_cast<int>(box.left), y = static_cast<int>(box.top);
    const XK::FX_RECT area{x, y, x + static_cast<int>(box.width), y + static_cast<int>(box.height)};
    const QWidget* widget = view->GetDisplayView();
    const float ratio = widget ? static_cast<float>(widget->devicePixelRatioF()) : 1.0f;
    const int dpi = GetLogicalDpiX();
    const float zoom = view->GetZoom();
    const float unlimited = static_cast<float>(dpi) / 25.4f * zoom * ratio;
    m_canvasScale = SoftPenCanvasScale(area, dpi, zoom, ratio);
    // Device pixels (logical) per canvas pixel, for the preview's widths.
    m_previewFactor = static_cast<float>(dpi) / 25.4f * zoom / m_canvasScale;
    m_canvas = std::make_unique<XK::CInkCanvas>();
    if (m_clock) m_canvas->SetClock(m_clock);
    if (!m_canvas->Begin(area, XK::CFX_Matrix(m_canvasScale, 0, 0, m_canvasScale, 0, 0))) {
        m_canvas.reset();
        return false;
    }
    m_canvas->SetPenSize(m_size);
    m_canvas->SetColor(PenColor(false));
    // Widths in canvas pixels: the zoom's range, lowered with the canvas.
    m_canvas->SetScale(zoom * ratio * (m_canvasScale / unlimited));
    return true;
}

void CQD_SoftPen_ToolHandler::TakeDrawing() {
    if (!m_canvas) return;
    XK::FX_RECT box;
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = m_canvas->TakeBitmap(box);
    if (bitmap && m_view) CreateSoftPenAnnot(m_view, *bitmap, box);
}

bool CQD_SoftPen_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view || !IsInPageRect(view, point)) return true;
    if (view->GetZoom() > 4.0f) {
        ShowAnnotMessage(m_app, QObject::tr(kZoomMessage));
        return true;
    }
    if (!InVisibleArea(view, point) || !CanDrawOn(view)) return true;
    if (m_view && m_view != view) {
        m_strokes.clear();
        m_current.clear();
        m_started = false;
        TakeDrawing();
        ReleaseCanvas();
        m_view = nullptr;
    }
    m_capture = true;
    m_current.clear();
    if (!m_started) {
        ReleaseCanvas();
        if (!StartCanvas(view)) {
            m_capture = false;
            return true;
        }
        m_started = true;
    }
    m_canvas->BeginStroke(ToPage(view, point));
    RepaintView(view);
    m_view = view;
    m_button = true;
    return true;
}

bool CQD_SoftPen_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(m_cursor);
    if (!m_button || !m_started || !m_canvas || !view) return false;
    if (view != m_view) {
        if (!m_current.empty()) m_strokes.push_back(std::move(m_current));
        m_current.clear();
        return true;
    }
    if (IsInPageRect(view, point) && InVisibleArea(view, point)) {
        ClearAnnotSelection(m_app);
        std::vector<XK::InkPoint> added;
        m_canvas->AddStrokePoint(ToPage(view, point), added);
        m_current.insert(m_current.end(), added.begin(), added.end());
        // Only the new segments are painted again.
        if (QWidget* widget = view->GetDisplayView(); widget && !added.empty()) {
            const XK::CFX_Matrix display = view->GetDisplayMatrix();
            QRectF dirty;
            float widest = 0;
            for (const XK::InkPoint& p : added) {
                float x = p.x, y = p.y;
                display.TransformPoint(x, y);
                dirty = dirty.isNull() ? QRectF(x, y, 0, 0) : dirty.united(QRectF(x, y, 0, 0));
                widest = std::max(widest, p.width * m_previewFactor);
            }
            const double grow = widest / 2 + 2;
            widget->update(dirty.adjusted(-grow, -grow, grow, grow).toAlignedRect());
        }
    }
    return false;
}

bool CQD_SoftPen_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    m_button = false;
    if (!view || view != m_view) return true;
    if (!m_current.empty() || !m_strokes.empty() || (m_canvas && m_canvas->HasOpenStroke())) {
        if (!IsInPageRect(view, point) || !InVisibleArea(view, point)) {
            if (!m_current.empty()) m_strokes.push_back(std::move(m_current));
            m_current.clear();
            return false;
        }
        std::vector<XK::InkPoint> added;
        if (m_canvas) m_canvas->EndStroke(ToPage(view, point), added);
        m_current.insert(m_current.end(), added.begin(), added.end());
        if (!m_current.empty()) m_strokes.push_back(std::move(m_current));
        m_current.clear();
        if (IQD_OFD_Document* document = OfdDocumentOf(view)) {
            document->SetModified(true);
            document->UpdateView(true);
        }
        RepaintView(view);
    } else {
        ReleaseCanvas();
        m_started = m_capture = false;
    }
    return true;
}

bool CQD_SoftPen_ToolHandler::OnRButtonDown(IQD_PageView*, const QPoint&) {
    m_button = false;
    return true;
}

bool CQD_SoftPen_ToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    if (!HasPendingStrokes()) {
        m_current.clear();
        m_strokes.clear();
        ReleaseCanvas();
        m_view = nullptr;
        m_started = m_capture = false;
        return true;
    }
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    QWidget* widget = view ? view->GetDisplayView() : nullptr;
    const int chosen = ui ? ui->ShowContextMenu(QStringLiteral("SoftPen"), widget, point.x(), point.y()) : 0;
    if (chosen == kCommandCancel) {
        IQD_PageView* pending = m_view;
        m_current.clear();
        m_strokes.clear();
        ReleaseCanvas();
        m_view = nullptr;
        m_started = m_capture = false;
        RepaintView(pending);
    } else if (chosen == kCommandFinish) {
        m_current.clear();
        m_strokes.clear();
        TakeDrawing();
        ReleaseCanvas();
        m_view = nullptr;
        m_started = m_capture = false;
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
        QPointF from = run.empty() ? QPointF() : toDevice(run[0]);
        for (size_t i = 1; i < run.size(); ++i) {
            const QPointF to = toDevice(run[i]);
            const double width = run[i - 1].width * m_previewFactor;
            const double reach = width / 2 + 1;
            if (area.isEmpty() || QRectF(from, to).normalized().adjusted(-reach, -reach, reach, reach).intersects(area)) {
                pen.setWidthF(width);
                painter->setPen(pen);
                painter->drawLine(from, to);
            }
            from = to;
        }
    };
    for (const auto& stroke : m_strokes) drawRun(stroke);
    drawRun(m_current);
    painter->restore();
    return true;
}

void CQD_SoftPen_ToolHandler::CommitStroke() {
    if (HasPendingStrokes()) {
        m_current.clear();
        m_strokes.clear();
        TakeDrawing();
    }
    ReleaseCanvas();
    m_current.clear();
    m_strokes.clear();
    m_button = m_started = m_capture = false;
    m_view = nullptr;
    if (IQD_OFD_Document* document = ActiveOfdDocument(m_app)) document->ClearAnnotSelection();
}

void CQD_SoftPen_ToolHandler::SetPenSize(int size) {
    CommitStroke();
    m_size = std::clamp(size, 0, 2);
    m_current.clear();
    m_strokes.clear();
    ReleaseCanvas();
    m_started = false;
}

void CQD_SoftPen_ToolHandler::ReloadPenStyle() {
    LoadAnnotToolStyle(m_app, QStringLiteral("SoftPen"), m_style);
    if (m_canvas) m_canvas->SetColor(PenColor(true));
}

IQD_Annot* CQD_SoftPen_ToolHandler::CreateSoftPenAnnot(IQD_PageView* view, const XK::CFX_DIBitmap& bitmap,
                                                      const XK::FX_RECT& box) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page || !OfdDocumentOf(view)) return nullptr;
    // The canvas lies in page coordinates; the picture is stored as the
    // turned page shows it, which the upright matrix turns back.
    const int quarter = PageQuarterTurns(view);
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
    annot->SetBoundary(XK::CFX_RectF{static_cast<float>(box.left), static_cast<float>(box.top), w, h});
    if (!AddPictureObject(annot, png, L"png", UprightImageMatrix(w, h, quarter), m_style.Alpha)) {
        DiscardNewAnnot(m_app, view, annot);
        return nullptr;
    }
    FinishCreation(m_app, view, annot);
    RepaintView(view);
    return annot;
}
