#include "ofd/document/PartWriting.h"

#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"

namespace XK {

XmlDocHandle* NewPartDocument(XmlNodePtr root) {
    if (!root) return nullptr;
    XmlDocHandle* document = XmlNewDocumentWithRoot(root);
    if (!document) {
        XmlFreeNode(root);
        return nullptr;
    }
    if (!XmlAddNamespace(document, kOfdPrefix, kOfdNamespaceUri)) {
        XmlFreeDocument(document);
        return nullptr;
    }
    return document;
}

bool WriteXmlPartDocument(CSaveContext* context, XmlDocHandle* document, const std::wstring& path) {
    if (!context || !document) return false;
    IFileStream* stream = CreateNamedMemoryStream(path);
    if (!stream) return false;
    if (!XmlSaveToStream(document, stream)) {
        stream->Release();
        return false;
    }
    WriteFlags flags;
    flags.writeEntry = true;
    flags.reference = true;
    flags.encrypt = context->IsEncrypting();
    return context->WritePart(stream, path, flags);
}

int WriteUnchangedPart(CSaveContext* context, const std::string& documentKey,
                       const std::wstring& path) {
    if (!context || path.empty()) return 0;
    if (context->MustCopyUnchangedParts()) {
        IFileStream* stored = GetDocumentRegistry()->OpenPart(documentKey, path);
        if (!stored) return 0;
        WriteFlags flags;
        flags.writeEntry = false;
        flags.reference = true;
        flags.encrypt = context->IsEncrypting();
        // A plain copy leaves the stored entry in place: it must survive a
        // save that drops every entry nobody kept.
        if (!flags.encrypt && context->KeepsUnchangedParts()) context->KeepPart(path, true);
        return context->WritePart(stored, path, flags) ? 1 : 0;
    }
    if (context->KeepsUnchangedParts()) {
        context->KeepPart(path, true);
        return 2;
    }
    return 0;
}

}  // namespace XK
