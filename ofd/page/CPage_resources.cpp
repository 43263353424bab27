// The page's own resource list (PageRes parts named in its content part).
#include "ofd/page/CPage.h"

#include "ofd/package/NumberText.h"
#include "ofd/page/CResources.h"

namespace XK {

CResources* CPage::GetPageRes() {
    if (m_pageRes) return m_pageRes.get();
    m_pageRes = std::make_shared<CResources>();
    m_pageRes->SetDocumentKey(m_documentKey);
    m_pageRes->SetPage(this);
    XmlDocumentPtr content(ReadContentXml());
    XmlChildIteratorPtr children(XmlNewChildIterator(XmlGetRootElement(content.get())));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "PageRes") continue;
        const std::wstring location = XmlGetText(child);
        if (!location.empty()) m_pageRes->AddResourceFile(kResourcePartPage, location);
    }
    m_pageRes->SetModifiedFlag(false);
    return m_pageRes.get();
}

}  // namespace XK
