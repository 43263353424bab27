// The page-object wrapper over a built package without a window: what it
// reads of text and path objects, their colours through draw parameters
// and colour spaces, and what its setters write.
#include "pageobj/CQD_BasePageObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CPOO_Undo.h"

namespace {

// Builds a small OFD package in memory, writes it to a temporary folder, opens it with the real
// parser and checks CQD_BasePageObject against the model objects it wraps. The fixture opens the
// package before a test body runs, and Wrap finds an object by its ID and hands out a wrapper for
// it. Tests then change values through the wrapper and read them back from the wrapper, from the
// model or from a saved and reopened copy. Parser, page and wrappers are shared fixture state, and
// wrappers may not be used after a save, which drops them.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// One page: text 101 (font 2, size 5, HScale 0.8, own red fill), texts 102
// and 103 filled through draw parameter 7 (colour 10 20 30), text 104
// without fill colour, path 105 filled in CMYK space 5, path 106 filled in
// gray space 6, path 107 dashed.
std::string ColourPackage(const std::string& extraPublicRes = {}) {
    // The archive is written into this memory stream, and its bytes are copied out at the end. A
    // failing step returns an empty string, which Open turns into a test failure through its check
    // for empty bytes.
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"colours.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    if (!zip) return {};
    auto add = [zip](const std::wstring& name, const std::string& bytes) {
        XK::CStreamRef part = XK::CreateMemoryStreamCopy(bytes.data(), bytes.size());
        XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
    };
    add(L"OFD.xml", kHead + "<ofd:OFD " + kNs +
                        " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>c</ofd:DocID>"
                        "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    add(L"Doc_0/Document.xml",
        kHead + "<ofd:Document " + kNs +
            "><ofd:CommonData><ofd:MaxUnitID>2000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
            "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData>"
            "<ofd:Pages><ofd:Page ID=\"10\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>");
    add(L"Doc_0/PublicRes.xml",
        kHead + "<ofd:Res " + kNs +
            " BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"2\" FontName=\"Noto Serif CJK SC\"/></ofd:Fonts>"
            "<ofd:ColorSpaces><ofd:ColorSpace ID=\"5\" Type=\"CMYK\"/><ofd:ColorSpace ID=\"6\" Type=\"GRAY\"/>" +
            extraPublicRes +
            "</ofd:ColorSpaces><ofd:DrawParams><ofd:DrawParam ID=\"7\"><ofd:FillColor Value=\"10 20 30\"/>"
            "</ofd:DrawParam></ofd:DrawParams></ofd:Res>");
    // The y of the box comes from the ID, so 101 gives the box 10 11 100 6 and 104 gives 10 14 100
    // 6. These boxes overlap, which does no harm because nothing here draws the page. The text
    // itself is T and the ID.
    auto text = [](int id, const std::string& attributes, const std::string& children) {
        return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"10 " + std::to_string(id - 90) +
               " 100 6\" Font=\"2\" Size=\"5\" " + attributes + ">" + children +
               "<ofd:TextCode X=\"0\" Y=\"4\">T" + std::to_string(id) + "</ofd:TextCode></ofd:TextObject>";
    };
    // Paths use another offset: 105 lies at y 65, 107 at y 67, with the outline of a triangle in a
    // 20 x 10 box.
    auto path = [](int id, const std::string& attributes, const std::string& children) {
        return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"10 " + std::to_string(id - 40) +
               " 20 10\" " + attributes + ">" + children +
               "<ofd:AbbreviatedData>M 0 0 L 20 0 L 20 10 C</ofd:AbbreviatedData></ofd:PathObject>";
    };
    const std::string objects =
        text(101, "HScale=\"0.8\"", "<ofd:FillColor Value=\"255 0 0\"/>") + text(102, "DrawParam=\"7\"", "") +
        text(103, "DrawParam=\"7\"", "") + text(104, "", "") +
        path(105, "Fill=\"true\"", "<ofd:FillColor ColorSpace=\"5\" Value=\"0 255 255 0\"/>") +
        path(106, "Fill=\"true\"", "<ofd:FillColor ColorSpace=\"6\" Value=\"128\"/>") +
        path(107, "DashPattern=\"3 1\"", "");
    add(L"Doc_0/Pages/Page_0/Content.xml", kHead + "<ofd:Page " + kNs +
                                               "><ofd:Content><ofd:Layer ID=\"100\">" + objects +
                                               "</ofd:Layer></ofd:Content></ofd:Page>");
    // The commit has to come before the size is read, because the stream is a complete archive
    // only once the archive has been finished.
    if (!XK::ZipCommit(zip)) return {};
    std::string bytes(static_cast<size_t>(out->GetSize()), '\0');
    if (!bytes.empty() && !out->ReadBlock(bytes.data(), 0, bytes.size())) return {};
    return bytes;
}

// A new fixture object is made for each test, so a colour or a draw parameter changed by one test
// is not seen by the next.
class BasePageObjectTest : public ::testing::Test {
protected:
    // A fatal failure inside Open also counts for SetUp, and googletest then does not run the test
    // body, so the bodies may use m_page without checking it.
    void SetUp() override { Open(ColourPackage()); }

