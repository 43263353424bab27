/*
 * Lets images, plain text and CEB files be opened by turning them into OFD packages first. The
 * filter items built at construction serve both the open dialog and the suffix test of
 * GetFilterForFile. OpenDocument picks a free name, has the converter write the package there and
 * hands that package to the main frame, so what is opened is the new file and not the source.
 */
#include "app/convert/CQD_Convertor_FileTypeControl.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/SafeFileWriter.h"
#include "docview/IQD_OFD_Convertor.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_Convertor_FileTypeControl", text); }

}  // namespace

CQD_Convertor_FileTypeControl::CQD_Convertor_FileTypeControl(IQD_App* app, IQD_OFD_Convertor* convertor)
    : m_app(app), m_convertor(convertor) {
    m_items[0] = std::make_unique<FileFilterItem>(Tr("*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif"),
                                                  Tr("Image Files(*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif)"),
                                                  Tr("图像文件(*.bmp *.jpg *.jpeg *.png *.tiff *.tif *.gif)"));
    m_items[1] = std::make_unique<FileFilterItem>(QStringLiteral("*.txt"), QStringLiteral("Text Files(*.txt)"),
                                                  QStringLiteral("文本文件(*.txt)"));
    m_items[2] = std::make_unique<FileFilterItem>(QStringLiteral("*.ceb"), QStringLiteral("Ceb Files(*.ceb)"),
                                                  QStringLiteral("Ceb文件(*.ceb)"));
}

CQD_Convertor_FileTypeControl::~CQD_Convertor_FileTypeControl() = default;

FileFilterItem* CQD_Convertor_FileTypeControl::GetFilterInfo(int index) {
    return index >= 0 && index < 3 ? m_items[index].get() : nullptr;
}

bool CQD_Convertor_FileTypeControl::GetFilterForFile(const QString& path, bool& /*isPackage*/) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) return false;
    // Built in the form the items use for their patterns: "scan.TIF" gives "*.tif".
    const QString probe = QStringLiteral("*.%1").arg(suffix.toLower());
    for (const auto& item : m_items)
        if (item->patterns.contains(probe, Qt::CaseInsensitive)) return true;
    return false;
}

QString CQD_Convertor_FileTypeControl::TargetFor(const QString& source) {
    const QFileInfo info(source);
    // Only the last suffix is dropped: /d/a.b.txt gives /d/a.b.ofd, or /d/a.b#.ofd while that is
    // taken.
    QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    while (PathIsTaken(base + QStringLiteral(".ofd"))) base += QLatin1Char('#');
    return base + QStringLiteral(".ofd");
}

bool CQD_Convertor_FileTypeControl::OpenDocument(const QString& path, QIODevice* device) {
    // The conversion reads from a path, so a call that brings a device is refused.
    if (device || !m_convertor || path.isEmpty()) return false;
    const QString target = TargetFor(path);
    // No window is passed but progress is asked for, which lets the converter make and close one
    // of its own.
    if (!m_convertor->Convert(path, target, nullptr, true)) return false;
    IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr;
    return frame && frame->OpenDocument(target);
}
