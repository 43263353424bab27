#include "ofd/page/CPage.h"

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/NumberText.h"

namespace XK {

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

std::wstring CPage::GetFilePath() {
    if (!m_filePath.empty()) return m_filePath;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return {};
    std::wstring baseLoc = m_baseLoc;
    NormalizeSlashes(baseLoc);
    m_filePath = JoinPackagePath(document->GetDocDir(), baseLoc);
    return m_filePath;
}

bool CPage::WritePart(CSaveContext* context) {
    if (!context) return true;
    std::wstring path = GetFilePath();
    if (path.empty()) return true;
    WriteUnchangedPart(context, m_documentKey, path);
    return true;
}

}  // namespace XK
