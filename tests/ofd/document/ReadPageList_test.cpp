// The compact page list keeps its BaseLocs as UTF-8: every text comes back
// as it went in, whether it was added wide or as Document.xml's bytes.
#include "ofd/document/ReadPageList.h"

#include <gtest/gtest.h>

#include <string>

#include "ofd/document/PartWriting.h"
#include "ofd/package/TextEncoding.h"

namespace {

TEST(ReadPageList, BaseLocsComeBackAsTheyWentIn) {
    const std::wstring texts[] = {
        L"Pages/Page_0/Content.xml",
        L"页面/第1页/内容.xml",  // three bytes a character in UTF-8
        L"Pages/\U0001F4C4/Content.xml",  // four bytes
        L"",
        L"Pages/Page_9999/Content.xml",
    };
    XK::CReadPageList list(L"Doc_0/");
    uint32_t id = 1;
    for (const std::wstring& text : texts) {
        list.Add(id++, text);
        list.AddUtf8(id++, XK::WideToUtf8(text));
    }
    list.ShrinkToFit();
    ASSERT_EQ(list.GetCount(), 2 * std::size(texts));
    for (size_t i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const std::wstring& text = texts[i / 2];
        EXPECT_EQ(list.GetID(i), i + 1);
        EXPECT_EQ(list.GetBaseLoc(i), text);
        EXPECT_EQ(list.GetPartPath(i), XK::ResolvePartPath(L"Doc_0/", text));
        EXPECT_EQ(list.FindBaseLoc(static_cast<uint32_t>(i + 1)), text);
    }
    EXPECT_EQ(list.FindBaseLoc(999), L"");
}

TEST(ReadPageList, TheFirstPageOfAnIDAnswers) {
    XK::CReadPageList list(L"Doc_0/");
    list.AddUtf8(7, "Pages/a.xml");
    list.AddUtf8(7, "Pages/b.xml");
    EXPECT_EQ(list.FindBaseLoc(7), L"Pages/a.xml");
}

}  // namespace
