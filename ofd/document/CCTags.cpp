/*
 * Holds a document's custom tag sets in order and carries them between memory and the list part of
 * the package. Load builds one CCTag per usable CustomTag element, InsertTag and RemoveAll edit
 * the list and mark both it and the document, and WritePart saves the list and then the tag sets'
 * own files. GetPartPath derives the part's path from m_fileLoc and the registered document on
 * each call, so Load and WritePart depend on the document key being set first.
 */
#include "ofd/document/CCTags.h"

#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

CCTag* CCTags::GetItemAt(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_tags[static_cast<size_t>(index)].get();
}

CCTag* CCTags::InsertTag(int index) {
    auto tag = std::make_unique<CCTag>();
    tag->SetOwner(this);
    // Taken before the move empties tag. The pointer survives later inserts, since the vector
    // shifts only the owning pointers, and ends with RemoveAll.
    CCTag* result = tag.get();
    if (index < 0 || index >= GetItemCount())
        m_tags.push_back(std::move(tag));
    else
        m_tags.insert(m_tags.begin() + index, std::move(tag));
    m_modified = true;
    GetDocumentRegistry()->SetModified(m_documentKey, true, 1);
    return result;
}

bool CCTags::RemoveAll() {
    if (m_tags.empty()) return false;
    // Only a list that was loaded gets deletion marks; the paths are collected here, while the
    // tags still exist.
    if (m_loaded) {
        CDocumentRegistry* registry = GetDocumentRegistry();
        for (const auto& tag : m_tags) {
            if (!tag->AreLocationsSet()) continue;
            const std::wstring file = tag->GetFilePath();
            const std::wstring schema = tag->GetSchemaPath();
            if (!file.empty()) registry->MarkPartDeleted(m_documentKey, file);
            if (!schema.empty()) registry->MarkPartDeleted(m_documentKey, schema);
        }
        const std::wstring path = GetPartPath();
        if (!path.empty()) registry->MarkPartDeleted(m_documentKey, path);
    }
    // The tags are destroyed on return, when m_tags is already empty. m_loaded stays as it was, so
    // after a load a later Load does not read the list back in.
    std::vector<std::unique_ptr<CCTag>> removed;
    removed.swap(m_tags);
    m_modified = true;
    GetDocumentRegistry()->SetModified(m_documentKey, true, 1);
    return true;
}

std::wstring CCTags::GetPartPath() const {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document || m_fileLoc.empty()) return {};
    std::wstring location = m_fileLoc;
    NormalizeSlashes(location);
    return JoinPackagePath(document->GetDocDir(), location);
}

bool CCTags::Load(const std::wstring& location) {
    if (m_loaded) return true;
    if (location.empty()) return false;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return false;
    const std::wstring previous = m_fileLoc;
    // GetPartPath works from m_fileLoc, so the new location goes in before the read, and the old
    // one comes back if no root element is found.
    m_fileLoc = location;
    XmlDocumentPtr part(document->ReadPartXml(GetPartPath()));
    XmlNodePtr root = XmlGetRootElement(part.get());
    if (!root) {
        m_fileLoc = previous;
        return false;
    }
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "CustomTag") continue;
        auto tag = std::make_unique<CCTag>();
        tag->SetOwner(this);
        // An entry without FileLoc names no tag file and is dropped.
        if (tag->ParseListEntry(child)) m_tags.push_back(std::move(tag));
    }
    m_loaded = true;
    return true;
}

bool CCTags::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetPartPath();
    if (path.empty()) return true;
    if (m_modified || context->MustRegenerateParts()) {
        // An empty list writes no file (the document then names none).
        if (!m_tags.empty()) {
            XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "CustomTags");
            const int stage = context->GetStage();
            context->SetStage(2);
            for (const auto& tag : m_tags) {
                XmlNodePtr element = tag->WriteNode(context, std::string());
                // A node that was not attached has no owner yet and is freed here.
                if (element && !XmlAppendChild(root, element)) XmlFreeNode(element);
            }
            context->SetStage(stage);
            XmlDocumentPtr document(NewPartDocument(root));
            if (document) WriteXmlPartDocument(context, document.get(), path);
        }
    } else if (m_loaded) {
        WriteUnchangedPart(context, m_documentKey, path);
    }
    const int stage = context->GetStage();
    // Runs whether the list was rebuilt, carried over or skipped, so each tag set gets its turn
    // even when the list itself is unchanged. The caller's stage is put back afterwards.
    context->SetStage(3);
    for (const auto& tag : m_tags) tag->WriteNode(context, std::string());
    context->SetStage(stage);
    return true;
}

void CCTags::ListPartPaths(std::vector<std::wstring>& paths) const {
    if (m_tags.empty()) return;
    const std::wstring path = GetPartPath();
    if (path.empty()) return;
    paths.push_back(path);
    for (const auto& tag : m_tags) {
        // Two tags with files, one of them with a schema, give four paths: the list part, then
        // each tag's schema before its file.
        std::wstring schema = tag->GetSchemaPath();
        std::wstring file = tag->GetFilePath();
        if (!schema.empty()) paths.push_back(std::move(schema));
        if (!file.empty()) paths.push_back(std::move(file));
    }
}

}  // namespace XK
