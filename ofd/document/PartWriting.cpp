/*
 * Builds XML part documents, hands parts to the save context and renumbers content copied between
 * documents. A changed part goes through NewPartDocument and then WriteXmlPartDocument, while an
 * untouched one goes through WriteUnchangedPart, which copies, keeps or skips it as the context
 * asks. RenumberCopiedContent works on the element tree itself, so it has to run before that tree
 * is serialised.
 */
#include "ofd/document/PartWriting.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/NumberParse_p.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

// Takes over root whatever the outcome, so a caller must not free it after a null result. Once the
// document exists it owns the root, which is why the second failure frees only the document.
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
    // The stream is released here only when serialising fails; once it is passed to WritePart this
    // function no longer touches it.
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
    // Copying is tested before keeping, so a context that asks for both gets a copy and the result
    // 1, or 0 when the copy fails, but not 2.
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

namespace {

// How an attribute of copied content is renumbered.
enum class Remap { kNone, kNewObject, kResource, kDrawParam, kCompositeUnit, kAttachment };

// The element name matters only for "ResourceID", which points to a composite unit on a
// CompositeObject and to a plain resource elsewhere. Names are compared exactly, and an attribute
// not listed here is copied with its old value.
Remap RemapOf(const std::string& element, const std::string& attribute) {
    if (attribute == "ID") return Remap::kNewObject;
    if (attribute == "ResourceID")
        return element == "CompositeObject" ? Remap::kCompositeUnit : Remap::kResource;
    if (attribute == "Font" || attribute == "ImageMask" || attribute == "ColorSpace" ||
        attribute == "Substitution" || attribute == "Thumbnail")
        return Remap::kResource;
    if (attribute == "DrawParam") return Remap::kDrawParam;
    if (attribute == "AttachID") return Remap::kAttachment;
    return Remap::kNone;
}

// The result is 64 bits wide so that a negative answer from the context stays distinct from every
// 32-bit ID.
int64_t Apply(CSaveContext* context, Remap remap, uint32_t id) {
    switch (remap) {
        case Remap::kNewObject: return context->NewObjectID();
        case Remap::kResource: return context->MapResourceID(id);
        case Remap::kDrawParam: return context->MapDrawParamID(id);
        case Remap::kCompositeUnit: return context->MapCompositeUnitID(id);
        case Remap::kAttachment: return context->MapAttachmentID(id);
        case Remap::kNone: break;
    }
    return id;
}

}  // namespace

bool RenumberCopiedContent(XmlNodePtr root, CSaveContext* context, bool strict) {
    if (!root || !context) return false;
    // Iterative, so that deep content cannot exhaust the stack.
    std::vector<XmlNodePtr> pending{root};
    std::vector<std::pair<std::string, int64_t>> changes;
    while (!pending.empty()) {
        XmlNodePtr node = pending.back();
        pending.pop_back();
        const std::string element = XmlGetNodeName(node);
        changes.clear();
        std::string name;
        std::wstring value;
        for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
            const Remap remap = RemapOf(element, name);
            if (remap == Remap::kNone) continue;
            const uint32_t id = ParseU32Text(value);
            // A reference whose text gives 0, such as "0" or "abc", points to nothing and is left
            // as it is. An "ID" attribute still gets a fresh number, since its old value plays no
            // part in the new one.
            if (id == 0 && remap != Remap::kNewObject) continue;
            const int64_t mapped = Apply(context, remap, id);
            // Accepts 0 to 4294967294. A strict failure leaves this node unchanged, but nodes
            // visited earlier already carry new IDs, so the caller should discard the tree rather
            // than use it.
            if (mapped < 0 || mapped > static_cast<int64_t>(UINT32_MAX) - 1) {
                if (strict) return false;
                continue;
            }
            changes.emplace_back(name, mapped);
        }
        // Set after the walk: setting would disturb the attribute cursor.
        for (const auto& [attribute, id] : changes)
            XmlSetAttribute(node, attribute, std::to_wstring(id));
        // Children pushed in reverse so that IDs are drawn in document order.
        std::vector<XmlNodePtr> children;
        XmlChildIteratorPtr iterator(XmlNewChildIterator(node));
        while (XmlNodePtr child = XmlChildIteratorNext(iterator.get()))
            if (XmlGetNodeType(child) == kXmlElementNode) children.push_back(child);
        // For children A and B the stack receives B, then A; A is popped next, and its whole
        // subtree is numbered before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return true;
}

std::wstring ResolvePartPath(const std::wstring& base, const std::wstring& relative) {
    // Most paths have no backslash: no copy is made for them.
    if (relative.find(L'\\') == std::wstring::npos) return JoinPackagePath(base, relative);
    std::wstring normal = relative;
    NormalizeSlashes(normal);
    return JoinPackagePath(base, normal);
}

void AppendOwned(XmlNodePtr parent, XmlNodePtr child) {
    if (child && !XmlAppendChild(parent, child)) XmlFreeNode(child);
}

}  // namespace XK
