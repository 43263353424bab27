#include "ofd/document/CCTag.h"

#include <memory>

#include "ofd/document/CCTags.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

// The e-government document format: its tag files' root and namespace.
const char kOfficeDocRoot[] = "OfficeDoc";
const char kOfficeDocPrefix[] = "od";
const char kOfficeDocUri[] = "http://www.nits.org.cn/eGovDoc/2013";

std::wstring Normalized(const std::wstring& path) {
    std::wstring normal = path;
    NormalizeSlashes(normal);
    return normal;
}

std::wstring FirstChildText(XmlNodePtr element, const char* name) {
    XmlNodePtr child = XmlFindFirstChild(element, name);
    return child ? XmlGetText(child) : std::wstring();
}

}  // namespace

void CCTag::MarkModified() {
    m_modified = true;
    if (!m_owner) return;
    m_owner->SetModified(true);
    GetDocumentRegistry()->SetModified(m_owner->GetDocumentKey(), true, 1);
}

void CCTag::MarkTreeChanged() {
    MarkModified();
    m_changeBits |= kTreeChanged;
}

std::wstring CCTag::Folder() const {
    return m_owner ? ParentPath(m_owner->GetPartPath()) : std::wstring();
}

std::wstring CCTag::GetSchemaPath() const {
    const std::wstring folder = Folder();
    if (folder.empty() || m_schemaLoc.empty()) return {};
    return JoinPackagePath(folder, Normalized(m_schemaLoc));
}

std::wstring CCTag::GetFilePath() const {
    const std::wstring folder = Folder();
    if (folder.empty() || m_fileLoc.empty()) return {};
    return JoinPackagePath(folder, Normalized(m_fileLoc));
}

XmlDocHandle* CCTag::ReadTagFile() {
    if (!m_owner) return nullptr;
    const std::wstring path = GetFilePath();
    if (path.empty()) return nullptr;
    const std::string& key = m_owner->GetDocumentKey();
    if (m_fileState & kFileAdded) {
        CStreamRef added = GetDocumentRegistry()->OpenPartShared(key, path, 1);
        if (added)
            if (XmlDocHandle* document = XmlParseStream(added)) return document;
    }
    if (!(m_fileState & kFileInPackage)) return nullptr;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(key);
    return document ? document->ReadPartXml(path) : nullptr;
}

void CCTag::DeriveTypeID(const std::string& rootName) {
    if (m_typeId.empty() && rootName == kOfficeDocRoot) m_typeId = Utf8ToWide(kOfficeDocPrefix);
}

std::wstring CCTag::GetTypeID() {
    if (m_typeId.empty()) {
        if (m_root) {
            DeriveTypeID(WideToUtf8(m_root->GetName()));
        } else if (m_owner) {
            XmlDocumentPtr document(ReadTagFile());
            if (XmlNodePtr root = XmlGetRootElement(document.get())) DeriveTypeID(XmlGetNodeName(root));
        }
    }
    return m_typeId;
}

void CCTag::SetTypeID(const std::wstring& typeId) {
    if (typeId == m_typeId) return;
    MarkModified();
    m_typeId = typeId;
}

CTagGroupNode* CCTag::AdoptRoot(XmlDocHandle* document) {
    XmlDocumentPtr owned(document);
    XmlNodePtr element = XmlGetRootElement(owned.get());
    if (!element) return nullptr;
    auto root = std::make_unique<CTagGroupNode>(nullptr, this);
    root->SetRoot(true);
    root->SetSource(element, true);
    root->TakeDocument(owned.release());
    if (!root->Load()) return nullptr;
    m_root = std::move(root);
    DeriveTypeID(XmlGetNodeName(element));
    return m_root.get();
}

CTagGroupNode* CCTag::GetRootNode() {
    if (m_root) return m_root.get();
    if (!m_owner) return nullptr;
    XmlDocHandle* document = ReadTagFile();
    return document ? AdoptRoot(document) : nullptr;
}

CTagGroupNode* CCTag::CreateRootNode(const std::wstring& typeId, const std::wstring& prefix,
                                     const std::wstring& uri) {
    if (GetRootNode()) return nullptr;
    auto root = std::make_unique<CTagGroupNode>(nullptr, this);
    root->SetRoot(true);
    root->SetMadeInMemory();
    AssignFileLoc(typeId);
    m_typeId = typeId;
    if (typeId == Utf8ToWide(kOfficeDocPrefix))
        root->AddNamespace(kOfficeDocPrefix, kOfficeDocUri);
    else if (!prefix.empty())
        root->AddNamespace(WideToUtf8(prefix), WideToUtf8(uri));
    root->AddNamespace(kOfdPrefix, kOfdNamespaceUri);
    m_root = std::move(root);
    MarkTreeChanged();
    return m_root.get();
}

