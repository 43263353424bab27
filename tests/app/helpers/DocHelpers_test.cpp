/*
 * Exercises the helpers that find or add document resources, measure path objects and stamp
 * document dates. Each test gets a package built in memory, opened by a parser, and the document
 * taken from that parser. The resource test grows one shared resource list step by step, so the
 * ids it obtains early are compared again later and its blocks can't be reordered freely. Path
 * objects are parsed straight from XML and don't touch the document, while the date test writes to
 * the document's info twice.
 */
#include "app/helpers/DocHelpers.h"

#include <gtest/gtest.h>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Opens a fresh package for each test, so resources or dates that one test adds can't be seen by
// another.
class DocHelpersTest : public testing::Test {
protected:
    void SetUp() override {
        m_parser = XK::test::OpenPackage(XK::test::MakePackage(apptest::PackageParts({{}})));
        // A fatal assertion here keeps the next line from calling through a null parser.
        ASSERT_TRUE(m_parser);
        m_document = m_parser->GetDocument(XK::DocRef{0, -1});
        ASSERT_TRUE(m_document);
    }

    std::unique_ptr<XK::CParser> m_parser;
    // Borrowed from m_parser and not deleted here; use it only while m_parser is alive.
    XK::CDocument* m_document = nullptr;
};

TEST_F(DocHelpersTest, RgbColorSpaceAndFontResourcesFoundOrAdded) {
    XK::CResources* resources = m_document->GetResources();
    ASSERT_NE(resources, nullptr);
    // Without a resource list there is nothing to search or add to, and the answer is 0, which
    // serves as "no id" throughout these helpers.
    EXPECT_EQ(GetRgbColorSpaceId(nullptr), 0u);

    // A grey space does not count.
    auto* grey = static_cast<XK::CColorSpace*>(resources->NewResource(XK::kResourceColorSpace));
    ASSERT_NE(grey, nullptr);
    // Type 1 is the grey space; the space the helper adds below reports type 2. With only the grey
    // one in the list, the call has to add a resource instead of returning the existing id.
    grey->SetType(1);
    const uint32_t rgb = GetRgbColorSpaceId(resources);
    EXPECT_NE(rgb, 0u);
    EXPECT_NE(rgb, grey->GetID());
    auto found = resources->GetResourceByID(rgb);
    ASSERT_TRUE(found);
    EXPECT_EQ(static_cast<XK::CColorSpace*>(found.get())->GetType(), 2);
    EXPECT_EQ(GetRgbColorSpaceId(resources), rgb);  // found the second time

    // An empty name adds no font and gives 0.
    EXPECT_EQ(GetFontResourceId(resources, ""), 0u);
    const uint32_t song = GetFontResourceId(resources, "宋体");
    EXPECT_NE(song, 0u);
    auto font = resources->GetResourceByID(song);
    ASSERT_TRUE(font);
    EXPECT_EQ(static_cast<XK::CFont*>(font.get())->GetFontName(), L"宋体");
    EXPECT_EQ(static_cast<XK::CFont*>(font.get())->GetFamilyName(), L"宋体");
    EXPECT_EQ(GetFontResourceId(resources, "宋体"), song);
    // A family name matches too.
    auto* named = static_cast<XK::CFont*>(resources->NewResource(XK::kResourceFont));
    named->SetFontName(L"SimHei-Regular");
    named->SetFamilyName(L"黑体");
    EXPECT_EQ(GetFontResourceId(resources, "黑体"), named->GetID());
    // One that carries a program of its own (often a subset) is passed
    // over: new text needs a face that draws any character.
    auto* embedded = static_cast<XK::CFont*>(resources->NewResource(XK::kResourceFont));
    embedded->SetFontName(L"楷体");
    const char program[] = "program bytes";
    // sizeof counts the closing zero byte too, so the stream holds 14 bytes for the 13 visible
    // characters.
    ASSERT_TRUE(embedded->SetFontFileData(XK::CreateMemoryStreamCopy(program, sizeof program), true));
    // The name matches the embedded font, yet a new id comes back. The repeated call below then
    // returns that new id, so passing over the embedded font doesn't add another font at each
    // call.
    const uint32_t kai = GetFontResourceId(resources, "楷体");
    EXPECT_NE(kai, 0u);
    EXPECT_NE(kai, embedded->GetID());
    EXPECT_EQ(GetFontResourceId(resources, "楷体"), kai);
    EXPECT_TRUE(HasFontProgram(embedded));
    // A program removed until the next save no longer counts.
    ASSERT_TRUE(embedded->RemoveFontFile());
    EXPECT_FALSE(HasFontProgram(embedded));
    EXPECT_FALSE(HasFontProgram(nullptr));

    // A styled font: the name, style bits and Charset must all match.
    const uint32_t boldItalic = GetStyledFontResourceId(resources, "宋体", XK::kFontBold | XK::kFontItalic, 1);
    EXPECT_NE(boldItalic, 0u);
    EXPECT_NE(boldItalic, song);
    auto styled = std::dynamic_pointer_cast<XK::CFont>(resources->GetResourceByID(boldItalic));
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->GetFontName(), L"宋体");
    EXPECT_EQ(styled->GetFamilyName(), L"宋体");
    EXPECT_EQ(styled->GetStyle(), static_cast<uint32_t>(XK::kFontBold | XK::kFontItalic));
    EXPECT_EQ(styled->GetCharset(), 1);
    EXPECT_EQ(GetStyledFontResourceId(resources, "宋体", XK::kFontBold | XK::kFontItalic, 1), boldItalic);
    // Style 0 with Charset 0 finds the font the plain helper added earlier, so the two helpers
    // share entries instead of doubling them.
    EXPECT_EQ(GetStyledFontResourceId(resources, "宋体", 0, 0), song);
    // Name and style agree with the bold italic font and only the Charset differs, 0 against 1,
    // which is enough to need another resource.
    EXPECT_NE(GetStyledFontResourceId(resources, "宋体", XK::kFontBold | XK::kFontItalic, 0), boldItalic);
    EXPECT_EQ(GetStyledFontResourceId(resources, "", 0, 0), 0u);
    EXPECT_EQ(GetStyledFontResourceId(nullptr, "宋体", 0, 0), 0u);
}

