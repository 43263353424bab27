#include "app/ExportNaming.h"

#include "app/SafeFileWriter.h"

QString FormatSuffix(int formatCode) {
    switch (formatCode) {
        case kExportBmp: return QStringLiteral(".bmp");
        case kExportPng: return QStringLiteral(".png");
        case kExportTiff: return QStringLiteral(".tif");
        case kExportPdf: return QStringLiteral(".pdf");
        case kExportOfd: return QStringLiteral(".ofd");
        case kExportText: return QStringLiteral(".txt");
        default: return QStringLiteral(".jpg");
    }
}

QString MakeUniqueName(const QString& folder, const QString& name, const QString& suffix) {
    QString candidate = folder + name + suffix;
    if (!PathIsTaken(candidate)) return candidate;
    const QString copyName = name + QStringLiteral(" - 副本 ");
    candidate = folder + copyName + suffix;
    for (int n = 2; PathIsTaken(candidate); ++n)
        candidate = folder + copyName + QStringLiteral("(%1)").arg(n) + suffix;
    return candidate;
}