CTagGroupNode* CCTag::LoadRootFromBuffer(const void* bytes, size_t length) {
    if (!bytes || length == 0) return nullptr;
    if (GetRootNode()) return nullptr;
    XmlDocHandle* document = XmlParseMemory(bytes, length);
    if (!document) return nullptr;
    CTagGroupNode* root = AdoptRoot(document);
    if (!root) return nullptr;
    AssignFileLoc(m_typeId);
    m_fileState |= kFileAdded;
    MarkTreeChanged();
    return root;
}

void CCTag::AssignFileLoc(const std::wstring& typeId) {
    if (!m_fileLoc.empty()) return;
    std::wstring base;
    if (typeId == Utf8ToWide(kOfficeDocPrefix))
        base = L"Tag_OfficeDoc";
    else if (!typeId.empty())
        base = L"Tag_" + typeId;
    else
        base = L"Tag";  // not a bare ".xml"
    std::shared_ptr<CDocument> document =
        m_owner ? GetDocumentRegistry()->FindShared(m_owner->GetDocumentKey()) : nullptr;
    const std::wstring folder = Folder();
    if (!document || folder.empty()) {
        m_fileLoc = base + L".xml";
        return;
    }
    const std::wstring plain = base + L".xml";
    m_fileLoc = document->ReservePartName(JoinPackagePath(folder, plain))
                    ? plain
                    : document->NewUniquePartName(folder, base, L"xml");
}

XmlNodePtr CCTag::WriteNode(CSaveContext* context, const std::string& name) {
    (void)name;
    const int stage = context ? context->GetStage() : 1;
    XmlNodePtr element = nullptr;
    if (stage != 3) {
        element = XmlNewPrefixedElement(kOfdPrefix, "CustomTag");
        if (!element) return nullptr;
        XmlSetAttribute(element, "TypeID", m_typeId);
        if (!m_schemaLoc.empty()) XmlAppendTextElement(element, kOfdPrefix, "SchemaLoc", m_schemaLoc);
        XmlAppendTextElement(element, kOfdPrefix, "FileLoc", m_fileLoc);
        if (stage == 2) return element;
    }
    if (!context || !m_owner) return element;
    const std::string& key = m_owner->GetDocumentKey();

    // The schema is never regenerated.
    const std::wstring schemaPath = GetSchemaPath();
    if (!schemaPath.empty() && (m_schemaState & kFileInPackage))
        WriteUnchangedPart(context, key, schemaPath);

    const std::wstring filePath = GetFilePath();
    if (filePath.empty()) return element;
    if (m_changeBits & kTreeChanged) {
        if (m_root) {
            XmlNodePtr tree = m_root->WriteNode(context, std::string());
            XmlDocumentPtr document(tree ? XmlNewDocumentWithRoot(tree) : nullptr);
            if (tree && !document) XmlFreeNode(tree);
            if (document) WriteXmlPartDocument(context, document.get(), filePath);
        } else if (CStreamRef added = GetDocumentRegistry()->OpenPartShared(key, filePath, 1)) {
            WriteFlags flags;
            flags.writeEntry = true;
            flags.reference = true;
            flags.encrypt = context->IsEncrypting();
            context->WritePartShared(added, filePath, flags);
        }
    } else if (m_fileState & kFileInPackage) {
        WriteUnchangedPart(context, key, filePath);
    }
    return element;
}

XmlNodePtr CCTag::CreateNode(const std::string& name) {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    context->SetStage(2);
    return WriteNode(context.get(), name);
}

bool CCTag::ReadNode(XmlNodePtr node) {
    if (!node) return false;
    m_schemaLoc = FirstChildText(node, "SchemaLoc");
    m_fileLoc = FirstChildText(node, "FileLoc");
    m_typeId.clear();
    XmlGetAttribute(node, "TypeID", m_typeId);
    m_readFromList = false;
    MarkModified();
    return true;
}

bool CCTag::ParseListEntry(XmlNodePtr node) {
    if (!node) return false;
    m_schemaLoc = FirstChildText(node, "SchemaLoc");
    m_fileLoc = FirstChildText(node, "FileLoc");
    if (m_fileLoc.empty()) return false;
    m_typeId.clear();
    XmlGetAttribute(node, "TypeID", m_typeId);
    m_readFromList = true;
    m_locationsSet = true;
    m_fileState |= kFileInPackage;
    if (!m_schemaLoc.empty()) m_schemaState |= kFileInPackage;
    return true;
}

}  // namespace XK
