#include "ofd/page/CPage.h"

#include <algorithm>
#include <vector>

#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CIDMap.h"
#include "ofd/document/IDWalk_p.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CResources.h"

namespace XK {

namespace {

std::wstring DecimalText(int64_t value) { return std::to_wstring(value); }

XmlDocHandle* ParseStoredPart(const std::string& key, const std::wstring& path) {
    if (path.empty()) return nullptr;
    CStreamRef stream = CStreamRef::Adopt(GetDocumentRegistry()->OpenPart(key, path));
    if (!stream) return nullptr;
    return XmlParseStream(stream.Get());
}

// The page's own resource files, resolved against the folder of its part.
std::vector<std::wstring> PageResourcePaths(XmlDocHandle* page, const std::wstring& pagePath) {
    std::vector<std::wstring> paths;
    XmlNodePtr root = XmlGetRootElement(page);
    const std::wstring folder = ParentPath(pagePath);
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "PageRes")
            continue;
        std::wstring location = XmlGetText(child);
        NormalizeSlashes(location);
        if (!location.empty()) paths.push_back(JoinPackagePath(folder, location));
    }
    return paths;
}

std::string SerialisePart(XmlDocHandle* document) {
    std::string text;
    if (!document || !XmlSaveToString(document, text)) return {};
    return text;
}

// An empty Page part: what a new page writes until it has content.
std::string EmptyPageXml() {
    XmlDocumentPtr document(NewPartDocument(XmlNewPrefixedElement(kOfdPrefix, "Page")));
    return SerialisePart(document.get());
}

}  // namespace

CPage* CPage::Create() { return new CPage(); }

void CPage::SetDocumentKey(const std::string& key) {
    if (key != m_documentKey) m_filePath.clear();
    m_documentKey = key;
}

void CPage::SetBaseLoc(const std::wstring& baseLoc) {
    if (baseLoc != m_baseLoc) m_filePath.clear();
    m_baseLoc = baseLoc;
}

void CPage::SetModified(bool value, bool alsoDocumentXml) {
    m_modified = value;
    CDocumentRegistry* registry = GetDocumentRegistry();
    registry->SetModified(m_documentKey, value, 1);
    if (alsoDocumentXml) registry->SetModified(m_documentKey, value, 0);
}

std::wstring CPage::GetFilePath() const {
    if (!m_filePath.empty()) return m_filePath;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return {};
    std::wstring baseLoc = m_baseLoc;
    NormalizeSlashes(baseLoc);
    m_filePath = JoinPackagePath(document->GetDocDir(), baseLoc);
    return m_filePath;
}

void CPage::SetContentXml(std::string text) {
    m_content = std::move(text);
    m_hasContent = true;
    m_pageResourceIds.clear();
    m_pageResourcesRead = false;
}

XmlDocHandle* CPage::ReadContentXml() const {
    if (m_hasContent) return XmlParseMemory(m_content.data(), m_content.size());
    if (!m_loadPending) return nullptr;
    return ParseStoredPart(m_documentKey, GetFilePath());
}

void CPage::LoadPageResourceIDs() const {
    if (m_pageResourcesRead) return;
    m_pageResourcesRead = true;
    XmlDocumentPtr page(ReadContentXml());
    if (!page) return;
    for (const std::wstring& path : PageResourcePaths(page.get(), GetFilePath())) {
        XmlDocumentPtr resources(ParseStoredPart(m_documentKey, path));
        XmlNodePtr root = XmlGetRootElement(resources.get());
        // Res > section (Fonts, DrawParams, ...) > resource.
        XmlChildIteratorPtr sections(XmlNewChildIterator(root));
        while (XmlNodePtr section = XmlChildIteratorNext(sections.get())) {
            XmlChildIteratorPtr items(XmlNewChildIterator(section));
            std::wstring value;
            while (XmlNodePtr item = XmlChildIteratorNext(items.get())) {
                if (XmlGetNodeType(item) != kXmlElementNode || !XmlGetAttribute(item, "ID", value))
                    continue;
                if (const uint32_t id = ParseU32Text(value)) m_pageResourceIds.insert(id);
            }
        }
    }
}

bool CPage::HasPageResource(uint32_t id) const {
    LoadPageResourceIDs();
    return m_pageResourceIds.count(id) != 0;
}

bool CPage::HasPageResources() const {
    LoadPageResourceIDs();
    return !m_pageResourceIds.empty();
}