    // Returns nothing and leaves its results in the members, since the ASSERT macros can be used
    // only in functions without a return value.
    void Open(const std::string& bytes, const QString& name = QStringLiteral("colours.ofd")) {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(bytes.empty());
        const QString path = m_dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Closed before parsing so that buffered bytes are on disk when the parser opens the same
        // path.
        file.close();
        m_parser.reset(XK::CreateParser(path.toStdWString()));
        ASSERT_NE(m_parser, nullptr);
        m_page = m_parser->GetDocument(XK::DocRef{0, -1})->GetPage(0);
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(m_page->LoadContent());
    }
    // The wrapper lives on the heap, so the reference stays valid while m_wrappers grows; the CMYK
    // and gray test holds two at once. A missing ID is reported with its number through EXPECT, as
    // ASSERT cannot be used in a function that returns a value. Wrapping one ID twice gives two
    // wrappers around the same model object.
    CQD_BasePageObject& Wrap(uint32_t id) {
        auto* unit = static_cast<XK::CGraphicUnit*>(CPOO_Undo::FindByID(m_page, id));
        EXPECT_NE(unit, nullptr) << id;
        m_wrappers.push_back(std::make_unique<CQD_BasePageObject>(unit, nullptr));
        return *m_wrappers.back();
    }
    XK::CDocument* Doc() { return m_parser->GetDocument(XK::DocRef{0, -1}); }
    // Saved and opened again; the first page of the new package.
    XK::CPage* SaveAndReopen() {
        const QString path = m_dir.filePath(QStringLiteral("saved.ofd"));
        EXPECT_TRUE(XK::SavePackageToFile(m_parser.get(), path.toStdWString(), XK::SaveOptions{}));
        // References handed out by Wrap end here. m_page still belongs to the first parser, while
        // the page returned belongs to m_reopened and lives as long as that member does.
        m_wrappers.clear();
        m_reopened.reset(XK::CreateParser(path.toStdWString()));
        if (!m_reopened) return nullptr;
        XK::CPage* page = m_reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0);
        if (page) page->LoadContent();
        return page;
    }
    // Counts over the document's resource files, not over page resources. The built package
    // declares a CMYK and a GRAY space and nothing else, so a space counted here was added by the
    // code under test.
    int RgbSpaces() {
        int count = 0;
        XK::CResources* resources = Doc()->GetResources();
        for (int i = 0; i < resources->GetItemCount(); ++i) {
            XK::CResource* file = resources->GetItemAt(i);
            for (int j = 0; file && j < file->GetResourceCount(); ++j) {
                auto* space = dynamic_cast<XK::CColorSpace*>(file->GetResourceAt(j));
                if (space && space->GetType() == 2) ++count;
            }
        }
        return count;
    }

    // Members are destroyed in reverse order: the wrappers go before the parsers whose objects
    // they point to, and the folder goes last, once the parsers are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<XK::CParser> m_parser;
    std::unique_ptr<XK::CParser> m_reopened;
    XK::CPage* m_page = nullptr;
    std::vector<std::unique_ptr<CQD_BasePageObject>> m_wrappers;
};

