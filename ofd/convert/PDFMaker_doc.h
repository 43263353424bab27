// The document-level parts that an OFD document gives its PDF: the outline
// tree with the actions of its entries, the actions of pages and objects as
// Screen annotations, the media files of sound and movie actions and the
// document's attachments as embedded files, and the information
// dictionary. Both OFD to PDF writers use it: the page-object writer for
// all of it, the content-stream writer for the outlines (GoTo and URI
// actions) and the information dictionary.
//
// A writer records every PDF page it writes (AddPage) with the page's
// matrix, so that a destination names the PDF page of its target and maps
// its coordinates with that page's own height; a target outside the
// converted pages has no destination. Everything is made in the writer's
// PDF document, which outlives this object; used on the writer's thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ofd/document/CDest.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/pdfext/CPDF_Array.h"
#include "ofd/pdfext/CPDF_Dictionary.h"

namespace XK {

class CAction;
class CActions;
class CDocument;
class COutline;
class CPage;
class CPDF_Document;
class CResourceObject;
class IFileStream;

class CPdfDocumentParts {
public:
    CPdfDocumentParts(CDocument* document, CPDF_Document* pdf) : m_document(document), m_pdf(pdf) {}

    // The PDF page written for the OFD page of the ID, with the matrix that
    // maps that page's millimetres onto its points.
    void AddPage(uint32_t pageId, const CPDF_Dictionary& pageDict, const CFX_Matrix& pageMatrix);
    // A page that is yet to be written: a GoTo action made before it names
    // it once ResolvePendingDestinations runs, after the last page.
    void ExpectPage(uint32_t pageId) { m_expected.insert(pageId); }
    // The destinations of GoTo actions made before their target page was
    // written; a target that was never written leaves its action without
    // one.
    void ResolvePendingDestinations();
    // The page being written: its resources serve sound and movie actions
    // before the document's, and its dictionary receives the annotations of
    // MakeAnnotDict. None (null, empty) after the last page.
    void SetCurrentPage(CPage* page, const CPDF_Dictionary& pageDict);

    // Which actions an outline entry or a Screen annotation carries: all
    // four kinds (GoTo, URI and the sound and movie renditions), or GoTo and
    // URI only.
    enum class ActionKinds { kAll, kLinksOnly };

    // The outline tree into the catalog's "Outlines"; nothing without
    // outline entries.
    void WriteOutlines(CPDF_Dictionary catalog, ActionKinds kinds = ActionKinds::kAll);
    // Title, Subject, Author and Keywords (from the Abstract) of the OFD
    // document information, the conversion time as CreationDate and the
    // Creator, into the trailer's "Info" (made when missing). Nothing
    // without document information.
    void WriteDocumentInfo();
    // The document's attachments with data of their own as the catalog's
    // "Names" "EmbeddedFiles" tree; nothing without any.
    void WriteEmbeddedFiles(CPDF_Dictionary catalog);

    // A Screen annotation over the rectangle (PDF page space: x, y the
    // lower left corner, width, height) of the current page carrying the
    // actions by their events ("A" for a click or no event, "AA" "PO" for
    // the page's opening; actions for the document's opening are not
    // attached). Empty for no or an empty list, or without a current page;
    // an annotation without any action made is still written.
    CPDF_Dictionary AttachActions(CActions* actions, const CFX_RectF& rect, ActionKinds kinds = ActionKinds::kAll);
    // "Type" "Annot", the subtype, "F" 4, "P" the current page, added as an
    // indirect object and referred to from the page's "Annots" at the
    // position (appended for a negative one or one past the end). Empty
    // without a current page.
    CPDF_Dictionary MakeAnnotDict(const char* subtype, int position);

    // [page XYZ x y zoom], [page Fit], [page FitH y], [page FitV x],
    // [page FitR left bottom right top] or [page] for another type; empty
    // when the target page was not written.
    CPDF_Array MakeDestination(const CDest& destination);
    // The action dictionaries of one OFD action, each an indirect object;
    // empty when the action cannot be made (a Goto naming a bookmark, a
    // target not written, a missing resource or media file).
    CPDF_Dictionary MakeGoToAction(const CAction& action);
    CPDF_Dictionary MakeURIAction(const CAction& action);
    CPDF_Dictionary MakeSoundAction(const CAction& action);
    CPDF_Dictionary MakeMovieAction(const CAction& action);
    // A file specification of the bytes of the stream (read whole): "F"
    // the name in the system code page and "UF" the name as a text string,
    // both without any folder, and "EF" "F" the embedded file stream. Empty
    // when the stream cannot be read.
    CPDF_Dictionary MakeEmbeddedFileSpec(const std::wstring& name, IFileStream* bytes);

private:
    struct PageTarget {
        CPDF_Dictionary dict;
        CFX_Matrix matrix;
    };

    CPDF_Dictionary MakeAction(const CAction& action, ActionKinds kinds);
    CPDF_Dictionary MakeRenditionAction(const CResourceObject* resource, int operation, bool movie, int volume,
                                        bool repeat);
    // The multimedia resource of the ID: the current page's, else the
    // document's.
    const CResourceObject* FindMultimedia(uint32_t id);
    CPDF_Dictionary WriteOutlineItem(const COutline& item, const CPDF_Dictionary& parent, ActionKinds kinds, int depth);
    void LinkOutlineSiblings(CPDF_Dictionary parent, const std::vector<CPDF_Dictionary>& items, bool expanded);

    CDocument* m_document;
    CPDF_Document* m_pdf;
    std::unordered_map<uint32_t, PageTarget> m_pages;
    std::unordered_set<uint32_t> m_expected;
    std::vector<std::pair<CPDF_Dictionary, CDest>> m_pending;
    CPage* m_currentPage = nullptr;
    CPDF_Dictionary m_currentPageDict;
};

// The MIME type of a file name by its extension (compared without case);
// empty when the table has none.
std::string MimeTypeForFile(const std::wstring& name);

// The local time of the instant as a PDF date, "D:YYYYMMDDHHmmSS" and the
// offset from UT as "+HH'mm" (east of UT and at UT) or "-HH'mm" (west).
std::string FormatPdfDate(std::time_t now);
std::string FormatPdfDate();

// A PDF text string: PDFDocEncoding when every character has a code there,
// else UTF-16BE with its byte-order mark.
std::string PdfTextString(const std::wstring& text);

}  // namespace XK
