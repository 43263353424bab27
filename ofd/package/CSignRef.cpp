/*
 * Resolves one Reference to a readable stream and moves it between its two fields and the XML
 * element. OpenFile depends on the owning signature twice: its document key finds the open
 * document, and the resolved place of its Signature.xml gives the folder for the lookup.
 */
#include "ofd/package/CSignRef.h"

#include "ofd/document/CDocument.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSign_p.h"
#include "ofd/package/NumberText.h"

namespace XK {

CStreamRef CSignRef::OpenFile() const {
    if (!m_owner || m_fileRef.empty()) return {};
    std::shared_ptr<CDocument> document = sign_detail::FindDocument(m_owner->GetDocumentKey());
    if (!document) return {};
    // The kept stream is looked up by the exact FileRef text and comes first, so a part written in
    // this session is found without the package.
    if (CStreamRef kept = document->GetSignatureStream(m_fileRef)) return kept;
    // A package holding two entries of one name may show other readers
    // other bytes than the ones checked here: none of its parts verifies.
    if (CPackageArchive* archive = document->GetPackageArchive(); !archive || archive->HasDuplicateEntries())
        return {};
    std::wstring folder = ParentPath(m_owner->GetResolvedFileLoc());
    return document->OpenPartStream(JoinPackagePath(folder, m_fileRef));
}

XmlNodePtr CSignRef::WriteNode(CSaveContext* context, const std::string& name) {
    (void)context;
    (void)name;
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Reference");
    if (!element) return nullptr;
    XmlSetAttribute(element, "FileRef", m_fileRef);
    XmlNodePtr check = XmlAppendTextElement(element, "ofd", "CheckValue");
    // The CheckValue element is written even when it stays empty; ReadNode gives an empty text
    // back for it.
    if (check && !m_checkValue.empty()) XmlSetText(check, m_checkValue);
    return element;
}

bool CSignRef::ReadNode(XmlNodePtr node) {
    if (!node || XmlGetNodeName(node) != "Reference") return false;
    m_fileRef.clear();
    m_checkValue.clear();
    XmlGetAttribute(node, "FileRef", m_fileRef);
    if (XmlNodePtr check = XmlFindFirstChild(node, "CheckValue")) m_checkValue = XmlGetText(check);
    return true;
}

}  // namespace XK
