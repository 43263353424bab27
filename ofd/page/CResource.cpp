/*
 * Reads a "Res" part into resource objects, looks them up, and writes the part and its files back.
 * Load creates one object per entry and puts it both in a map by ID text and in a list that keeps
 * the order; the two must stay in step. An object's content is loaded on demand, so EnsureLoaded
 * runs before it is handed out, written or asked for its files. Names of files used by the
 * resources are resolved against the part's folder and its BaseLoc, and the streams go through the
 * document registry.
 */
#include "ofd/page/CResource.h"

#include "ofd/document/CDocument.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"

namespace XK {

namespace {

// Works on a copy because NormalizeSlashes changes its argument in place.
std::wstring Normalized(std::wstring path) {
    NormalizeSlashes(path);
    return path;
}

}  // namespace

std::shared_ptr<CResource> CResource::Create(int kind) { return std::make_shared<CResource>(kind); }

CPage* CResource::GetOwnerPage() const { return m_list ? m_list->GetPage() : nullptr; }

// ---- reading ---------------------------------------------------------------

bool CResource::Load(int kind, const std::wstring& path) {
    CDocument* document = GetDocumentRegistry()->Find(m_documentKey);
    if (!document || !m_list) return false;
    // The path must be stored before GetFilePath, which builds the package path from it. Kind and
    // path keep the new values even if reading fails below.
    m_kind = kind;
    m_path = path;
    const std::wstring packagePath = GetFilePath();
    XmlDocumentPtr parsed(document->ReadPartXml(packagePath));
    XmlNodePtr root = XmlGetRootElement(parsed.get());
    if (!root || XmlGetNodeName(root) != "Res") return false;
    // The member keeps the parsed tree, to which the entry nodes passed to InitFromPart belong.
    m_document = std::move(parsed);
    m_baseLoc.clear();
    XmlGetAttribute(root, "BaseLoc", m_baseLoc);

    // Entries are read from every child of the root, whatever its name.
    XmlChildIteratorPtr groups(XmlNewChildIterator(root));
    while (XmlNodePtr group = XmlChildIteratorNext(groups.get())) {
        if (XmlGetNodeType(group) != kXmlElementNode) continue;
        XmlChildIteratorPtr entries(XmlNewChildIterator(group));
        while (XmlNodePtr entry = XmlChildIteratorNext(entries.get())) {
            if (XmlGetNodeType(entry) != kXmlElementNode) continue;
            std::string idText;
            if (!XmlHasAttribute(entry, "ID") || !XmlGetAttributeA(entry, "ID", idText)) continue;
            // IDs are compared as text and the first one wins, within this part and across the
            // parts of the list. "7" and "07" are thus two entries.
            if (m_map.count(idText) || m_list->HasIDText(idText)) continue;
            const int type = CResourceObject::TypeOfElement(XmlGetNodeName(entry));
            std::shared_ptr<CResourceObject> object = CResourceObject::Create(type);
            if (!object) continue;
            object->InitFromPart(this, ParseU32Text(Utf8ToWide(idText)), idText, entry);
            m_map.emplace(idText, object);
            m_resources.push_back(std::move(object));
            m_list->RecordID(idText, this);
        }
    }
    m_loaded = true;
    return true;
}

// ---- entries -----------------------------------------------------------------

CResourceObject* CResource::GetResourceAt(int index) {
    // The position follows the order of reading, with added resources at the end. The pointer is
    // borrowed.
    if (index < 0 || index >= GetResourceCount()) return nullptr;
    CResourceObject* object = m_resources[static_cast<size_t>(index)].get();
    object->EnsureLoaded();
    return object;
}

std::shared_ptr<CResourceObject> CResource::FindResource(const std::string& idText) {
    auto it = m_map.find(idText);
    if (it == m_map.end()) return {};
    it->second->EnsureLoaded();
    return it->second;
}

// The lookup uses plain decimal text, so 7 finds an entry stored as "7" but not one stored as
// "07".
std::shared_ptr<CResourceObject> CResource::GetResourceByID(uint32_t id) {
    return FindResource(std::to_string(id));
}

// Refuses null and an ID this part already holds. SetModified is not called here; a caller that
// wants the part rebuilt on saving has to do so.
bool CResource::AddResource(const std::shared_ptr<CResourceObject>& resource) {
    if (!resource) return false;
    const std::string idText = resource->GetIDText();
    if (m_map.count(idText)) return false;
    m_map.emplace(idText, resource);
    m_resources.push_back(resource);
    return true;
}

// Returns true for an unknown ID as well, but then the part is not marked modified.
bool CResource::RemoveResource(const std::string& idText, bool deleteFiles) {
    auto it = m_map.find(idText);
    const bool held = it != m_map.end();
    // The files go first, while the object is still held: it has to be loaded before it can remove
    // its font or media file.
    if (held && deleteFiles) {
        CResourceObject* object = it->second.get();
        object->EnsureLoaded();
        if (object->GetType() == kResourceFont)
            static_cast<CFont*>(object)->RemoveFontFile();
        else if (object->GetType() == kResourceMultimedia)
            static_cast<CMultimedia*>(object)->RemoveMediaFile();
    }
    for (auto entry = m_resources.begin(); entry != m_resources.end(); ++entry) {
        if ((*entry)->GetIDText() == idText) {
            m_resources.erase(entry);
            break;
        }
    }
    if (held) {
        m_map.erase(it);
        SetModified(true, false);
    }
    return true;
}

// ---- writing -------------------------------------------------------------------

XmlDocHandle* CResource::BuildDocument(CSaveContext* context) {
    // Puts the entries into one group element per type, created when the first entry of that type
    // is written. Entries of types 3, 1, 3 give group 3 with two entries, then group 1; a type
    // without entries gets no group.
    XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "Res");
    if (!root) return nullptr;
    XmlSetAttribute(root, "BaseLoc", GetBaseLoc());
    XmlNodePtr groups[6] = {};
    const int stage = context ? context->GetStage() : 1;
    // Entries are written at stage 2, and the context's former stage is restored before returning.
    // Without a context there is no stage to set.
    if (context) context->SetStage(2);
    for (const std::shared_ptr<CResourceObject>& object : m_resources) {
        object->EnsureLoaded();
        const int type = object->GetType();
        // Keeps the index within groups, whose slot 0 is unused.
        if (type < 1 || type > 5) continue;
        XmlNodePtr element = object->WriteNode(context, std::string());
        if (!element) continue;
        if (!groups[type]) {
            groups[type] = XmlNewPrefixedElement(kOfdPrefix, CResourceObject::GroupNameOf(type));
            if (!XmlAppendChild(root, groups[type])) {
                XmlFreeNode(groups[type]);
                groups[type] = nullptr;
            }
        }
        // A node that could not be attached has no parent to free it, so it is freed here.
        if (!groups[type] || !XmlAppendChild(groups[type], element)) XmlFreeNode(element);
    }
    if (context) context->SetStage(stage);
    return NewPartDocument(root);
}

