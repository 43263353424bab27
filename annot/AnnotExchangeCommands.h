// The commands "导入" (10977) and "导出" (10976) of the annotation module:
// annotations of the active OFD document exchanged with annotation exchange
// files (.ffd). The export writes the document with its unsaved changes
// into memory, has the library make the exchange package there and writes
// it beside the chosen file, which it then replaces; nothing goes to the
// data folder. Seal placeholders ("SignAdjust"), signature stamps
// ("SignatureInFile") and "xkj" paths never travel. The import adds the
// file's annotations page by page, after which every page view reads its
// annotations again. GUI thread only.
#pragma once

#include <QString>

struct AnnotUiSeams;
class IQD_App;

namespace XK {
class CAnnot;
}

inline constexpr int kCommandAnnotExport = 10976;
inline constexpr int kCommandAnnotImport = 10977;

// Whether the annotation travels through an exchange file.
bool PassesExchangeFilter(XK::CAnnot* annot);

bool IsExchangeCommandEnabled(IQD_App* app, int id);
bool ExecuteExchangeCommand(IQD_App* app, int id);

// The steps, with the module's dialogs and messages.
void ImportAnnots(IQD_App* app, const AnnotUiSeams& ui);
void ExportAnnots(IQD_App* app, const AnnotUiSeams& ui);
// The target the user chose, or empty (cancelled, or a folder that cannot
// be written, which is said).
QString ChooseExportPath(IQD_App* app, const AnnotUiSeams& ui);
// The path the save dialog proposes: "<folder>/<base>_annots.ffd" beside the
// source (only its last suffix dropped), or the desktop's
// "/未命名_annots.ffd" without one.
QString ProposedExportPath(const QString& source);
