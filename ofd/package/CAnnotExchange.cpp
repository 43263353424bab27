/*
 * Carries annotations out of a document into a package of their own, and from such a package into
 * another document. Export loads the source, cuts the loaded document down in memory and saves
 * what is left; import opens the package, compares its pages with the target's by index and copies
 * the annotations page by page. Both directions hold annotations back by the same filter bits, and
 * import may add watermarks to them. In export the cutting has to be finished before the save
 * starts; in import every check comes before the target is opened for importing.
 */
#include "ofd/package/CAnnotExchange.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CPermissions.h"
#include "ofd/package/CFFDParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/ICreator.h"
#include "ofd/package/SaveOptions.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"

namespace XK {

namespace {

// The kinds that never leave or enter a document through an exchange
// package: seal adjustment and signature stamps and "xkj" paths.
constexpr uint32_t kNeverExchanged =
    kFilterSignAdjustStamps | kFilterSignatureInFileStamps | kFilterXkjPaths;

// Watermarks are decided by type alone, stamps and paths by type plus an exact, case-sensitive
// subtype. A kind is held back only when its bit is set in filter: a SignAdjust stamp tested with
// kFilterWatermarks alone returns false.
bool IsFilteredOut(const CAnnot& annot, uint32_t filter) {
    const int type = annot.GetType();
    if ((filter & kFilterWatermarks) && type == kAnnotWatermark) return true;
    const std::wstring subtype = annot.GetSubtype();
    if (type == kAnnotStamp) {
        if ((filter & kFilterSignAdjustStamps) && subtype == L"SignAdjust") return true;
        if ((filter & kFilterSignatureInFileStamps) && subtype == L"SignatureInFile") return true;
    }
    return (filter & kFilterXkjPaths) && type == kAnnotPath && subtype == L"xkj";
}

// A null list, an empty list and a list whose annotations are all filtered out give the same
// answer, so import counts such pages as empty.
bool HasPassingAnnot(CAnnots* list, uint32_t filter) {
    if (!list) return false;
    const int count = list->GetAnnotCount();
    for (int i = 0; i < count; ++i) {
        const CAnnot* annot = list->GetAnnot(i);
        if (annot && !IsFilteredOut(*annot, filter)) return true;
    }
    return false;
}

bool IsListEmpty(CAnnots* list) { return !list || list->GetAnnotCount() == 0; }

// Looks for a Content element under the root, so a page file that carries only its Area has no
// content. XML that cannot be read also gives false.
bool PageHasContent(const CPage& page) {
    XmlDocumentPtr xml(page.ReadContentXml());
    if (!xml) return false;
    return XmlFindFirstChild(XmlGetRootElement(xml.get()), "Content") != nullptr;
}

// Strips the loaded document down to what an exchange package carries.
int32_t PrepareForExport(CParser& parser, CDocument& document, DocRef ref, uint32_t options) {
    CAnnotations* annotations = document.GetAnnotations();
    if (!annotations) return kExchangeNoAnnotations;
    const int pageCount = document.GetPageCount();
    if (pageCount <= 0) return kExchangeNoTargetPages;

    int emptyPages = 0;
    for (int i = 0; i < pageCount; ++i)
        if (IsListEmpty(annotations->GetPageAnnots(i))) ++emptyPages;
    // Past this point at least one page has annotations, so the skip option below cannot delete
    // every page.
    if (emptyPages == pageCount) return kExchangeNoAnnotations;

    if (options & kExportSkipPagesWithoutAnnots) {
        // Goes from the last page down so that a deletion does not move a page still to be
        // visited. With pages 1 and 2 of four empty, 2 goes first and then 1; counting up, the old
        // page 2 would slide into place 1 and be passed over.
        for (int i = pageCount - 1; i >= 0; --i)
            if (IsListEmpty(annotations->GetPageAnnots(i))) document.DeletePage(i, true, true);
    }

    // The page count is read again because pages may just have been deleted. The inner loop also
    // runs backwards, since RemoveAnnot(j) shortens the list being walked.
    for (int i = document.GetPageCount() - 1; i >= 0; --i) {
        CAnnots* list = annotations->GetPageAnnots(i);
        if (!list) continue;
        for (int j = list->GetAnnotCount() - 1; j >= 0; --j) {
            const CAnnot* annot = list->GetAnnot(j);
            if (annot && IsFilteredOut(*annot, kNeverExchanged)) list->RemoveAnnot(j);
        }
        // A list left empty is dropped with its files, so that the package
        // carries no empty annotation parts.
        if (list->GetAnnotCount() == 0) annotations->RemovePageAnnots(i);
    }

    if (document.GetTemplatePageCount() > 0) document.DeleteAllTemplatePages();
    // Each page keeps its Area and its own resources, nothing else.
    for (int i = 0; i < document.GetPageCount(); ++i)
        if (CPage* page = document.GetPage(i)) page->ReduceToParts(kSelectArea | kSelectPageRes);

    document.SetDocBodyModified(true);
    document.RemovePermissions();
    document.RemoveVPreferences();
    document.RemoveOutlines();
    document.RemoveAttachments();
    document.RemoveAttachmentsDir();
    document.RemoveCustomTags();
    document.RemoveCustomTagsDir();
    document.RemoveSignatures();
    document.RemoveExtensions();

    const int documents = parser.GetDocumentCount();
    // Keeps only the exported document's key. With three documents and ref.index 1, keys 2 and 0
    // are removed in that order.
    if (documents > 1)
        for (int i = documents - 1; i >= 0; --i)
            if (i != ref.index) parser.RemoveDocumentKey(i);

    // Fonts and media only page content used go, and so does every part
    // nothing references any more.
    parser.CleanUpResources(CDocument::kCleanUpSkipPageContent);
    // Has to come last: the removals above are what leave parts without a reference.
    parser.PurgeUnreferencedParts();
    return kExchangeOk;
}

}  // namespace

int32_t CAnnotExchange::ExportAnnotations(IFileStream* source, DocRef ref, IFileStream* output,
                                          const uint32_t* options) {
    // Adopted before any check, so that the early returns also release the caller's reference.
    // Detach then hands it on to the parser's creation.
    CStreamRef sourceRef = CStreamRef::Adopt(source);
    if (!sourceRef || !output) return kExchangeNoInput;
    std::unique_ptr<CParser> parser(CreateParserFromStream(sourceRef.Detach()));
    if (!parser) return kExchangeNoInput;
    if (parser->GetDocumentCount() <= 0) return kExchangeNoDocument;
    CDocument* document = parser->GetDocument(ref);
    if (!document) return kExchangeNoDocument;

    const int32_t prepared = PrepareForExport(*parser, *document, ref, options ? *options : 0u);
    if (prepared != kExchangeOk) return prepared;

    // Every step is checked: a package whose save failed must not be offered.
    CReadCreator creator(parser.get());
    bool written = creator.Start(output, SaveOptions{}) == kCreatorStarted;
    if (written) {
        creator.SetEntryFileMode(1);
        creator.DeletePart(L"OFD.xml");
        written = creator.Continue() == kCreatorDone;
    }
    // Close runs even when Start or Continue failed, which is why its result is stored first:
    // called inside the && below, it would be skipped after a failed step.
    const bool closed = creator.Close() == kCreatorDone;
    return written && closed ? kExchangeOk : kExchangeNotWritten;
}

int32_t CAnnotExchange::ImportAnnotations(CDocument* target, IFileStream* stream) {
    CStreamRef streamRef = CStreamRef::Adopt(stream);
    if (!target || !streamRef) return kExchangeNoInput;

    auto parser = std::make_unique<CFFDParser>();
    parser->Open(streamRef.Get());
    streamRef.Reset();
    CDocument* exchange = parser->GetDocumentCount() > 0 ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    if (!exchange) return kExchangeNotExchangePackage;

    CAnnotations* annotations = exchange->GetAnnotations();
    if (!annotations) return kExchangeNoAnnotations;
    if (target->GetPageCount() <= 0) return kExchangeNoTargetPages;
    if (exchange->GetPageCount() <= 0) return kExchangeNoExchangePages;

    // Watermarks join the filter only when the target has a permissions part, that part can be
    // read and it denies them; in every other case they are imported.
    uint32_t filter = kNeverExchanged;
    CPermissions permissions;
    if (target->HasPart(kPartPermissions) && target->GetPermissions(permissions) &&
        !permissions.GetWatermark())
        filter |= kFilterWatermarks;

    // Only pages present on both sides take part: a target of five pages and a package of three
    // give pages 0 to 2. Both counts are above zero here, so compared is at least 1.
    const int compared = std::min(target->GetPageCount(), exchange->GetPageCount());
    int emptyPages = 0;
    for (int i = 0; i < compared; ++i) {
        CPage* page = exchange->GetPage(i);
        // One page with content rejects the whole package, even when earlier pages had annotations
        // to offer. The target has not been changed yet.
        if (page && PageHasContent(*page)) return kExchangeNotExchangePackage;
        if (!page || !HasPassingAnnot(annotations->GetPageAnnots(i), filter)) ++emptyPages;
    }
    if (emptyPages == compared) return kExchangeNothingToImport;

    // From here on the loop has no early return, so EndImportAnnotations is reached for every
    // context that was opened.
    CSaveContext* context = target->BeginImportPages(exchange);
    if (!context) return kExchangeNoInput;
    for (int i = 0; i < compared; ++i)
        if (CPage* page = exchange->GetPage(i)) target->ImportPageAnnotations(context, page, i, filter);
    target->EndImportAnnotations(context);
    return kExchangeOk;
}

}  // namespace XK
