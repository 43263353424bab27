// The page's own resource list: the PageRes parts its content part names.
#include "ofd/page/CPage.h"

#include <string_view>

#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CResources.h"

namespace XK {

// Builds the list aside and stores it only when the root names a PageRes or ResDir, so a false
// result leaves m_pageRes as it was. A root with only a ResDir gives a list that is empty but not
// null.
bool CPage::ReadPageResFrom(XmlNodePtr root) {
    auto list = std::unique_ptr<CResources>(CResources::Create());
    list->SetDocumentKey(m_documentKey);
    list->SetPage(this);
    bool met = false;
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == "PageRes") {
            met = true;
            const std::wstring location = XmlGetText(child);
            if (!location.empty()) list->AddResourceFile(kResourcePartPage, location);
        } else if (name == "ResDir") {
            met = true;
        }
    }
    if (!met) return false;
    list->SetModifiedFlag(false);
    m_pageRes = std::move(list);
    return true;
}

// A plain substring search over the raw part. The needle may also turn up in text or attribute
// values, so true is a hint to parse and no proof of an element. A part that cannot be read gives
// false.
bool CPage::PartTextContains(const char* needle) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!OpenPartStream()) return false;
    std::string text;
    const bool read = ReadWholeStream(m_stream.Get(), text);
    ReleasePartStream();
    return read && text.find(needle) != std::string::npos;
}

void CPage::LoadPageRes() {
    if ((m_loadedMask & kPageLoadedPageRes) || m_pageResAbsent) return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tested again under the lock, because another thread may have finished the load since the
    // first test.
    if ((m_loadedMask & kPageLoadedPageRes) || m_pageRes || m_pageResAbsent) return;
    if (m_parsed) {
        ReadPageResFrom(XmlGetRootElement(m_parsed.get()));
        // The bit is set whether or not a list was found, so the tree is searched once.
        m_loadedMask |= kPageLoadedPageRes;
        return;
    }
    if (!m_loadPending || !OpenPartStream()) return;
    // Read within the part cap: a part that does not fit is not read here
    // (drawing reports it).
    std::string text;
    const bool read = ReadWholeStream(m_stream.Get(), text);
    ReleasePartStream();
    // A failed or empty read sets neither flag, so a later call tries again; so does a root other
    // than Page further down.
    if (!read || text.empty()) return;
    // Most pages have no resources of their own: the raw text answers
    // without a parse, and the answer is kept.
    if (text.find("PageRes>") == std::string::npos) {
        m_pageResAbsent = true;
        return;
    }
    // Parsed for this question only: the page stays unparsed.
    XmlDocumentPtr parsed(XmlParseMemory(text.data(), text.size()));
    XmlNodePtr root = XmlGetRootElement(parsed.get());
    if (XmlGetNodeName(root) != "Page") return;
    ReadPageResFrom(root);
    m_loadedMask |= kPageLoadedPageRes;
}

CResources* CPage::GetPageRes() {
    if (m_loadPending && !(m_loadedMask & kPageLoadedPageRes) && !m_pageResAbsent) {
        // LoadPageRes takes the same lock again, which works because the mutex is recursive.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_pageRes) LoadPageRes();
    }
    return m_pageRes.get();
}

CResources* CPage::CreatePageRes() {
    // Null here means that a list already exists; callers who want either one use
    // GetOrCreatePageRes.
    if (GetPageRes()) return nullptr;
    m_pageRes.reset(CResources::Create());
    m_pageRes->SetDocumentKey(m_documentKey);
    m_pageRes->SetPage(this);
    m_heldMask |= kPageHeldPageRes;
    m_pageRes->SetModified(true, false);
    return m_pageRes.get();
}

CResources* CPage::GetOrCreatePageRes() {
    if (CResources* list = GetPageRes()) return list;
    return CreatePageRes();
}

bool CPage::HasPageResource(uint32_t id) const {
    CResources* list = const_cast<CPage*>(this)->GetPageRes();
    return list && list->HasResourceID(id);
}

// Stricter than GetPageRes being non-null: a list whose parts hold no resources counts as none.
bool CPage::HasPageResources() const {
    CResources* list = const_cast<CPage*>(this)->GetPageRes();
    if (!list) return false;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        CResource* part = list->GetItemAt(i);
        if (part && part->GetResourceCount() > 0) return true;
    }
    return false;
}

}  // namespace XK
