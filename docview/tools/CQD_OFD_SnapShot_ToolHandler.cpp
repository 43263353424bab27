/*
 * Turns a dragged rectangle or a double-clicked page into a picture for a file or the clipboard.
 * Both gestures end in Capture, which takes a rectangle in view pixels, converts it to page
 * coordinates, renders it and keeps the result in m_last. The application's snapshot setting then
 * picks the destination. A flag links the double-click to the next press, which is swallowed so
 * that it does not begin a new band.
 */
#include "docview/tools/CQD_OFD_SnapShot_ToolHandler.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "app/SafeFileWriter.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/tools/CSnapShotMsgDlg.h"
#include "docview/tools/ViewToolRendering.h"
#include "ofd/page/CPage.h"

void CQD_OFD_SnapShot_ToolHandler::Activate() {
    if (auto* document = dynamic_cast<CQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr)) {
        document->ClearAnnotSelection();
        document->RefreshPages();
    }
}

bool CQD_OFD_SnapShot_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // The press that follows a double-click starts no band.
    if (m_doubleClicked) {
        // Cleared on use, so just one press is skipped.
        m_doubleClicked = false;
        return false;
    }
    return m_band.Press(view, point);
}

bool CQD_OFD_SnapShot_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    // The cross cursor appears while hovering too, before a band exists.
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(Qt::CrossCursor);
    if (m_band.IsDragging()) m_band.Move(point);
    return true;
}

bool CQD_OFD_SnapShot_ToolHandler::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) {
    // A plain click gives a band one pixel wide and high, which is discarded without a capture.
    if (!m_band.IsDragging() || !m_band.IsLarge()) {
        m_band.End();
        return false;
    }
    // The rectangle has to be read before End() clears the points. The band keeps its view, which
    // RepaintAround still needs to erase the outline.
    const QRect rect = m_band.Rect();
    IQD_PageView* page = m_band.GetPageView();
    m_band.End();
    m_band.RepaintAround(rect);
    Capture(page, rect);
    return true;
}

bool CQD_OFD_SnapShot_ToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    // The first press of the double-click may have started a band, so it is ended before the page
    // is captured.
    m_band.End();
    m_doubleClicked = true;
    if (!PageRectContains(view, point)) return false;
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* sdkPage = page ? page->GetSdkPage() : nullptr;
    if (!sdkPage) return true;
    XK::CFX_RectF visible;
    sdkPage->GetVisibleBox(visible);
    // The visible box is in page units, while Capture expects view pixels and converts back
    // itself.
    Capture(view, view->PageRectToDevice(visible));
    return true;
}

bool CQD_OFD_SnapShot_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!view) return false;
    if (m_band.IsDragging()) m_band.Draw(painter);
    return true;
}

void CQD_OFD_SnapShot_ToolHandler::Capture(IQD_PageView* view, const QRect& rect) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page || !m_app) return;
    IQD_Base_Document* document = m_app->GetActiveDocument();
    // The save dialog starts in the folder of the active document's source file, or gets an empty
    // folder when no document is active.
    const QString folder = document ? QFileInfo(document->GetSourceFileName()).absolutePath() : QString();
    const XK::CFX_RectF area = view->DeviceRectToPage(rect.left(), rect.top(), rect.right(), rect.bottom());
    if (m_app->IsSnapshotToFile()) {
        const QString path = ShowSaveFileDialog(m_app, nullptr, QObject::tr("选择保存位置"), folder,
                                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp")});
        // Cancelling returns before anything is rendered, so the previous picture stays in m_last.
        if (path.isEmpty()) return;
        m_last = BitmapToImage(RenderSnapshotArea(page, area).get());
        if (!m_last.isNull()) WriteImage(m_last, path);
        return;
    }
    m_last = BitmapToImage(RenderSnapshotArea(page, area).get());
    if (m_last.isNull()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setPixmap(QPixmap::fromImage(m_last));
    IQD_RegistryManager* settings = m_app->GetRegistryManager();
    // The note is shown by default: a setting that was never stored reads as true.
    if (settings->Value(QStringLiteral("bShowSnapShotMsg"), true, QStringLiteral("prefersetting")).toBool()) {
        CSnapShotMsgDlg note(m_app);
        note.exec();
    }
}

// Encodes the whole picture in memory before the target is opened, so an encoding failure leaves
// the disk untouched.
bool CQD_OFD_SnapShot_ToolHandler::WriteImage(const QImage& image, const QString& path) {
    // The format follows the name's last three characters, in any case.
    const QString suffix = path.right(3).toLower();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool encoded = false;
    if (suffix == QLatin1String("jpg")) {
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(75);
        encoded = writer.write(image);
    } else if (suffix == QLatin1String("bmp") || suffix == QLatin1String("png")) {
        QImageWriter writer(&buffer, suffix.toLatin1());
        encoded = writer.write(image);
    } else {
        // Reached by other endings, such as "photo.jpeg", whose last three characters are "peg";
        // here the full suffix "jpeg" names the format. Converting to RGB32 drops the alpha
        // channel.
        QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
        encoded = writer.write(image.convertToFormat(QImage::Format_RGB32));
    }
    if (!encoded) return false;
    // Written beside the target and renamed: a failure leaves what was there.
    CSafeFileWriter file;
    // The steps short-circuit: Commit runs only after Open and Write have succeeded.
    return file.Open(path, TargetRule::kReplace) && file.Write(bytes) && file.Commit();
}
