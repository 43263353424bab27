// What an OFD document's Permissions part grants, read from the model
// without widgets: the export manager, the document window and the tools
// ask it through these functions. Runs on the document's thread.
#pragma once

#include <cstdint>

#include <QString>

namespace XK {
class CDocument;
}  // namespace XK

// Permission bits of OFD documents.
inline constexpr uint32_t kPermissionPrint = 0x04;
inline constexpr uint32_t kPermissionEdit = 0x08;
inline constexpr uint32_t kPermissionExport = 0x10;
inline constexpr uint32_t kPermissionAnnot = 0x20;
inline constexpr uint32_t kPermissionSign = 0x100;
inline constexpr uint32_t kPermissionWatermark = 0x200;
inline constexpr uint32_t kPermissionPrintScreen = 0x400;
inline constexpr uint32_t kPermissionAll = kPermissionPrint | kPermissionEdit | kPermissionExport |
                                           kPermissionAnnot | kPermissionSign | kPermissionWatermark |
                                           kPermissionPrintScreen;

// The message of a document opened outside its validity period.
QString OutsideValidPeriodText();

// What a document's Permissions part grants: the permission bits (all
// without the part), the print copies (-1 unlimited) and whether today lies
// outside its validity period (an empty bound is none; a date that is not
// understood is logged and ignored).
struct DocumentPermissions {
    uint32_t bits = kPermissionAll;
    int printCopies = -1;
    bool outsidePeriod = false;
};
DocumentPermissions ReadDocumentPermissions(XK::CDocument* document);
