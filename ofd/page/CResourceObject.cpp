/*
 * Holds what the resource classes share: creation by type code, identity, reading, and the writing
 * of IDs, plus helpers for the files that entries name. An entry from a part starts with its
 * element unparsed, and EnsureLoaded hands that element to the class's ParseNode on first use.
 * ReadNode and FromXmlString instead reset the entry, report the change to the owner part and then
 * parse. When written, IDs pass through MapReference, so a save under an ID map renumbers them.
 */
#include "ofd/page/CResourceObject.h"

#include <mutex>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CResource.h"
#include "ofd/page/ResourceFiles_p.h"

namespace XK {

namespace {

struct TypeNames {
    int type;
    const char* element;
    const char* group;
};

// One row for each type code. Create has its own switch over the same codes, so a new type needs a
// row here and a case there; without the row IsOwnElement rejects its elements.
constexpr TypeNames kTypeNames[] = {
    {kResourceColorSpace, "ColorSpace", "ColorSpaces"},
    {kResourceDrawParam, "DrawParam", "DrawParams"},
    {kResourceFont, "Font", "Fonts"},
    {kResourceMultimedia, "MultiMedia", "MultiMedias"},
    {kResourceCompositeUnit, "CompositeGraphicUnit", "CompositeGraphicUnits"},
};

}  // namespace

// ---- type table ------------------------------------------------------------

std::shared_ptr<CResourceObject> CResourceObject::Create(int type) {
    switch (type) {
        case kResourceColorSpace: return std::make_shared<CColorSpace>();
        case kResourceDrawParam: return std::make_shared<CDrawParam>();
        case kResourceFont: return std::make_shared<CFont>();
        case kResourceMultimedia: return std::make_shared<CMultimedia>();
        case kResourceCompositeUnit: return std::make_shared<CCompositeUnit>();
        default: return {};
    }
}

const char* CResourceObject::ElementNameOf(int type) {
    for (const TypeNames& names : kTypeNames)
        if (names.type == type) return names.element;
    return nullptr;
}

const char* CResourceObject::GroupNameOf(int type) {
    for (const TypeNames& names : kTypeNames)
        if (names.type == type) return names.group;
    return nullptr;
}

int CResourceObject::TypeOfElement(const std::string& localName) {
    for (const TypeNames& names : kTypeNames)
        if (localName == names.element) return names.type;
    return kResourceNone;
}

// ---- identity and owner -----------------------------------------------------

void CResourceObject::SetID(uint32_t id) {
    m_id = id;
    m_idText = std::to_string(id);
}

std::string CResourceObject::GetDocumentKey() const {
    return m_owner ? m_owner->GetDocumentKey() : std::string();
}

void CResourceObject::InitFromPart(CResource* owner, uint32_t id, const std::string& idText,
                                   XmlNodePtr element) {
    m_owner = owner;
    m_id = id;
    m_idText = idText;
    // The element belongs to the part's parsed document and must not be used after that document
    // is freed. Clearing the loaded flag below makes EnsureLoaded parse it.
    m_keptElement = element;
    m_readFromPart = true;
    m_loaded = false;
}

void CResourceObject::NotifyModified(bool value) {
    if (m_owner) m_owner->SetModified(value, false);
}

// ---- reading -----------------------------------------------------------------

bool CResourceObject::IsOwnElement(XmlNodePtr element) const {
    const char* own = ElementNameOf(m_type);
    return element && own && XmlGetNodeName(element) == own;
}

void CResourceObject::ReadID(const std::wstring& value) {
    m_id = ParseU32Text(value);
    m_idText = WideToUtf8(value);
}

void CResourceObject::ResetForRead() {
    // Dropping the kept element stops EnsureLoaded from later parsing the old content over the
    // new. The owner stays, so the notice at the end still reaches the part.
    m_keptElement = nullptr;
    m_id = 0;
    m_idText.clear();
    m_loaded = false;
    m_readFromPart = false;
    m_shareChecked = false;
    m_ownsFile = false;
    Reset();
    NotifyModified(true);
}

bool CResourceObject::ParseNode(XmlNodePtr) { return true; }

bool CResourceObject::EnsureLoaded() {
    if (m_loaded) return true;
    // Entries are read on first use, also by renderers on several threads:
    // one lock for every entry of the process (reading one takes
    // microseconds, and it happens once).
    static std::mutex parseMutex;
    // The mutex is not recursive, so a ParseNode must not call EnsureLoaded on an unparsed entry.
    std::lock_guard<std::mutex> guard(parseMutex);
    if (m_loaded) return true;
    if (!m_keptElement) return false;
    // The flag is set after ParseNode returns, so a reader that sees it true without the lock
    // finds the values complete. A failed parse leaves it false, and the next call tries again.
    if (ParseNode(m_keptElement)) m_loaded = true;
    return m_loaded;
}

bool CResourceObject::ReadNode(XmlNodePtr element) {
    // Checked before the reset, so a foreign element leaves the entry untouched. Once reset, the
    // old values are gone even if parsing fails, and AfterRead runs in both cases.
    if (!IsOwnElement(element)) return false;
    ResetForRead();
    const bool parsed = ParseNode(element);
    AfterRead();
    return ReadNodeResult(parsed);
}

bool CResourceObject::FromXmlString(const std::string& text) {
    if (text.empty()) return false;
    // This document is freed on return, so its root is parsed at once and not kept as the entry's
    // element.
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    if (!IsOwnElement(root)) return false;
    ResetForRead();
    const bool parsed = ParseNode(root);
    AfterRead();
    return parsed;
}

// ---- writing -------------------------------------------------------------------

uint32_t CResourceObject::MapReference(CSaveContext* context, int mapKind, uint32_t id) {
    if (!context || !context->HasIDMap() || id == 0) return id;
    // Stands for failure until a mapping answers. A result below 0 or above 4294967295 does not
    // fit an ID, so reference 17 then stays 17, while a result of 42 replaces it.
    int64_t mapped = -1;
    switch (mapKind) {
        case 1: mapped = context->MapDrawParamID(id); break;
        case 2: mapped = context->MapCompositeUnitID(id); break;
        default: mapped = context->MapResourceID(id); break;
    }
    // A failed allocation leaves the reference as it was.
    return mapped < 0 || mapped > UINT32_MAX ? id : static_cast<uint32_t>(mapped);
}

XmlNodePtr CResourceObject::NewElementWithID(CSaveContext* context, int mapKind) const {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, ElementNameOf(m_type));
    if (!element) return nullptr;
    XmlSetAttribute(element, "ID", std::to_wstring(MapReference(context, mapKind, m_id)));
    return element;
}

