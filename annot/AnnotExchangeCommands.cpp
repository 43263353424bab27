/*
 * Moves annotations between the active OFD document and .ffd files, one command for each
 * direction. ExecuteExchangeCommand picks the dialogs and messages (the module's, or the defaults
 * when the module is not found) and hands them to ImportAnnots or ExportAnnots. Import changes the
 * open model and then refreshes views, panel and modified state; export works from an in-memory
 * copy. IsExchangeCommandEnabled answers from permissions and, for the export, from whether an
 * annotation that passes the filter exists.
 */
#include "annot/AnnotExchangeCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "annot/AnnotUiSeams.h"
#include "annot/CQD_BA_Instance.h"
#include "app/IQD_App.h"
#include "app/SafeFileWriter.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CAnnotExchange.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CPage.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("AnnotExchange", text); }

// Null without an app, without an active document, or when that document is not an OFD one, so
// callers need a single null check.
IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

// Whether an annotation of the document passes the filter (pages in order,
// each page's annotations from the last).
bool HasExchangeableAnnot(XK::CDocument* model) {
    if (!model) return false;
    for (int i = 0; i < model->GetPageCount(); ++i) {
        XK::CPage* page = model->GetPage(i);
        if (!page) continue;
        for (XK::CAnnots* list : model->GetPageAnnotLists(page))
            for (int j = list->GetAnnotCount() - 1; j >= 0; --j)
                if (PassesExchangeFilter(list->GetAnnot(j))) return true;
    }
    // Reached also when annotations exist but the filter turns all of them away, as with a
    // document holding only "SignAdjust" stamps; the export then stays disabled.
    return false;
}

bool HasAnnotLists(XK::CDocument* model) {
    // Either source is enough: page lists counted in the loaded annotations, or an annotations
    // directory on the model even while that count is 0.
    return model && ((model->GetAnnotations() && model->GetAnnotations()->GetPageAnnotsCount() > 0) ||
                     model->GetAnnotationsDir());
}

// Reads the whole stream from offset 0. Null, empty, incompletely read and larger than int allows
// all give the same empty array, which ExportAnnots takes as failure.
QByteArray StreamBytes(XK::IFileStream* stream) {
    QByteArray bytes;
    if (!stream) return bytes;
    const XK::FileSize size = stream->GetSize();
    if (size <= 0 || size > std::numeric_limits<int>::max()) return bytes;
    bytes.resize(static_cast<qsizetype>(size));
    if (!XK::ReadExact(stream, bytes.data(), 0, static_cast<size_t>(size))) bytes.clear();
    return bytes;
}

}  // namespace

bool PassesExchangeFilter(XK::CAnnot* annot) {
    if (!annot) return false;
    const std::wstring subtype = annot->GetSubtype();
    // Type and subtype must match together: an annotation of another type whose subtype is
    // "SignAdjust" still passes.
    if (annot->GetType() == XK::kAnnotStamp && (subtype == L"SignAdjust" || subtype == L"SignatureInFile"))
        return false;
    return !(annot->GetType() == XK::kAnnotPath && subtype == L"xkj");
}

bool IsExchangeCommandEnabled(IQD_App* app, int id) {
    IQD_OFD_Document* document = ActiveOfd(app);
    if (!document || document->GetDocType() != 2) return false;
    // Import needs both rights because it changes the document's annotations; export below has its
    // own right and also needs something to export.
    if (id == kCommandAnnotImport)
        return document->HasPermission(kPermissionEdit) && document->HasPermission(kPermissionAnnot);
    if (id == kCommandAnnotExport) {
        XK::CDocument* model = document->GetSdkDocument();
        return document->HasPermission(kPermissionExport) && HasAnnotLists(model) && HasExchangeableAnnot(model);
    }
    return false;
}

bool ExecuteExchangeCommand(IQD_App* app, int id) {
    IQD_OFD_Document* document = ActiveOfd(app);
    if (!document) return false;
    auto* module = app ? dynamic_cast<CQD_BA_Instance*>(app->FindInstance(QStringLiteral("OFD_BaseAnnot"))) : nullptr;
    const AnnotUiSeams ui = module ? module->Seams() : AnnotUiSeams::Defaults(app);
    if (id == kCommandAnnotImport) {
        ImportAnnots(app, ui);
        // True tells that the command was taken, not that annotations came in: a cancelled dialog
        // or a failed import ends here too.
        return true;
    }
    if (id == kCommandAnnotExport) {
        if (!HasAnnotLists(document->GetSdkDocument())) return false;
        ExportAnnots(app, ui);
        return true;
    }
    return true;
}