TEST_F(BasePageObjectTest, TextReadsFontSizeScaleAndSides) {
    CQD_BasePageObject& text = Wrap(101);
    text.LoadProperties(false);
    EXPECT_EQ(text.GetObjectType(), 0);
    EXPECT_EQ(text.GetFontName(), QStringLiteral("Noto Serif CJK SC"));
    EXPECT_FLOAT_EQ(text.GetFontSize(), 5.0f);
    EXPECT_FLOAT_EQ(text.GetHScale(), 0.8f);
    bool enabled = false, plain = false;
    QColor colour;
    text.GetFillColor(enabled, colour, plain);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(plain);
    EXPECT_EQ(colour, QColor(255, 0, 0));
    // The flag is still true from the fill call, so the expectation holds only if this call writes
    // it to false itself.
    text.GetStrokeColor(enabled, colour, plain);
    EXPECT_FALSE(enabled);
}

TEST_F(BasePageObjectTest, DrawParameterColourIsChangedForEveryUser) {
    CQD_BasePageObject& text = Wrap(102);
    text.LoadProperties(false);
    bool enabled = false, plain = false;
    QColor colour;
    text.GetFillColor(enabled, colour, plain);
    ASSERT_TRUE(enabled);
    EXPECT_EQ(colour, QColor(10, 20, 30));
    // Text 102 has no colour of its own, so the new one goes into draw parameter 7, which text 103
    // also names. The check reads 103 after a save to show that the shared entry changed and was
    // written to the package.
    text.SetColor(true, QColor(0, 128, 0));
    XK::CPage* page = SaveAndReopen();
    ASSERT_NE(page, nullptr);
    auto* other = static_cast<XK::CTextObject*>(CPOO_Undo::FindByID(page, 103));
    ASSERT_NE(other, nullptr);
    // With true the lookup goes on to the draw parameter; with false it stops at the object's own
    // colour. The two calls together tell a changed parameter from a colour written on text 103.
    XK::CColor* fill = other->GetFillColor(true);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetRGB(true) & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(other->GetFillColor(false), nullptr);  // still the draw parameter's
}

TEST_F(BasePageObjectTest, TextWithoutFillGetsAPlainRgbColourOnce) {
    CQD_BasePageObject& text = Wrap(104);
    text.LoadProperties(false);
    EXPECT_EQ(RgbSpaces(), 1);  // added by the load
    text.SetColor(true, QColor(1, 2, 3));
    auto* model = static_cast<XK::CTextObject*>(text.GetUnit());
    XK::CColor* own = model->GetFillColor(false);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsPlain());
    EXPECT_EQ(own->GetRGB(true) & 0xFFFFFF, 0x010203u);
    // Text 101 has a red fill of its own. Setting a colour there must use the RGB space already
    // present, so the count stays at 1.
    Wrap(101).SetColor(true, QColor(9, 9, 9));
    EXPECT_EQ(RgbSpaces(), 1);
}

TEST_F(BasePageObjectTest, CmykAndGrayColoursShowAsQColors) {
    CQD_BasePageObject& cmyk = Wrap(105);
    CQD_BasePageObject& gray = Wrap(106);
    cmyk.LoadProperties(false);
    gray.LoadProperties(false);
    bool enabled = false, plain = false;
    QColor colour;
    cmyk.GetFillColor(enabled, colour, plain);
    ASSERT_TRUE(enabled);
    // QColor compares the colour model as well as the components, so a plain red in RGB would not
    // match. The wrapper has to keep the CMYK values 0 255 255 0 as they are, while gray 128
    // becomes an RGB colour.
    EXPECT_EQ(colour, QColor::fromCmyk(0, 255, 255, 0));
    gray.GetFillColor(enabled, colour, plain);
    ASSERT_TRUE(enabled);
    EXPECT_EQ(colour, QColor(128, 128, 128));
}

