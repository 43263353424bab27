/*
 * Opens an OFD package without a window and fills an OpenedPackage with the parser, its document
 * and the permissions. The steps run in a fixed order: create the parser, refuse protected
 * packages, fetch the document, then check its validity period. Each refusal has its own result
 * and, when the caller passes a list, a note that begins with the path.
 */
#include "app/helpers/OpenedPackage.h"

#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"

namespace {

// A failure shows this many of the package's diagnostics after its reason.
constexpr size_t kDiagnosticsShown = 5;

// The list is optional, so callers that do not want messages pass null.
void Note(QStringList* notes, const QString& text) {
    if (notes) notes->append(text);
}

// Does nothing without a list or diagnostics. At most the first five entries are added, indented
// by two spaces under the reason noted before them.
void NoteDiagnostics(QStringList* notes, const XK::SharedDiagnostics& diagnostics) {
    if (!diagnostics || !notes) return;
    const std::vector<XK::Diagnostic> entries = diagnostics->Entries();
    for (size_t i = 0; i < entries.size() && i < kDiagnosticsShown; ++i)
        notes->append(QStringLiteral("  %1").arg(QString::fromStdString(XK::FormatDiagnostic(entries[i]))));
}

}  // namespace

OpenedPackage::OpenedPackage() = default;

OpenedPackage::~OpenedPackage() {
    // The document comes from the parser, and the parser was given a plain pointer to the seal
    // proxy, so they are let go in that order, the proxy last.
    document = nullptr;
    parser.reset();
    sealProxy.reset();
}

PackageOpenResult OpenPackageFile(const QString& path, std::unique_ptr<XK::IESealProxy> sealProxy,
                                  OpenedPackage& opened, QStringList* notes) {
    // An OpenedPackage may be used again: the former document and parser go before the proxy is
    // replaced, in the same order as in the destructor.
    opened.document = nullptr;
    opened.parser.reset();
    opened.sealProxy = std::move(sealProxy);
    XK::ParserFailure failure;
    XK::SharedDiagnostics diagnostics;
    opened.parser.reset(XK::CreateParser(path.toStdWString(), opened.sealProxy.get(), &failure, &diagnostics));
    if (!opened.parser) {
        Note(notes, QStringLiteral("%1: %2").arg(path, QString::fromStdWString(failure.text)));
        NoteDiagnostics(notes, diagnostics);
        return failure.code == XK::ParserError::kProtected ? PackageOpenResult::kProtected
                                                          : PackageOpenResult::kCannotOpen;
    }
    // An Encryptions.xml package needs its answers asked for, which a run
    // without a window cannot do.
    XK::CEncrypterMgr* encryption = opened.parser->GetEncrypterMgr();
    // This refusal leaves the parser in opened but the document null.
    if (encryption && encryption->GetDefaultEncrypter()) {
        Note(notes, QStringLiteral("%1: a protected package cannot be opened without a window").arg(path));
        return PackageOpenResult::kProtected;
    }
    opened.document = opened.parser->GetDocument(XK::DocRef{0, -1});
    if (!opened.document) {
        Note(notes, QStringLiteral("%1: the package has no readable document").arg(path));
        NoteDiagnostics(notes, diagnostics);
        return PackageOpenResult::kNoDocument;
    }
    // Read before the period check, so a document outside its period still leaves both document
    // and permissions set in opened; callers must go by the returned result, not by whether
    // document is null.
    opened.permissions = ReadDocumentPermissions(opened.document);
    if (opened.permissions.outsidePeriod) {
        Note(notes, QStringLiteral("%1: %2").arg(path, OutsideValidPeriodText()));
        return PackageOpenResult::kOutsidePeriod;
    }
    return PackageOpenResult::kOpened;
}
