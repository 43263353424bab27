// The one way a new OFD annotation record is made on a page: appended to the
// page's annotation list (the document's annotation index and the page's
// list made when missing), with Creator the user's name, LastModDate now,
// the subtype and ReadOnly off. GUI thread only.
#pragma once

#include <QString>

class IQD_App;

namespace XK {
class CAnnot;
class CDocument;
}  // namespace XK

// On the active document's page; null without an OFD document, for a page
// index out of range, or when the page's list can be neither found nor
// made.
XK::CAnnot* CreateSdkAnnotation(IQD_App* app, int pageIndex, const QString& subtype, int type);
// The same on a given document.
XK::CAnnot* CreateSdkAnnotation(IQD_App* app, XK::CDocument* document, int pageIndex, const QString& subtype,
                                int type);