void ImportAnnots(IQD_App* app, const AnnotUiSeams& ui) {
    IQD_OFD_Document* document = ActiveOfd(app);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!model) return;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = ui.openFile(Tr("选择注释文件"), desktop, Tr("所有文件 (*.ffd)"));
    if (path.isEmpty()) return;
    // Only a regular file is read; anything else reaches the library as no
    // stream (code 1).
    XK::IFileStream* stream =
        QFileInfo(path).isFile() ? XK::OpenFileStream(path.toStdWString(), XK::kFileReadOnly) : nullptr;
    const int32_t result = XK::CAnnotExchange().ImportAnnotations(model, stream);
    switch (result) {
        case XK::kExchangeOk: {
            document->SetModified(true);
            // The page views still show the annotations from before the import, so they reload
            // ahead of the repaint and the panel update below. Pages without an OFD view are
            // skipped.
            for (int i = 0; i < document->GetPageCount(); ++i)
                if (auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(i))) view->ReloadAnnots();
            document->UpdateView(true);
            if (IQD_PageView* current = document->GetCurrentPageView())
                if (QWidget* widget = current->GetDisplayView()) widget->update();
            if (IQD_AnnotsPanel* panel = FindAnnotsPanel(app, document)) panel->UpdatePanel(document);
            document->SetModified(true);
            ui.message(Tr("导入成功"));
            break;
        }
        case 1: ui.message(Tr("导入失败,无效的参数")); break;
        case 2: ui.message(Tr("导入失败, 注释文件错误")); break;
        case 5: ui.message(Tr("导入失败，没有注释可导入")); break;
        case 6: ui.message(Tr("导入失败，注释文件错误")); break;
        case 7: ui.message(Tr("没有导入注释")); break;
        default: break;
    }
}

QString ProposedExportPath(const QString& source) {
    if (source.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/未命名_annots.ffd");
    const QFileInfo info(source);
    // "/docs/report.v2.ofd" gives "/docs/report.v2_annots.ffd". Both values go in through one arg
    // call, so a "%2" inside the folder name is not itself replaced.
    return QStringLiteral("%1/%2_annots.ffd").arg(info.absolutePath(), info.completeBaseName());
}

QString ChooseExportPath(IQD_App* app, const AnnotUiSeams& ui) {
    IQD_OFD_Document* document = ActiveOfd(app);
    const QString proposed = ProposedExportPath(document ? document->GetSourceFileName() : QString());
    const QString chosen = ui.saveFile(Tr("选择导出路径"), proposed, {QStringLiteral("ffd")});
    // A cancelled dialog skips the folder test. A refused folder also ends in an empty path, so
    // ExportAnnots stops without a second message.
    if (!chosen.isEmpty() && !ui.dirWritable(QFileInfo(chosen).absolutePath())) {
        ui.message(Tr("此路径没有写文件权限，请重新选择"));
        return QString();
    }
    return chosen;
}

void ExportAnnots(IQD_App* app, const AnnotUiSeams& ui) {
    IQD_OFD_Document* document = ActiveOfd(app);
    if (!document) return;
    const QString target = ChooseExportPath(app, ui);
    if (target.isEmpty()) return;
    // The document with its unsaved changes, in memory only.
    XK::CStreamRef source = document->SaveCopyToMemory();
    if (!source) {
        ui.message(Tr("导出失败"));
        return;
    }
    // The local reference keeps the output alive past ExportAnnotations, so StreamBytes can read
    // the package afterwards.
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"annots.ffd");
    const int32_t result =
        XK::CAnnotExchange().ExportAnnotations(source.Get()->Retain(), XK::DocRef{0, -1}, output.Get(), nullptr);
    bool written = false;
    if (result == XK::kExchangeOk) {
        const QByteArray bytes = StreamBytes(output.Get());
        CSafeFileWriter writer;
        // The chain stops at the first failure: an empty package never opens the target, and
        // Commit is reached only after Write has succeeded.
        written = !bytes.isEmpty() && writer.Open(target, TargetRule::kReplace) && writer.Write(bytes) &&
                  writer.Commit();
    }
    ui.message(written ? Tr("导出成功") : Tr("导出失败"));
}