TEST_F(BasePageObjectTest, BoundaryDashPatternAndLoading) {
    CQD_BasePageObject& path = Wrap(107);
    const XK::CFX_RectF before = path.GetBoundary();
    // Zero width, negative height and NaN are refused as a whole. If one call were taken in part,
    // the left edge would be 1 and not the 10 of the package.
    path.SetBoundary(1, 2, 0, 5);
    path.SetBoundary(1, 2, 5, -1);
    path.SetBoundary(1, 2, 5, NAN);
    EXPECT_FLOAT_EQ(path.GetBoundary().width, before.width);
    EXPECT_FLOAT_EQ(path.GetBoundary().left, before.left);
    // The object has no CTM, so it starts as the identity. One infinite entry is enough to refuse
    // the matrix, and d stays 1.
    path.SetCTM(1, 0, 0, INFINITY, 0, 0);
    EXPECT_FLOAT_EQ(path.GetCTM().d, 1.0f);
    auto* model = static_cast<XK::CPathObject*>(path.GetUnit());
    struct Case {
        std::vector<float> pattern;
        std::vector<float> cache;
        std::vector<float> object;
    };
    // The object starts with the pattern 3 1, so the empty case shows that both places are
    // cleared. A single value stays in the wrapper and is not written to the object; two values
    // reach both.
    const Case cases[] = {{{}, {}, {}}, {{2}, {2}, {}}, {{2, 1}, {2, 1}, {2, 1}}};
    for (const Case& c : cases) {
        path.SetDashPattern(c.pattern);
        std::vector<float> cache;
        path.GetDashPattern(cache);
        EXPECT_EQ(cache, c.cache);
        EXPECT_EQ(model->GetDashPattern(false), c.object);
    }
    // Loaded once; forced, it reads the object again.
    model->SetLineWidth(0.7f);
    // This is the first load of this wrapper, so it reads 0.7. The next unforced call keeps 0.7
    // although the model then holds 1.5.
    path.LoadProperties(false);
    EXPECT_FLOAT_EQ(path.GetLineWidth(), 0.7f);
    model->SetLineWidth(1.5f);
    path.LoadProperties(false);
    EXPECT_FLOAT_EQ(path.GetLineWidth(), 0.7f);
    // The object goes through its XML and back before the forced load, so 1.5 also has to survive
    // writing and parsing.
    ASSERT_TRUE(model->FromXmlString(model->ToXmlString({})));
    path.LoadProperties(true);
    EXPECT_FLOAT_EQ(path.GetLineWidth(), 1.5f);
}

TEST_F(BasePageObjectTest, TextRenderModes) {
    struct Case {
        int mode;
        bool fill, stroke;
    };
    // The modes run on one text object in one document, so each starts from what the one before it
    // left: fill goes on, off, on, off, and stroke goes off, on, on, off.
    const Case cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CQD_BasePageObject& text = Wrap(104);
        text.LoadProperties(true);
        text.SetTextRenderMode(c.mode);
        auto* model = static_cast<XK::CTextObject*>(text.GetUnit());
        EXPECT_EQ(model->IsFill(), c.fill);
        EXPECT_EQ(model->IsStroke(), c.stroke);
        bool enabled = false, plain = false;
        QColor colour;
        text.GetFillColor(enabled, colour, plain);
        EXPECT_EQ(enabled, c.fill && c.mode != 4);
        // Text 104 names no colour and no draw parameter, so the black found here for fill and
        // stroke comes from the wrapper. A default QColor is invalid and would not equal black.
        if (c.mode == 3) {
            EXPECT_EQ(colour, QColor(0, 0, 0));
            ASSERT_NE(model->GetStrokeColor(false), nullptr);
            EXPECT_EQ(model->GetStrokeColor(false)->GetRGB(true) & 0xFFFFFF, 0u);
            ASSERT_NE(model->GetFillColor(true), nullptr);
        }
    }
}

// The corpus: the text object of ofdrw's hello-world document.
TEST(BasePageObjectCorpus, HelloWorldText) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-reader/src/test/resources/helloworld.ofd";
    // Without the corpus the test is reported as skipped and not as failed, so the other tests can
    // run on a machine that does not have these files.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus file missing";
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(file.wstring()));
    ASSERT_NE(parser, nullptr);
    XK::CPage* page = parser->GetDocument(XK::DocRef{0, -1})->GetPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->LoadContent());
    auto* unit = static_cast<XK::CGraphicUnit*>(CPOO_Undo::FindByID(page, 4));
    ASSERT_NE(unit, nullptr);
    CQD_BasePageObject text(unit, nullptr);
    text.LoadProperties(false);
    EXPECT_EQ(text.GetObjectType(), 0);
    EXPECT_EQ(text.GetFontName(), QStringLiteral("宋体"));
    EXPECT_FLOAT_EQ(text.GetFontSize(), 3.0f);
    EXPECT_FLOAT_EQ(text.GetHScale(), 1.0f);
    bool enabled = false, plain = false;
    QColor colour;
    text.GetFillColor(enabled, colour, plain);
    EXPECT_TRUE(enabled);
    text.GetStrokeColor(enabled, colour, plain);
    EXPECT_FALSE(enabled);
}

}  // namespace
