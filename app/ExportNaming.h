// The export format codes and the naming rules of export output files.
//
// MakeUniqueName looks at the file system; the rest is pure.
#pragma once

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
