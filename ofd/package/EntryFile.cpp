/*
 * Builds the XML entry part of a package and hands it to the save context. NewEntryFile makes the
 * root, AppendDocBody adds the body of a document being written, and AppendCopyOf adds a clone of
 * an existing element. WriteEntryFile has to come last, because it serialises the tree as it
 * stands at that moment. DeleteMarkedParts does not touch the tree and works on the context alone.
 */
#include "ofd/package/EntryFile_p.h"

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

constexpr const char* kOfdPrefix = "ofd";
constexpr const char* kOfdUri = "http://www.ofdspec.org/2016";

}  // namespace

XmlDocHandle* NewEntryFile(const std::wstring& docType) {
    XmlDocumentPtr document(XmlNewDocument(kOfdPrefix, "OFD"));
    if (!document || !XmlAddNamespace(document.get(), kOfdPrefix, kOfdUri)) return nullptr;
    XmlNodePtr root = XmlGetRootElement(document.get());
    if (!docType.empty() && !XmlSetAttribute(root, "DocType", docType)) return nullptr;
    if (!XmlSetAttribute(root, "Version", L"1.1")) return nullptr;
    // Ownership passes to the caller here; on each earlier return the smart pointer still frees
    // the half-built tree.
    return document.release();
}

bool AppendCopyOf(XmlNodePtr root, XmlNodePtr element) {
    XmlNodePtr copy = XmlCopyNode(element);
    if (!copy) return false;
    if (!XmlAppendChild(root, copy)) {
        // A copy that could not be attached belongs to no tree, so nothing else would free it.
        XmlFreeNode(copy);
        return false;
    }
    return true;
}

bool AppendDocBody(XmlNodePtr root, CDocument* document, CSaveContext* context) {
    if (!root || !document || !context) return false;
    XmlNodePtr body = XmlAppendTextElement(root, kOfdPrefix, "DocBody", {});
    if (!body) return false;

    // The inline DocInfo, or the split folder's location (which also writes
    // the folder's files).
    if (!document->WriteDocInfo(context, body)) return false;

    if (!XmlAppendTextElement(body, kOfdPrefix, "DocRoot", document->GetDocRootPath())) return false;
    document->WriteVersions(context, body);

    // The signature list the document holds (or carries unread).
    const std::wstring listPath = document->GetSignaturesPathForSave();
    // A document with an empty list path gets no Signatures element at all, rather than one with
    // empty text.
    if (!listPath.empty()) XmlAppendTextElement(body, kOfdPrefix, "Signatures", listPath);
    return true;
}

void DeleteMarkedParts(CDocument* document, CSaveContext* context) {
    if (!document || !context) return;
    for (const std::string& path : document->GetPartsToDelete())
        context->DeletePartMapped(Utf8ToWide(path));
}

bool WriteEntryFile(CSaveContext* context, XmlDocHandle* entryFile, const std::wstring& name) {
    if (!context || !entryFile) return false;
    CStreamRef stream = CreateNamedMemoryStreamShared(name);
    if (!stream || !XmlSaveToStream(entryFile, stream.Get())) return false;
    WriteFlags flags;
    flags.writeEntry = true;
    flags.reference = true;
    flags.encrypt = context->IsEncrypting();
    return context->WritePartShared(stream, name, flags);
}

}  // namespace XK