TEST_F(DocHelpersTest, PathObjectBounds) {
    EXPECT_EQ(GetPathObjectBounds(nullptr, true).width, 0.0f);
    XK::CPathObject path;
    ASSERT_TRUE(path.FromXmlString(
        "<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"9\" Boundary=\"10 20 100 100\" "
        "CTM=\"2 0 0 3 1 1\"><ofd:AbbreviatedData>M 1 2 L 11 7</ofd:AbbreviatedData></ofd:PathObject>"));
    // Without the matrix the box is that of the path's points moved by the Boundary origin: (1,2)
    // and (11,7) plus (10,20) give x 11, y 22, width 10 and height 5. The Boundary's own 100 by
    // 100 size plays no part.
    const XK::OfdBox plain = GetPathObjectBounds(&path, false);
    EXPECT_FLOAT_EQ(plain.x, 11.0f);
    EXPECT_FLOAT_EQ(plain.y, 22.0f);
    EXPECT_FLOAT_EQ(plain.width, 10.0f);
    EXPECT_FLOAT_EQ(plain.height, 5.0f);
    // The matrix is applied to the box after the Boundary origin has been added: x is 2*11+1 = 23,
    // y is 3*22+1 = 67, and the sizes scale to 2*10 = 20 and 3*5 = 15.
    const XK::OfdBox mapped = GetPathObjectBounds(&path, true);
    EXPECT_FLOAT_EQ(mapped.x, 23.0f);
    EXPECT_FLOAT_EQ(mapped.y, 67.0f);
    EXPECT_FLOAT_EQ(mapped.width, 20.0f);
    EXPECT_FLOAT_EQ(mapped.height, 15.0f);

    XK::CPathObject empty;
    ASSERT_TRUE(empty.FromXmlString("<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"10\" "
                                    "Boundary=\"1 2 3 4\"/>"));
    // With no path data to measure, the result falls back to the Boundary itself.
    const XK::OfdBox box = GetPathObjectBounds(&empty, true);
    EXPECT_FLOAT_EQ(box.x, 1.0f);
    EXPECT_FLOAT_EQ(box.height, 4.0f);
}

TEST_F(DocHelpersTest, TouchDocInfoDates) {
    EXPECT_FALSE(TouchDocInfoDates(nullptr));
    const QDateTime first(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(TouchDocInfoDates(m_document, first));
    XK::CDocInfo* info = m_document->GetDocInfo(false);
    // The pointer is read again after the second call, so that call has to update this same info
    // object.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetCreationDate(), L"2026-03-04T05:06:07");
    EXPECT_EQ(info->GetModDate(), L"2026-03-04T05:06:07");
    // A second touch one day later moves the modification date and keeps the creation date that
    // the first touch filled in.
    ASSERT_TRUE(TouchDocInfoDates(m_document, first.addDays(1)));
    EXPECT_EQ(info->GetCreationDate(), L"2026-03-04T05:06:07");
    EXPECT_EQ(info->GetModDate(), L"2026-03-05T05:06:07");
}

}  // namespace
