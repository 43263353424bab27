#include "ofd/page/CContentDir.h"

#include <algorithm>
#include <set>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/ContentObjects_p.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

const wchar_t* const kDefaultDirectory = L"ContentDir";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The entry name as a package path: '/' separators, no leading '/'.
std::string EntryPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    const size_t start = name.find_first_not_of('/');
    return start == std::string::npos ? std::string() : name.substr(start);
}

// The folder of the directory under the page folder, as the lower-case
// prefix "folder/" that the layer entries start with.
std::string LowerFolderPrefix(const std::wstring& pageFolder, std::wstring name) {
    NormalizeSlashes(name);
    name = TrimTrailingChar(name, L'/');
    const std::wstring folder = StripLeadingChar(JoinPackagePath(pageFolder, name), L'/');
    return ToLowerA(WideToUtf8(folder)) + "/";
}

}  // namespace

CContentDir::CContentDir() = default;

CContentDir::~CContentDir() = default;

const std::wstring& CContentDir::GetDirectoryName() {
    if (m_name.empty()) m_name = kDefaultDirectory;
    return m_name;
}

CLayer* CContentDir::GetLayer(int index) const {
    if (index < 0 || index >= GetLayerCount()) return nullptr;
    return m_layers[static_cast<size_t>(index)].get();
}

std::wstring CContentDir::GetFileName(int index) const {
    if (index < 0 || index >= GetLayerCount()) return {};
    return m_fileNames[static_cast<size_t>(index)];
}

std::wstring CContentDir::GetLayerPath(int index) {
    if (!m_page || index < 0 || index >= GetLayerCount()) return {};
    return PathOf(m_fileNames[static_cast<size_t>(index)]);
}

std::wstring CContentDir::PathOf(const std::wstring& fileName) {
    std::wstring name = GetDirectoryName();
    NormalizeSlashes(name);
    return JoinPackagePath(JoinPackagePath(m_page->GetPartFolder(), TrimTrailingChar(name, L'/')), fileName);
}

bool CContentDir::Load(const std::wstring& name) {
    if (name.empty() || !m_page) return false;
    const std::string key = m_page->GetDocumentKey();
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(key);
    if (!document) return false;
    m_name = name;
    CPackageArchive* archive = document->GetPackageArchive();
    const std::wstring pageFolder = m_page->GetPartFolder();
    const std::string prefix = LowerFolderPrefix(pageFolder, name);
    std::set<std::string> seen;
    const uint64_t count = archive ? archive->GetEntryCount() : 0;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string entry = EntryPath(archive->GetEntryName(archive->GetEntryByIndex(i)));
        const std::string lower = ToLowerA(entry);
        // Only the layer parts directly inside this page's directory, each
        // once; the file name keeps the case it is stored in.
        if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = lower.substr(prefix.size());
        if (rest.find('/') != std::string::npos || rest.rfind("layer_", 0) != 0 ||
            !EndsWith(rest, ".xml"))
            continue;
        if (!seen.insert(lower).second) continue;
        const std::wstring fileName = Utf8ToWide(entry.substr(prefix.size()));
        const std::wstring path = PathOf(fileName);
        CStreamRef stream = CStreamRef::Adopt(GetDocumentRegistry()->OpenPart(key, path));
        XmlDocumentPtr part(stream ? XmlParseStream(stream.Get()) : nullptr);
        XmlNodePtr root = XmlGetRootElement(part.get());
        if (!root || XmlGetNodeName(root) != "Layer") continue;
        std::unique_ptr<CLayer> layer = CLayer::Create();
        layer->SetOwner(m_page, kOwnerPage);
        if (!layer->ParseNode(root)) continue;
        m_layers.push_back(std::move(layer));
        m_fileNames.push_back(fileName);
    }
    m_loaded = true;
    return true;
}

CLayer* CContentDir::AddLayer() {
    if (!m_page) return nullptr;
    const uint32_t id = NewContentID(m_page->GetDocumentKey());
    if (id == 0) return nullptr;
    // The first "layer_<n>.xml" no layer of the directory uses.
    std::wstring fileName;
    for (int n = 0;; ++n) {
        fileName = L"layer_" + std::to_wstring(n) + L".xml";
        const bool used = std::any_of(m_fileNames.begin(), m_fileNames.end(), [&](const std::wstring& f) {
            return ToLowerW(f) == fileName;
        });
        if (!used) break;
    }
    XmlNodePtr element = XmlNewElement("Layer");
    if (!element) return nullptr;
    SetContentUInt(element, "ID", id);
    std::unique_ptr<CLayer> layer = CLayer::Create();
    layer->SetOwner(m_page, kOwnerPage);
    const bool read = layer->ParseNode(element);
    XmlFreeNode(element);
    if (!read) return nullptr;
    layer->SetModifiedFlag(true);
    CLayer* raw = layer.get();
    m_layers.push_back(std::move(layer));
    m_fileNames.push_back(fileName);
    m_page->SetModified(true, false);
    return raw;
}

bool CContentDir::WritePart(CSaveContext* context) {
    GetDirectoryName();
    if (!context || !m_page) return true;
    const std::string key = m_page->GetDocumentKey();
    for (int i = 0; i < GetLayerCount(); ++i) {
        CLayer* layer = m_layers[static_cast<size_t>(i)].get();
        if (!layer) continue;
        const std::wstring path = GetLayerPath(i);
        if (path.empty()) continue;
        if (!layer->IsModified() && m_loaded) {
            // Unchanged: the stored part is copied or kept.
            WriteUnchangedPart(context, key, path);
            continue;
        }
        XmlNodePtr root = layer->WriteNode(context, {});
        if (!root) continue;
        XmlDocumentPtr document(NewPartDocument(root));
        if (document) WriteXmlPartDocument(context, document.get(), path);
    }
    return true;
}

uint32_t CContentDir::FindMaxUsedID() const {
    uint32_t highest = 0;
    for (const auto& layer : m_layers)
        if (layer) highest = std::max(highest, layer->FindMaxUsedID());
    return highest;
}

}  // namespace XK