uint32_t CPage::FindMaxUsedID() const {
    uint32_t highest = m_id;
    XmlDocumentPtr page(ReadContentXml());
    if (!page) return highest;
    highest = std::max(highest, MaxIDInDocument(page.get()));
    for (const std::wstring& path : PageResourcePaths(page.get(), GetFilePath())) {
        XmlDocumentPtr resources(ParseStoredPart(m_documentKey, path));
        highest = std::max(highest, MaxIDInDocument(resources.get()));
    }
    return highest;
}

void CPage::WriteAnnotations(CSaveContext* context) const {
    if (m_template) return;
    if (std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey))
        document->WritePageAnnotations(context, this);
}

bool CPage::CopyFrom(CSaveContext* context, const CPage* source) {
    CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!map || !source) return false;

    XmlDocumentPtr input(source->ReadContentXml());
    XmlNodePtr inputRoot = XmlGetRootElement(input.get());
    if (!input) {
        // A page made in memory that never got content copies as empty.
        if (source->HasContentXml() || source->IsLoadPending()) return false;
        SetContentXml(EmptyPageXml());
        return true;
    }
    if (XmlGetNodeName(inputRoot) != "Page") return false;

    XmlDocumentPtr output(NewPartDocument(XmlNewPrefixedElement(kOfdPrefix, "Page")));
    XmlNodePtr outputRoot = XmlGetRootElement(output.get());
    if (!outputRoot) return false;

    map->SetSourcePage(source->HasPageResources() ? source : nullptr);
    bool ok = true;
    XmlChildIteratorPtr children(XmlNewChildIterator(inputRoot));
    while (ok) {
        XmlNodePtr child = XmlChildIteratorNext(children.get());
        if (!child) break;
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == "PageRes") continue;  // waits for the resource model (see header)
        XmlNodePtr copy = XmlCopyNode(child);
        if (!copy) {
            ok = false;
            break;
        }
        if (name == "Template") {
            std::wstring value;
            if (XmlGetAttribute(copy, "TemplateID", value)) {
                const int64_t mapped = context->MapTemplatePageID(ParseU32Text(value));
                if (mapped < 0 || mapped > UINT32_MAX - 1)
                    ok = false;
                else
                    XmlSetAttribute(copy, "TemplateID", DecimalText(mapped));
            }
        } else if (name == "Content" || name == "Actions") {
            ok = RenumberCopiedContent(copy, context);
        }
        if (!ok || !XmlAppendChild(outputRoot, copy)) {
            XmlFreeNode(copy);
            ok = false;
        }
    }
    map->SetSourcePage(nullptr);
    if (!ok) return false;
    std::string text = SerialisePart(output.get());
    if (text.empty()) return false;
    SetContentXml(std::move(text));
    return true;
}

bool CPage::WritePart(CSaveContext* context) {
    if (!context) return true;
    std::wstring path = GetFilePath();
    if (path.empty()) return true;
    WriteAnnotations(context);
    GetPageRes()->WritePart(context);
    if (m_hasContent || !m_loadPending) {
        const std::string empty = m_hasContent ? std::string() : EmptyPageXml();
        const std::string& text = m_hasContent ? m_content : empty;
        WriteFlags flags;
        flags.writeEntry = true;
        flags.reference = true;
        flags.encrypt = context->IsEncrypting();
        context->WritePartFromBuffer(text.data(), text.size(), path, flags);
        return true;
    }
    WriteUnchangedPart(context, m_documentKey, path);
    return true;
}

bool CPage::CopyAnnotationsFrom(CSaveContext* context, const CPage* source, uint32_t filter) {
    if (!context || !source) return true;
    CDocumentRegistry* registry = GetDocumentRegistry();
    CDocument* from = registry->Find(source->GetDocumentKey());
    CDocument* to = registry->Find(GetDocumentKey());
    if (!from || !to) return true;
    CAnnotations* sourceIndex = from->GetAnnotations();
    CAnnots* sourceList = sourceIndex ? sourceIndex->GetPageAnnotsByPage(source) : nullptr;
    if (!sourceList) return true;
    XmlDocumentPtr copied(sourceList->BuildPageAnnotXml(context, filter));
    XmlNodePtr root = XmlGetRootElement(copied.get());
    if (!root) return true;
    CAnnotations* index = to->GetAnnotations();
    if (!index) index = to->CreateAnnotations();
    if (!index) return true;
    CAnnots* list = index->GetPageAnnotsByPage(this);
    if (!list) list = index->AddPageAnnots(to->GetPageIndex(this));
    // The list marks itself modified when annotations are appended.
    if (list) list->ReadPageAnnotNode(root);
    return true;
}

}  // namespace XK
