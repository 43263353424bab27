// The export format codes and the naming rules of export output files.
//
// MakeUniqueName looks at the file system; the rest is pure.
#pragma once

#include <functional>

#include <QString>

// The export format codes.
inline constexpr int kExportJpeg = 1;
inline constexpr int kExportBmp = 2;
inline constexpr int kExportPng = 3;
inline constexpr int kExportTiff = 4;
inline constexpr int kExportPdf = 5;
inline constexpr int kExportOfd = 6;
inline constexpr int kExportText = 7;

// ".jpg" (1), ".bmp" (2), ".png" (3), ".tif" (4), ".pdf" (5), ".ofd" (6),
// ".txt" (7); ".jpg" for any other code.
QString FormatSuffix(int formatCode);

// folder + name + suffix when no file is there; else name + " - 副本 " (a
// blank, a hyphen, a blank, the two characters and a trailing blank); else
// that name + "(2)", "(3)", ... : the first path where nothing is (a
// dangling symbolic link counts as something). The
// parts are joined as given: the caller supplies the separator.
QString MakeUniqueName(const QString& folder, const QString& name, const QString& suffix);

// The name part of an export's files: the complete base name of the source
// file, tr("未命名") for a document without one.
QString ExportBaseName(const QString& sourcePath);

// Page-image names: "/<name>_page<N>" for one page (1-based), and
// "/<name>_page<first>-<last>" for a long picture of pages first..last.
QString PageImageNamePart(const QString& name, int page);
QString LongPictureNamePart(const QString& name, int firstPage, int lastPage);
// "<base>_Page_<N>.<suffix>" (suffix without the dot).
QString DocumentImageName(const QString& base, int page, const QString& suffix);

// Asked once whether an existing file at a path may be overwritten; true
// for yes.
using OverwriteQuestion = std::function<bool(const QString& path)>;

// The output path of a single-file export: folder ("/" added unless it ends
// in "/" or a backslash) + ExportBaseName(source) + FormatSuffix(code). When a file
// is there and ask declines (or there is no ask), the copy name of
// MakeUniqueName.
QString MakeOutputPath(const QString& sourcePath, const QString& folder, int formatCode,
                       const OverwriteQuestion& ask);

// The targets of one page-image run: the user is asked at most once, at the
// first target that exists; "yes" overwrites that and every later existing
// target, "no" gives each of them its copy name.
class ExportTargetResolver {
public:
    ExportTargetResolver(QString folder, QString suffix, OverwriteQuestion ask);
    // folder + namePart + suffix, or its copy name as above.
    QString Resolve(const QString& namePart);
    // Whether the run overwrites existing targets.
    bool Overwrites() const { return m_overwrite; }

private:
    QString m_folder;
    QString m_suffix;
    OverwriteQuestion m_ask;
    bool m_askPending = true;
    bool m_overwrite = false;
};
