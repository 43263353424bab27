/*
 * Claims PDF paths, opens them into windows and saves the active PDF document. Both open calls
 * keep the new document in a unique_ptr and end in ShowInWindow, which passes it to the window
 * factory or, without one, to BuildWindow; a failure before that deletes it. Saving starts from
 * the application's active document and picks the method by the target's suffix.
 */
#include "docview/pdf/CQD_PDF_FileTypeControl.h"

#include <QFileInfo>
#include <QIODevice>
#include <QObject>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_Provider.h"

CQD_PDF_FileTypeControl::CQD_PDF_FileTypeControl(IQD_App* app, WindowFactory windows)
    : m_app(app),
      m_windows(std::move(windows)),
      m_item(QObject::tr("*.pdf"), QObject::tr("PDF Files(*.pdf)"), QObject::tr("PDF文档(*.pdf)")) {}

CQD_PDF_FileTypeControl::~CQD_PDF_FileTypeControl() = default;

FileFilterItem* CQD_PDF_FileTypeControl::GetFilterInfo(int /*index*/) { return &m_item; }

bool CQD_PDF_FileTypeControl::GetFilterForFile(const QString& path, bool& /*isPackage*/) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) return false;
    // Compared with the whole of m_item.patterns, so that string must hold a single pattern.
    // "Report.v2.PDF" has the suffix "PDF", becomes "*.pdf" and matches.
    return QStringLiteral("*.%1").arg(suffix.toLower()).compare(m_item.patterns, Qt::CaseInsensitive) == 0;
}

// The document arrives already released from its unique_ptr, so the early exit has to delete it by
// hand.
bool CQD_PDF_FileTypeControl::BuildWindow(CQD_PDF_Document* document, const QString& title) {
    if (!m_app || !m_app->GetMainFrame()) {
        delete document;
        return false;
    }
    auto* frame = new CQD_PDF_ChildFrame(m_app, document, m_app->GetMainWindow());
    if (!CQD_ViewChildFrame::AddToMainWindow(m_app, frame, title)) return false;
    frame->GetPDFDisplayView()->Initialize();
    frame->UpdateStatusBar(true);
    IQD_ProviderMgr* providers = m_app->GetProviderMgr();
    // Without a provider the window still opens, with no tool set and no opened event sent.
    if (IQD_PDF_Provider* provider = providers ? providers->GetPDFProvider() : nullptr) {
        provider->SetCurrentTool(QStringLiteral("Hand"));
        provider->BroadcastDocumentOpened(document);
    }
    frame->ApplyViewPreferences();
    return true;
}

bool CQD_PDF_FileTypeControl::ShowInWindow(std::unique_ptr<CQD_PDF_Document> document, const QString& title) {
    if (!m_windows) return BuildWindow(document.release(), title);
    // The factory only borrows the pointer until it answers. On null the unique_ptr deletes the
    // document, so a factory that fails must not delete it too.
    if (!m_windows(document.get(), title)) return false;
    document.release();  // the window owns it now
    return true;
}

bool CQD_PDF_FileTypeControl::OpenDocument(const QString& path, QIODevice* device) {
    auto document = std::make_unique<CQD_PDF_Document>(m_app);
    if (device) {
        if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) return false;
        // Reading starts at the device's current position and must yield the full size: a
        // 1000-byte file already read up to byte 200 yields 800 and is refused. The device is
        // closed afterwards even when the caller had opened it.
        const qint64 size = device->size();
        const QByteArray bytes = device->read(size);
        device->close();
        if (size <= 0 || bytes.size() < size) return false;
        if (!document->OpenFromMemory(bytes.constData(), bytes.size())) return false;
        return ShowInWindow(std::move(document), QString());
    }
    if (!QFileInfo(path).isFile()) return false;
    if (!document->OpenDocument(path)) return false;
    document->SetFilePath(path);
    return ShowInWindow(std::move(document), QFileInfo(path).fileName());
}

bool CQD_PDF_FileTypeControl::OpenFromMemory(const char* data, qint64 size, const QString& title) {
    auto document = std::make_unique<CQD_PDF_Document>(m_app);
    if (!document->OpenFromMemory(data, size)) return false;
    return ShowInWindow(std::move(document), title.isEmpty() ? QObject::tr("无标题.pdf") : title);
}

bool CQD_PDF_FileTypeControl::CanSaveAs(const QString& suffix, IQD_Base_Document* document) {
    const QString lower = suffix.toLower();
    return document && document->GetDocType() == 3 &&
           (lower == QLatin1String("pdf") || lower == QLatin1String("ofd"));
}

bool CQD_PDF_FileTypeControl::SaveAs(const QString& path) {
    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!active || active->GetDocType() != 3) return false;
    // The cast is unchecked and rests on type 3 meaning CQD_PDF_Document, so no other document
    // class may answer that number.
    auto* document = static_cast<CQD_PDF_Document*>(active);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return document->SaveAs(path);
    if (suffix == QLatin1String("ofd")) return document->ConvertToOfd(path);
    return false;
}
