// Unit IDs of CDocument: drawing new IDs from MaxUnitID or an ID range,
// raising MaxUnitID for a reserve, and finding the highest ID in use.
#include "ofd/document/PartWriting.h"
#include "ofd/document/CDocument.h"

#include <algorithm>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/IDWalk_p.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {

namespace {

constexpr uint32_t kNoID = 0xFFFFFFFFu;

// Below 2000 a reserve is too small to be worth a Document.xml change.
constexpr uint32_t kMinimumRise = 2000;

// The next value of an ID counter. The counter never wraps: once it reaches
// 0xFFFFFFFF (which is no ID) it stays there and every call gives -1.
int64_t Advance(uint32_t& counter) {
    if (counter == kNoID) return -1;
    ++counter;
    return counter == kNoID ? int64_t{-1} : int64_t{counter};
}

}  // namespace

int64_t CDocument::NewUnitID() {
    if (m_idRangeActive) return Advance(m_idRangeCounter);
    if (m_maxUnitId == kNoID) return -1;
    const int64_t id = Advance(m_maxUnitId);
    m_modified = true;
    m_docRootDirty = true;
    return id;
}

bool CDocument::SetMaxUnitID(uint32_t value) {
    if (value == kNoID) return false;
    if (static_cast<uint32_t>(m_maxUnitId + value) == kNoID) return false;
    if (value <= m_maxUnitId) return false;
    if (value - m_maxUnitId < kMinimumRise) return false;
    // A document that already carries stored signatures must keep its
    // MaxUnitID: the signatures cover Document.xml.
    if (m_signatures && m_signatures->IsStored()) return false;
    m_modified = true;
    m_docRootDirty = true;
    m_maxUnitId = value;
    MarkCanAddAnnots();
    return true;
}

void CDocument::MarkCanAddAnnots() {
    static const std::wstring kName = L"IsCanAddAnnots";
    static const std::wstring kTrue = L"true";
    // A document whose information is split into files takes the datum in
    // its current entry.
    CDocInfo* info = GetDocInfo(true);
    if (!info) info = GetCurrentDocInfo();
    if (!info) return;
    std::wstring name;
    std::wstring value;
    for (int i = 0; i < info->GetCustomDataCount(); ++i) {
        if (!info->GetCustomData(i, name, value) || name != kName) continue;
        info->SetCustomData(name, kTrue, i);
        return;
    }
    info->InsertCustomData(kName, kTrue, -1);
}

void CDocument::BeginIDRange(uint32_t start) {
    m_idRangeCounter = start;
    m_idRangeActive = true;
}

void CDocument::EndIDRange() {
    m_idRangeCounter = 0;
    m_idRangeActive = false;
}

// Every stored part is parsed, walked and freed at once, so memory stays
// flat over any number of pages. The walk covers every element of each part
// at any depth (objects in nested page blocks, clips, pattern cells and
// annotation appearances), so that an ID range started from the result never
// hands out an ID already in use.
uint32_t CDocument::CalcMaxUsedID() {
    uint32_t highest = 0;
    auto walkPart = [&](const std::wstring& path) {
        XmlDocumentPtr part(ReadPartXml(path));
        highest = std::max(highest, MaxIDInDocument(part.get()));
    };
    const std::wstring docDir = GetDocDir();

    // 1. Document resources (composite units with their content).
    CResources* resources = GetResources();
    std::vector<std::wstring> resourcePaths;
    resources->ListPartPaths(resourcePaths);
    for (const std::wstring& path : resourcePaths) walkPart(path);

    // 2. Pages: ID, content part, own resources. Graphic objects held in
    // memory are walked by the page (CPage::FindMaxUsedID) once the content
    // model exists.
    for (const PageSlot& slot : AllPages())
        highest = std::max(highest, slot.page.load(std::memory_order_relaxed)->FindMaxUsedID());

    // 3. Annotations: every list of the index and of the directory, held in
    // memory or stored, appearances included.
    highest = std::max(highest, FindMaxAnnotationID());

    // 4. Attachments: the IDs of the list.
    const std::wstring attachments = GetPartPath(kPartAttachments);
    if (HasPart(kPartAttachments) && !attachments.empty() &&
        !(m_removedMask & kChangedAttachments))
        walkPart(ResolvePartPath(docDir, attachments));

    // 5. The default colour space.
    if (m_defaultCs != kNoID) highest = std::max(highest, m_defaultCs);

    // 6. Template pages, as pages.
    for (const auto& page : m_templates) highest = std::max(highest, page->FindMaxUsedID());
    return highest;
}

}  // namespace XK
