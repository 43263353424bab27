#include "ofd/page/CPage.h"

#include <gtest/gtest.h>

#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {
namespace {

// A document registered for the test's lifetime, without a package.
class RegisteredDocument {
public:
    RegisteredDocument() : m_key(GetDocumentRegistry()->NewDocumentKey()) {
        auto document = std::make_shared<CDocument>();
        document->SetDocumentKey(m_key);
        document->SetDocRootPath(L"Doc_3/Document.xml");
        m_document = document.get();
        GetDocumentRegistry()->Register(m_key, document);
    }
    ~RegisteredDocument() { GetDocumentRegistry()->Unregister(m_key); }
    const std::string& Key() const { return m_key; }
    CDocument* Get() const { return m_document; }

private:
    std::string m_key;
    CDocument* m_document = nullptr;
};

TEST(CPage, NewPage) {
    std::unique_ptr<CPage> page(CPage::Create());
    EXPECT_EQ(page->GetID(), 0u);
    EXPECT_TRUE(page->GetDocumentKey().empty());
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(page->IsLoadPending());
    EXPECT_FALSE(page->IsTemplatePage());
    EXPECT_EQ(page->GetFilePath(), L"");  // no document
    EXPECT_TRUE(page->WritePart(nullptr));
}

TEST(CPage, FilePathThroughTheRegistry) {
    RegisteredDocument document;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetDocumentKey(document.Key());
    page->SetBaseLoc(L"Pages\\Page_0\\Content.xml");
    EXPECT_EQ(page->GetFilePath(), L"Doc_3/Pages/Page_0/Content.xml");
    page->SetBaseLoc(L"/Doc_3/Pages/Page_1/Content.xml");
    EXPECT_EQ(page->GetFilePath(), L"/Doc_3/Pages/Page_1/Content.xml");
}

TEST(CPage, SetModifiedMarksTheDocument) {
    RegisteredDocument document;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetDocumentKey(document.Key());
    page->SetModifiedFlag(true);
    EXPECT_TRUE(page->IsModified());
    EXPECT_FALSE(document.Get()->IsModified());
    page->SetModified(true, false);
    EXPECT_TRUE(document.Get()->IsModified());
    EXPECT_FALSE(document.Get()->IsDocRootModified());
    page->SetModified(true, true);
    EXPECT_TRUE(document.Get()->IsDocRootModified());
}

TEST(CTemplatePage, SettersMarkOnlyRealChanges) {
    RegisteredDocument document;
    std::unique_ptr<CTemplatePage> page(CTemplatePage::Create());
    page->SetDocumentKey(document.Key());
    EXPECT_TRUE(page->IsTemplatePage());
    EXPECT_EQ(page->GetZOrder(), kZOrderBackground);
    EXPECT_TRUE(page->GetName().empty());

    page->InitName(L"a");
    page->InitZOrder(kZOrderBody);
    page->SetName(L"a");
    page->SetZOrder(kZOrderBody);
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(document.Get()->IsModified());

    page->SetZOrder(kZOrderForeground);
    EXPECT_EQ(page->GetZOrder(), kZOrderForeground);
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(document.Get()->IsModified());
    EXPECT_TRUE(document.Get()->IsDocRootModified());
}

}  // namespace
}  // namespace XK
