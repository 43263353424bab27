// Opening an OFD package file as the command line and silent printing do,
// without a window: the parser (with a seal proxy, when given, so that
// signed packages draw their seals), its first document, and the checks a
// window's open makes that need no answer from the user. A package that
// would need a password or certificate (an envelope, Encryptions.xml) is
// refused, since nobody can be asked. Widget-free; the caller's thread.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "app/helpers/DocumentPermissions.h"
#include "ofd/package/IESealProxy.h"

namespace XK {
class CDocument;
class CParser;
}  // namespace XK

enum class PackageOpenResult {
    kOpened = 0,
    kCannotOpen,     // no package there, or not one that opens
    kProtected,      // needs a password or certificate
    kNoDocument,     // no document the package can read
    kOutsidePeriod,  // outside the document's validity period
};

// An opened package. The parser goes before the seal proxy it holds.
struct OpenedPackage {
    OpenedPackage();
    ~OpenedPackage();
    OpenedPackage(const OpenedPackage&) = delete;
    OpenedPackage& operator=(const OpenedPackage&) = delete;

    std::unique_ptr<XK::IESealProxy> sealProxy;
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
    DocumentPermissions permissions;
};

// Opens path into opened (the proxy, may be null, is handed to the
// parser). notes, when given, receives why it failed ("path: reason") and
// the first few of the package's diagnostics.
PackageOpenResult OpenPackageFile(const QString& path, std::unique_ptr<XK::IESealProxy> sealProxy,
                                  OpenedPackage& opened, QStringList* notes = nullptr);