bool CResourceObject::CopyFromByXml(CSaveContext* context, CResourceObject* source) {
    if (!source) return false;
    // The written element is detached and belongs to this method, which must free it. ParseNode
    // reads it over the current values, with no reset and no change notice here.
    XmlNodePtr element = source->WriteNode(context, std::string());
    if (!element) return false;
    const bool parsed = ParseNode(element);
    XmlFreeNode(element);
    return parsed;
}

// ---- shared file helpers ------------------------------------------------------

namespace resource_files {

CDocument* OwnerDocument(const CResourceObject& object) {
    const std::string key = object.GetDocumentKey();
    return key.empty() ? nullptr : GetDocumentRegistry()->Find(key);
}

// Treats one package file at save: written when writeBit is set, else copied when unchanged parts
// must be copied, else marked as kept. If none applies, nothing happens.
void FilePass(CSaveContext* context, CResource* owner, const std::wstring& name, bool writeBit) {
    if (!context || !owner || name.empty()) return;
    const std::wstring path = owner->ResolveFilePath(name);
    if (path.empty()) return;
    const std::string& key = owner->GetDocumentKey();
    WriteFlags flags;
    flags.writeEntry = false;
    flags.reference = true;
    flags.encrypt = context->IsEncrypting();
    if (writeBit) {
        flags.writeEntry = true;
        CStreamRef stream = GetDocumentRegistry()->OpenPartShared(key, path, 1);
        if (stream) context->WritePartShared(stream, path, flags);
    } else if (context->MustCopyUnchangedParts()) {
        CStreamRef stream = GetDocumentRegistry()->OpenPartShared(key, path, 0);
        if (stream) context->WritePartShared(stream, path, flags);
        // A save that both copies and keeps also marks the path as kept, unless it encrypts.
        if (context->KeepsUnchangedParts() && !context->IsEncrypting()) context->KeepPart(path, true);
    } else if (context->KeepsUnchangedParts()) {
        context->KeepPart(path, true);
    }
}

CStreamRef ReadIntoMemory(const CStreamRef& stream) {
    if (!stream) return {};
    const FileSize size = stream->GetSize();
    if (size == 0) return stream;
    if (size < 0) return {};
    // The memory stream frees a buffer it takes over with free().
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!buffer) return {};
    CStreamRef copy;
    if (ReadExact(stream.Get(), buffer, 0, static_cast<size_t>(size)))
        copy = CreateMemoryStreamShared(buffer, static_cast<size_t>(size), true);
    // Until a memory stream exists the buffer belongs to this function, so a failed read frees it
    // here.
    if (!copy) std::free(buffer);
    return copy;
}

std::wstring ExtensionOf(const std::wstring& name, const std::wstring& fallback) {
    const std::ptrdiff_t start = FindExtensionStart(name);
    if (start < 0 || static_cast<size_t>(start) >= name.size()) return fallback;
    const std::wstring extension = name.substr(static_cast<size_t>(start));
    // A separator in the tail would mean that the start lies in a folder name, as in "a.b/c", so
    // the fallback is used. The fallback is returned as given, not lower-cased.
    if (extension.find_first_of(L"/\\") != std::wstring::npos) return fallback;
    return ToLowerW(extension);
}

std::wstring FolderOf(const std::wstring& path) { return ParentPath(path); }

}  // namespace resource_files
}  // namespace XK