// The caller owns the returned document.
XmlDocHandle* CResource::ToXmlDocument() {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    return BuildDocument(context.get());
}

// Writes the part itself, then runs its resources again for their files. A null context or an
// empty path is not an error: nothing is written and the result is still true.
bool CResource::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetFilePath();
    if (path.empty()) return true;
    // An unreadable part is passed on unchanged even when marked modified, since a rebuild would
    // contain just the entries held in memory.
    if (!m_unreadable && (m_modified || context->MustRegenerateParts())) {
        XmlDocumentPtr document(BuildDocument(context));
        if (document) WriteXmlPartDocument(context, document.get(), path);
    } else {
        WriteUnchangedPart(context, m_documentKey, path);
    }
    if (context->GetOptions() & 0x8) return true;
    const int stage = context->GetStage();
    context->SetStage(3);
    // The second pass runs at stage 3 for colour spaces, fonts and multimedia, also when the part
    // itself was unchanged. What matters is the effect of WriteNode on the context; a returned
    // node is freed unused.
    for (const std::shared_ptr<CResourceObject>& object : m_resources) {
        const int type = object->GetType();
        if (type != kResourceColorSpace && type != kResourceFont && type != kResourceMultimedia)
            continue;
        object->EnsureLoaded();
        if (XmlNodePtr none = object->WriteNode(context, std::string())) XmlFreeNode(none);
    }
    context->SetStage(stage);
    return true;
}

// ---- paths ----------------------------------------------------------------------

std::wstring CResource::GetFilePath() const {
    if (!m_list) return {};
    return JoinPackagePath(m_list->GetFolder(), Normalized(m_path));
}

const std::wstring& CResource::GetBaseLoc() {
    // "Res" is the default for a part that was not loaded. A loaded part without BaseLoc keeps it
    // empty, so its files are not looked for in a folder it never named.
    if (m_baseLoc.empty() && !m_loaded) m_baseLoc = L"Res";
    return m_baseLoc;
}

// Gives a package path without leading slashes. For a part Doc_0/PublicRes.xml with BaseLoc "Res",
// the name "a.png" becomes "Doc_0/Res/a.png".
std::wstring CResource::ResolveFilePath(const std::wstring& name) {
    if (name.empty()) return {};
    std::wstring base = JoinPackagePath(ParentPath(GetFilePath()), Normalized(GetBaseLoc()));
    std::wstring result = JoinPackagePath(base, Normalized(name));
    size_t start = 0;
    while (start < result.size() && (result[start] == L'/' || result[start] == L'\\')) ++start;
    return result.substr(start);
}

std::wstring CResource::NewFileName(const std::wstring& base, const std::wstring& extension) {
    CDocument* document = GetDocumentRegistry()->Find(m_documentKey);
    // Without a document or list no folder can be searched for taken names, so a new GUID replaces
    // the base name.
    if (!document || !m_list) return NewGuidStringW() + L"." + extension;
    std::wstring folder = JoinPackagePath(ParentPath(GetFilePath()), Normalized(GetBaseLoc()));
    folder = StripLeadingChar(folder, L'/');
    return document->NewUniquePartName(folder, base, extension);
}

// Uses the same ResolveFilePath as OpenFileStream, so a stream added under a name is addressed by
// that same name when opened.
void CResource::AddFileStream(const std::wstring& name, const CStreamRef& stream) {
    if (name.empty()) return;
    GetDocumentRegistry()->AddPartStream(m_documentKey, ResolveFilePath(name), stream);
}

CStreamRef CResource::OpenFileStream(const std::wstring& name, bool fromAddedParts) {
    if (name.empty()) return {};
    return GetDocumentRegistry()->OpenPartShared(m_documentKey, ResolveFilePath(name),
                                                 fromAddedParts ? 1 : 0);
}

// Passes the value on to the list, for false as well as for true.
void CResource::SetModified(bool value, bool alsoDocumentPart) {
    m_modified = value;
    if (m_list) m_list->SetModified(value, alsoDocumentPart);
}

}  // namespace XK
