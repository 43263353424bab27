// What the document-structure panels share about their window's document:
// the document kinds and permission bits they test, and the destination of
// the current view that new entries and re-aimed ones go to.
#pragma once

#include <cstdint>

#include "app/helpers/DocumentPermissions.h"

class IQD_App;
class IQD_Base_Document;
class IQD_OFD_PageView;
class IQD_PanelWidget;

namespace XK {
class CDest;
class CDocument;
}  // namespace XK

// IQD_Base_Document::GetDocType.
inline constexpr int kPanelOfdDocument = 2;
inline constexpr int kPanelPdfDocument = 3;
// HasPermission bits, as the document permissions name them.
inline constexpr uint32_t kPanelEditPermission = kPermissionEdit;
inline constexpr uint32_t kPanelAnnotPermission = kPermissionAnnot;

// The model document of an OFD document; null for any other.
XK::CDocument* PanelSdkDocument(IQD_Base_Document* document);
// A destination of type XYZ to the view of the page view (the current one
// of the document when view is null): the ID of its page, the left and top
// of the page's visible part (page units) and the view's zoom. False, dest
// untouched, without an OFD page view.
bool CurrentViewDest(IQD_Base_Document* document, XK::CDest& dest, IQD_OFD_PageView* view = nullptr);
// The page widget of that key of the side panel of the window showing the
// document; null when the window or the page is not there.
IQD_PanelWidget* FindDocumentPanel(IQD_App* app, IQD_Base_Document* document, const char* key);
