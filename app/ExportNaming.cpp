/*
 * Builds the names of exported files and decides between overwriting and a free copy name.
 * MakeOutputPath settles a single file, while ExportTargetResolver settles a series and remembers
 * the user's answer. Both fall back on MakeUniqueName.
 */
#include "app/ExportNaming.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/SafeFileWriter.h"

QString FormatSuffix(int formatCode) {
    switch (formatCode) {
        case kExportBmp: return QStringLiteral(".bmp");
        case kExportPng: return QStringLiteral(".png");
        case kExportTiff: return QStringLiteral(".tif");
        case kExportPdf: return QStringLiteral(".pdf");
        case kExportOfd: return QStringLiteral(".ofd");
        case kExportText: return QStringLiteral(".txt");
        // An unlisted code is treated as JPEG.
        default: return QStringLiteral(".jpg");
    }
}

// The folder must end in a separator unless the name begins with one. For "/out/", "a" and ".pdf",
// the tries are "a.pdf", "a - 副本 .pdf", "a - 副本 (2).pdf" and so on.
QString MakeUniqueName(const QString& folder, const QString& name, const QString& suffix) {
    QString candidate = folder + name + suffix;
    if (!PathIsTaken(candidate)) return candidate;
    const QString copyName = name + QStringLiteral(" - 副本 ");
    candidate = folder + copyName + suffix;
    for (int n = 2; PathIsTaken(candidate); ++n)
        candidate = folder + copyName + QStringLiteral("(%1)").arg(n) + suffix;
    return candidate;
}

QString ExportBaseName(const QString& sourcePath) {
    if (sourcePath.isEmpty()) return QCoreApplication::translate("ExportNaming", "未命名");
    // Only the last suffix is cut: "a.b.ofd" gives "a.b".
    return QFileInfo(sourcePath).completeBaseName();
}

QString PageImageNamePart(const QString& name, int page) {
    // The leading slash joins the part to a folder given without one.
    return QCoreApplication::translate("ExportNaming", "/%1_page%2").arg(name).arg(page);
}

QString LongPictureNamePart(const QString& name, int firstPage, int lastPage) {
    return QCoreApplication::translate("ExportNaming", "/%1_page%2-%3").arg(name).arg(firstPage).arg(lastPage);
}

QString DocumentImageName(const QString& base, int page, const QString& suffix) {
    // The dot is added here, so the suffix comes without it, unlike those of FormatSuffix.
    return QStringLiteral("%1_Page_%2.%3").arg(base).arg(page).arg(suffix);
}

QString MakeOutputPath(const QString& sourcePath, const QString& folder, int formatCode,
                       const OverwriteQuestion& ask) {
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\'))) dir += QLatin1Char('/');
    const QString name = ExportBaseName(sourcePath);
    const QString suffix = FormatSuffix(formatCode);
    const QString path = dir + name + suffix;
    // The question is put only for a taken path; a refusal or no callback leads to a copy name.
    if (!PathIsTaken(path) || (ask && ask(path))) return path;
    return MakeUniqueName(dir, name, suffix);
}

ExportTargetResolver::ExportTargetResolver(QString folder, QString suffix, OverwriteQuestion ask)
    : m_folder(std::move(folder)), m_suffix(std::move(suffix)), m_ask(std::move(ask)) {}

QString ExportTargetResolver::Resolve(const QString& namePart) {
    const QString plain = m_folder + namePart + m_suffix;
    // The first taken name settles the whole series: the answer is kept and no later name asks
    // again. Without a callback it counts as a refusal.
    if (m_askPending && PathIsTaken(plain)) {
        m_overwrite = m_ask && m_ask(plain);
        m_askPending = false;
    }
    if (m_overwrite) return plain;
    return MakeUniqueName(m_folder, namePart, m_suffix);
}
