// The content writer's text for each kind of object, and its resources,
// compared as strings; every page written is saved by MuPDF, checked by qpdf
// and drawn by mutool.
#include "ofd/pdfext/CPDF_ContentWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PdfTools.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_ShadingObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"

namespace XK {
namespace {

using P = CFX_PathData;

// Flags are passed through unchanged, so a test can spell out curve points (flag 0) and a closing
// flag on any point.
CFX_PathData Path(std::initializer_list<CFX_PathData::Point> points) {
    CFX_PathData path;
    for (const auto& p : points) path.AppendPoint(p.x, p.y, p.flag);
    return path;
}

// Takes two opposite corners, not a corner and a size. The writer recognizes this four-point
// closed shape and prints it as one "re" operator with width and height.
CFX_PathData Rect(float x0, float y0, float x1, float y1) {
    return Path({{x0, y0, P::kMoveTo}, {x1, y0, P::kLineTo}, {x1, y1, P::kLineTo}, {x0, y1, P::kLineTo | P::kCloseFigure}});
}

// Gives each test a new document with one 200 x 200 page, a Helvetica font and a writer. Tests add
// objects to a page or form, call Generate to compare the exact operators, then usually
// SaveAndCheck to prove that the text is valid in a real file. The one writer serves all pages and
// forms of a test.
class ContentWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = CPDF_Document::CreateNew();
        ASSERT_TRUE(doc);
        page = NewPage();
        CPDF_Dictionary fontDict = doc->NewDictionary();
        fontDict.SetNameFor("Type", "Font");
        fontDict.SetNameFor("Subtype", "Type1");
        fontDict.SetNameFor("BaseFont", "Helvetica");
        // The font dictionary gets its object number before CPDF_Font wraps it, since later checks
        // compare that number with the page's resource entry. A failed ASSERT in SetUp makes gtest
        // skip the test body.
        ASSERT_GT(doc->AddIndirectObject(fontDict), 0u);
        font = std::make_shared<CPDF_Font>(fontDict, 1);
    }

    std::unique_ptr<CPDF_Page> NewPage() {
        return std::make_unique<CPDF_Page>(doc.get(), doc->CreateNewPage(-1, {0, 0, 200, 200}));
    }

    CPDF_PathObject* AddPath(CPDF_PageObjectHolder& holder, CFX_PathData path, int fill, bool stroke) {
        auto object = std::make_unique<CPDF_PathObject>();
        object->m_Path = std::move(path);
        object->m_FillType = fill;
        object->m_bStroke = stroke;
        // Ownership moves to the holder. The returned pointer lets a test go on setting colors,
        // state or clip, which has to happen before the content is generated.
        return holder.AppendPageObject(std::move(object));
    }

    CPDF_TextObject* AddText(CPDF_PageObjectHolder& holder, std::shared_ptr<const CPDF_Font> textFont,
                             const std::vector<std::vector<uint32_t>>& segments, const std::vector<float>& kernings) {
        auto object = std::make_unique<CPDF_TextObject>();
        object->m_TextState.SetFont(std::move(textFont));
        object->m_TextState.SetFontSize(12);
        object->SetPosition(100, 150);
        // A kerning stands between two neighbouring segments, so two segments take one value. The
        // fixed position (100, 150) is what appears in the expected text.
        object->SetSegments(segments, kernings);
        return holder.AppendPageObject(std::move(object));
    }

    std::string Generate(CPDF_Page& target) {
        std::string content;
        writer.GeneratePageContent(content, &target);
        // Generating only returns text; storing it in the page is what makes SaveAndCheck save and
        // draw it. Forms don't pass through here, so their tests must store the content
        // themselves.
        EXPECT_TRUE(target.SetContentBytes(content));
        return content;
    }

    // Saved, checked by qpdf and drawn by mutool; the file's bytes.
    std::string SaveAndCheck() {
        CStreamRef out = CreateNamedMemoryStreamShared(L"out.pdf");
        CPDF_Creator creator(doc.get(), out.Get());
        EXPECT_TRUE(creator.Create()) << creator.GetErrorText();
        std::string bytes;
        ReadWholeStream(out.Get(), bytes);
        EXPECT_EQ(test::QpdfCheckProblems(bytes), "");
        // MuTool numbers pages from 1. A positive width only shows that the page could be drawn;
        // tests that care about the picture look at pixels.
        for (int i = 1; i <= doc->GetPageCount(); ++i) EXPECT_GT(test::MutoolDraw(bytes, i, 36).width, 0) << i;
        return bytes;
    }

    std::unique_ptr<CPDF_Document> doc;
    std::unique_ptr<CPDF_Page> page;
    std::shared_ptr<CPDF_Font> font;
    CPDF_ContentWriter writer;
};

TEST_F(ContentWriterTest, PathShapesAndPaintingOperators) {
    CPDF_PathObject* rect = AddPath(*page, Rect(10, 20, 110, 70), CPDF_PathObject::kFillWinding, false);
    rect->m_ColorState.SetFillColor(CPDF_Color(CPDF_Color::kDeviceRGB, {1, 0, 0}));
    // A closed polygon that is not a rectangle keeps its move and line operators and ends with
    // "h".
    AddPath(*page,
            Path({{0, 0, P::kMoveTo},
                  {10, 5, P::kLineTo},
                  {20, 0, P::kLineTo},
                  {15, -10, P::kLineTo},
                  {5, -10, P::kLineTo | P::kCloseFigure}}),
            CPDF_PathObject::kFillNone, true);
    AddPath(*page, Path({{0, 0, P::kMoveTo}, {10, 20, P::kBezierTo}, {30, 20, 0}, {40, 0, 0}}),
            CPDF_PathObject::kFillWinding, true);
    CPDF_PathObject* evenOdd = AddPath(
        *page, Path({{0, 0, P::kMoveTo}, {10, 20, P::kBezierTo}, {30, 20, 0}, {40, 0, P::kCloseFigure}}),
        CPDF_PathObject::kFillEvenOdd, true);
    evenOdd->m_ColorState.SetStrokeColor(CPDF_Color(CPDF_Color::kDeviceGray, {0.5f}));
    evenOdd->m_Matrix = CFX_Matrix(2, 0, 0, 2, 5.5f, -3);
    CPDF_PathObject* icc = AddPath(*page, Rect(0, 0, 5, 5), CPDF_PathObject::kFillEvenOdd, false);
    // The ICC components aren't written. The separate color value is used instead, with red in its
    // low byte: 0x0000FF gives "1 0 0 rg".
    icc->m_ColorState.SetFillColor(CPDF_Color(CPDF_Color::kICCBased, {0.2f, 0.3f, 0.4f}), 0x0000FF);
    icc->m_ColorState.SetStrokeColor(CPDF_Color(CPDF_Color::kDeviceCMYK, {0, 0.5f, 1, 0}));
    auto shading = std::make_unique<CPDF_ShadingObject>();
    // A shading object with nothing set adds no text at all, so five objects appear in the result.
    page->AppendPageObject(std::move(shading));
    // Each object has its own q/Q pair, so no color or matrix reaches the next one. Without a fill
    // color "0 g" is written, even for a path that is only stroked. "f*" and "B*" are the even-odd
    // forms of "f" and "B".
    EXPECT_EQ(Generate(*page),
              "q 1 0 0 rg 10 20 100 50 re\nf Q\n"
              "q 0 g 0 0 m\n10 5 l\n20 0 l\n15 -10 l\n5 -10 l h\nS \nQ\n"
              "q 0 g 0 0 m\n10 20 30 20 40 0 c\nB Q\n"
              "q 0 g 0.5  G 2 0 0 2 5.5 -3 cm 0 0 m\n10 20 30 20 40 0 c h\nB* Q\n"
              "q 1 0 0 rg 0 0.5 1 0 K 0 0 5 5 re\nf* Q\n");
    SaveAndCheck();
}

TEST_F(ContentWriterTest, GraphStateOnlyWhereItDiffersFromTheDefaults) {
    CPDF_PathObject* plain = AddPath(*page, Rect(0, 0, 10, 10), CPDF_PathObject::kFillNone, true);
    // Width 1 and miter limit 10 are the defaults in PDF, so setting them explicitly must give the
    // same text as not setting them.
    plain->m_GraphState.SetLineWidth(1);
    plain->m_GraphState.SetMiterLimit(10);
    CPDF_PathObject* wide = AddPath(*page, Rect(0, 0, 10, 10), CPDF_PathObject::kFillNone, true);
    wide->m_GraphState.SetLineWidth(2.5f);
    CPDF_PathObject* all = AddPath(*page, Rect(0, 0, 10, 10), CPDF_PathObject::kFillNone, true);
    // The line width isn't set on this object, so "w" is missing while cap, join, miter limit and
    // dash are all written.
    all->m_GraphState.SetLineCap(CFX_GraphStateData::kLineCapRound);
    all->m_GraphState.SetLineJoin(CFX_GraphStateData::kLineJoinBevel);
    all->m_GraphState.SetMiterLimit(4);
    all->m_GraphState.SetLineDash({3, 1}, 0.5f);
    EXPECT_EQ(Generate(*page),
              "q 0 g 0 0 10 10 re\nS \nQ\n"
              "q 0 g 2.5 w 0 0 10 10 re\nS \nQ\n"
              "q 0 g 1 J 2 j 4 M  [ 3 1 ] 0.5 d 0 0 10 10 re\nS \nQ\n");
    SaveAndCheck();
}

TEST_F(ContentWriterTest, TextKerningEscapesAndCodeBytes) {
    AddText(*page, font, {{'A'}, {'B'}}, {-120});
    // A kerning of 0 moves nothing, so both segments are joined into one string, (AB).
    AddText(*page, font, {{'A'}, {'B'}}, {0});
    // Parentheses and the backslash delimit or escape PDF strings, and a raw carriage return would
    // be read back as a newline. Each therefore has to be written with a backslash.
    AddText(*page, font, {{')', '(', '\\', '\n', '\r'}}, {});
    CPDF_TextObject* scaled = AddText(*page, font, {{'C'}, {'D'}}, {250});
    // TD is measured in the space of the text matrix, so the position goes through its inverse:
    // (100, 150) under a scale of 2 is written as 50 75 and still lands at (100, 150).
    scaled->m_TextState.SetMatrix(2, 0, 0, 2);
    scaled->m_TextState.SetRenderMode(1);
    CPDF_Dictionary cidDict = doc->NewDictionary();
    cidDict.SetNameFor("Type", "Font");
    cidDict.SetNameFor("Subtype", "Type0");
    cidDict.SetNameFor("BaseFont", "Test");
    cidDict.SetNameFor("Encoding", "Identity-H");
    CPDF_Array descendants = cidDict.SetNewArrayFor("DescendantFonts");
    CPDF_Dictionary descendant = doc->NewDictionary();
    descendant.SetNameFor("Type", "Font");
    descendant.SetNameFor("Subtype", "CIDFontType2");
    descendant.SetNameFor("BaseFont", "Test");
    CPDF_Dictionary system = descendant.SetNewDictFor("CIDSystemInfo");
    system.SetStringFor("Registry", "Adobe");
    system.SetStringFor("Ordering", "Identity");
    system.SetIntegerFor("Supplement", 0);
    // The descendant must be an indirect object before AppendReference, which needs an object
    // number to refer to.
    ASSERT_GT(doc->AddIndirectObject(descendant), 0u);
    descendants.AppendReference(descendant);
    ASSERT_GT(doc->AddIndirectObject(cidDict), 0u);
    // Codes of this Type0 font take two bytes each. 0x2829 splits into the bytes for "(" and ")",
    // so escaping has to work on the bytes, not on the codes.
    AddText(*page, std::make_shared<CPDF_Font>(cidDict, 2), {{0x0102, 0x2829}}, {});
    EXPECT_EQ(Generate(*page),
              "q BT\n0 g /JF1 12 Tf 1 0 0 1 0 0 Tm 100 150 TD[(A)-120(B)]TJ\nET\nQ\n"
              "q BT\n0 g /JF1 12 Tf 1 0 0 1 0 0 Tm 100 150 TD[(AB)]TJ\nET\nQ\n"
              "q BT\n0 g /JF1 12 Tf 1 0 0 1 0 0 Tm 100 150 TD[(\\)\\(\\\\\\n\\r)]TJ\nET\nQ\n"
              "q BT\n0 g /JF1 12 Tf 2 0 0 2 0 0 Tm 1 Tr 50 75 TD[(C)250(D)]TJ\nET\nQ\n"
              "q BT\n0 g /JF2 12 Tf 1 0 0 1 0 0 Tm 100 150 TD[(\x01\x02\\(\\))]TJ\nET\nQ\n");
    CPDF_Dictionary fonts = page->GetDict().GetDictFor("Resources").GetDictFor("Font");
    // Four text objects share JF1 and the second font gets JF2. Both entries refer to the existing
    // font objects by number instead of copying them.
    EXPECT_EQ(fonts.GetObjectFor("JF1").GetObjNum(), font->GetFontDict().GetObjNum());
    EXPECT_EQ(fonts.GetObjectFor("JF2").GetObjNum(), cidDict.GetObjNum());
    SaveAndCheck();
}

TEST_F(ContentWriterTest, KerningAfterTheLastCodeClosesTheString) {
    CPDF_TextObject* text = AddText(*page, font, {}, {});
    // The kerning list runs parallel to the codes, and a value sits at the index of the code
    // before its marker: -50 belongs to index 0 and 80 to index 2. After the last marker no empty
    // string may follow.
    text->SetCharCodes({'A', CPDF_TextObject::kKerningMarker, 'B', CPDF_TextObject::kKerningMarker},
                       {-50, 0, 80, 0});
    EXPECT_EQ(Generate(*page), "q BT\n0 g /JF1 12 Tf 1 0 0 1 0 0 Tm 100 150 TD[(A)-50(B)80]TJ\nET\nQ\n");
    SaveAndCheck();
}

TEST_F(ContentWriterTest, SingularTextMatrixKeepsThePositionAndWritesNoNaN) {
    CPDF_TextObject* singular = AddText(*page, font, {{'A'}}, {});
    // The determinant is 1*1 - 1*1 = 0, so the position can't be taken back through the matrix and
    // is written as it stands.
    singular->m_TextState.SetMatrix(1, 1, 1, 1);
    CPDF_TextObject* broken = AddText(*page, font, {{'B'}}, {});
    // With an identity matrix y is still NaN * 0 + 5, which is NaN. Both coordinates are therefore
    // written as 0, because a PDF number can't express NaN.
    broken->SetPosition(std::numeric_limits<float>::quiet_NaN(), 5);
    const std::string content = Generate(*page);
    EXPECT_EQ(content,
              "q BT\n0 g /JF1 12 Tf 1 1 1 1 0 0 Tm 100 150 TD[(A)]TJ\nET\nQ\n"
              "q BT\n0 g /JF1 12 Tf 1 0 0 1 0 0 Tm 0 0 TD[(B)]TJ\nET\nQ\n");
    EXPECT_EQ(writer.GetNonFiniteCount(), 2u);  // NaN reaches both coordinates through the matrix
    SaveAndCheck();
}

TEST_F(ContentWriterTest, ExtGStateRegisteredIndirectAndNamedPerHolder) {
    CPDF_PathObject* half = AddPath(*page, Rect(0, 0, 10, 10), CPDF_PathObject::kFillWinding, false);
    half->m_GeneralState.SetFillAlpha(0.5f);
    CPDF_PathObject* opaque = AddPath(*page, Rect(0, 0, 10, 10), CPDF_PathObject::kFillWinding, false);
    // Alpha 1 and blend mode Normal equal the defaults, so no ExtGState is made and the second
    // path has no "gs".
    opaque->m_GeneralState.SetFillAlpha(1);
    opaque->m_GeneralState.SetBlendMode("Normal");
    EXPECT_EQ(Generate(*page), "q 0 g /JE1 gs 0 0 10 10 re\nf Q\nq 0 g 0 0 10 10 re\nf Q\n");
    CPDF_Dictionary resources = page->GetDict().GetDictFor("Resources");
    EXPECT_TRUE(page->GetDict().GetObjectFor("Resources").IsReference());  // made indirect
    CPDF_Object state = resources.GetDictFor("ExtGState").GetObjectFor("JE1");
    EXPECT_TRUE(state.IsReference());
    EXPECT_FLOAT_EQ(state.AsDictionary().GetNumberFor("ca"), 0.5f);
    // The dictionary holds only what was set: the fill alpha "ca" is there, the stroke alpha "CA"
    // is not.
    EXPECT_FALSE(state.AsDictionary().KeyExist("CA"));

    // Names start again at 1 in every holder's resources.
    auto second = NewPage();
    CPDF_PathObject* multiply = AddPath(*second, Rect(0, 0, 10, 10), CPDF_PathObject::kFillWinding, true);
    multiply->m_GeneralState.SetBlendMode("Multiply");
    multiply->m_GeneralState.SetStrokeAlpha(0.25f);
    // These two fields are set directly on the object's private copy of the state. All four
    // settings end up in one dictionary under a single name.
    multiply->m_GeneralState.GetPrivateCopy()->alphaIsShape = 1;
    multiply->m_GeneralState.GetPrivateCopy()->fillOP = 1;
    EXPECT_EQ(Generate(*second), "q 0 g /JE1 gs 0 0 10 10 re\nB Q\n");
    CPDF_Dictionary multiplyState = second->GetDict().GetDictFor("Resources").GetDictFor("ExtGState").GetDictFor("JE1");
    EXPECT_EQ(multiplyState.GetNameFor("BM"), "Multiply");
    EXPECT_FLOAT_EQ(multiplyState.GetNumberFor("CA"), 0.25f);
    EXPECT_TRUE(multiplyState.GetBooleanFor("AIS"));
    EXPECT_EQ(multiplyState.GetIntegerFor("op"), 1);
    const std::string json = test::QpdfJson(SaveAndCheck());
    // The lookup in the saved file uses the object number from memory, so this also checks that
    // saving keeps object numbers.
    EXPECT_NE(test::QpdfObject(json, state.GetObjNum()).find("\"/ca\": 0.5"), std::string::npos);
}

TEST_F(ContentWriterTest, ImagesShareANameByStream) {
    // Makes a 1 x 1 gray image whose whole data is one 8-bit sample, so two samples give two
    // distinct streams.
    auto makeImage = [&](const char* sample) {
        CPDF_Dictionary dict = doc->NewDictionary();
        dict.SetNameFor("Type", "XObject");
        dict.SetNameFor("Subtype", "Image");
        dict.SetIntegerFor("Width", 1);
        dict.SetIntegerFor("Height", 1);
        dict.SetNameFor("ColorSpace", "DeviceGray");
        dict.SetIntegerFor("BitsPerComponent", 8);
        auto image = std::make_shared<CPDF_Image>(doc.get());
        image->SetStream(doc->NewStream(sample, dict));
        image->SetInfo(1, 1, false);
        return image;
    };
    auto first = makeImage("\x40"), second = makeImage("\xC0");
    // The first image is placed twice. Its second use must return to JX1 instead of adding a third
    // resource, which the count of 2 below confirms.
    for (const auto& image : {first, second, first}) {
        auto object = std::make_unique<CPDF_ImageObject>();
        object->m_pImage = image;
        // PDF draws an image in the unit square, so this matrix makes it 50 x 50 with its lower
        // left corner at (10, 10).
        object->m_Matrix = CFX_Matrix(50, 0, 0, 50, 10, 10);
        page->AppendPageObject(std::move(object));
    }
    auto empty = std::make_unique<CPDF_ImageObject>();
    page->AppendPageObject(std::move(empty));  // no image: nothing
    EXPECT_EQ(Generate(*page),
              "q 50 0 0 50 10 10 cm /JX1 Do Q\nq 50 0 0 50 10 10 cm /JX2 Do Q\nq 50 0 0 50 10 10 cm /JX1 Do Q\n");
    CPDF_Dictionary xobjects = page->GetDict().GetDictFor("Resources").GetDictFor("XObject");
    EXPECT_EQ(xobjects.GetCount(), 2u);
    EXPECT_EQ(xobjects.GetObjectFor("JX2").GetObjNum(), second->GetStream().GetObjNum());
    SaveAndCheck();
}

TEST_F(ContentWriterTest, FormTwoDeepWithDirectFormResources) {
    auto inner = CPDF_Form::Create(doc.get(), {0, 0, 100, 100});
    auto outer = CPDF_Form::Create(doc.get(), {0, 0, 100, 100});
    ASSERT_TRUE(inner && outer);
    AddPath(*inner, Rect(0, 0, 20, 20), CPDF_PathObject::kFillWinding, false);
    auto innerObject = std::make_unique<CPDF_FormObject>();
    innerObject->m_pForm = inner;
    innerObject->m_FormMatrix = CFX_Matrix(1, 0, 0, 1, 10, 10);
    // The outer form takes ownership of the object; the raw pointer is kept because
    // GenerateFormContent works on the form object, not on the form.
    CPDF_FormObject* innerRaw = outer->AppendPageObject(std::move(innerObject));
    auto outerObject = std::make_unique<CPDF_FormObject>();
    outerObject->m_pForm = outer;
    outerObject->m_FormMatrix = CFX_Matrix(2, 0, 0, 2, 50, 50);
    CPDF_FormObject* outerRaw = page->AppendPageObject(std::move(outerObject));

    std::string innerText, outerText;
    writer.GenerateFormContent(innerText, innerRaw);
    EXPECT_EQ(innerText, "q 0 g 0 0 20 20 re\nf Q\n");
    // A parent's text only calls the form by name, so the inner drawing exists just in the inner
    // stream. Both forms have to be given their bytes, or the drawn page would lack the square.
    ASSERT_TRUE(inner->SetContentBytes(innerText));
    writer.GenerateFormContent(outerText, outerRaw);
    EXPECT_EQ(outerText, "q 0 g 1 0 0 1 10 10 cm /JX1 Do Q\n");
    ASSERT_TRUE(outer->SetContentBytes(outerText));
    // JX1 names the outer form here and the inner form in the outer's resources; the names don't
    // clash because each holder has its own dictionary.
    EXPECT_EQ(Generate(*page), "q 2 0 0 2 50 50 cm /JX1 Do Q\n");
    EXPECT_FALSE(outer->GetDict().GetObjectFor("Resources").IsReference());  // direct in a form
    EXPECT_EQ(outer->GetDict().GetDictFor("Resources").GetDictFor("XObject").GetObjectFor("JX1").GetObjNum(),
              inner->GetStream().GetObjNum());

    // The inner square lands at 70..110 in page space (2 x (10..30) + 50).
    const test::RgbImage drawn = test::MutoolDraw(SaveAndCheck(), 1, 72);
    ASSERT_EQ(drawn.width, 200);
    // At 72 dpi one pixel is one unit, and 200 - y turns PDF's upward y into an image row. The
    // points at 60 and 120 lie on either side of the square's 70..110.
    EXPECT_EQ(drawn.At(90, 200 - 90)[0], 0);      // inside: black
    EXPECT_EQ(drawn.At(60, 200 - 60)[0], 255);    // outside: white
    EXPECT_EQ(drawn.At(120, 200 - 120)[0], 255);
}

TEST_F(ContentWriterTest, SharedClipIsOnePartWrittenInEachObjectsSaveRestore) {
    CPDF_ClipPath clip;
    clip.AppendPath(Path({{0, 0, P::kMoveTo}, {100, 0, P::kLineTo}, {0, 100, P::kLineTo | P::kCloseFigure}}),
                    CPDF_ClipPath::kWinding);
    for (float x : {0.0f, 40.0f, 80.0f}) {
        CPDF_PathObject* square = AddPath(*page, Rect(x, 0, x + 20, 20), CPDF_PathObject::kFillWinding, false);
        square->m_ClipPath = clip;
    }
    EXPECT_EQ(clip.RefCount(), 4);  // one part: the local and three objects
    // The clip's bounding box is written twice, then the triangle itself. "W n" narrows the clip
    // without painting, and the enclosing q/Q drops it again, so the next object has to write the
    // whole clip anew.
    const std::string once = "q 0 0 100 100 re\nW n\n0 0 100 100 re\nW n\n0 0 m\n100 0 l\n0 100 l h\nW n\n0 g ";
    EXPECT_EQ(Generate(*page), once + "0 0 20 20 re\nf Q\n" + once + "40 0 20 20 re\nf Q\n" + once +
                                   "80 0 20 20 re\nf Q\n");
    // A change through one object leaves the others' clip alone.
    CPDF_PageObject* first = page->GetPageObjectByIndex(0);
    // The append gives this object its own copy of the clip data. The page's content was stored
    // before this, so the drawing below still shows the original clip.
    first->m_ClipPath.AppendPath(Rect(0, 0, 5, 5), CPDF_ClipPath::kEvenOdd);
    EXPECT_FALSE(first->m_ClipPath.IsSameAs(page->GetPageObjectByIndex(1)->m_ClipPath));
    EXPECT_EQ(page->GetPageObjectByIndex(1)->m_ClipPath.GetPathCount(), 1u);
    // The third square lies outside the triangle at its far corner.
    const test::RgbImage drawn = test::MutoolDraw(SaveAndCheck(), 1, 72);
    ASSERT_EQ(drawn.width, 200);
    // The triangle keeps points with x + y below 100. (95, 15) is inside the third square but adds
    // up to 110, so it stays white; (82, 5) adds up to 87 and is black.
    EXPECT_EQ(drawn.At(10, 200 - 10)[0], 0);
    EXPECT_EQ(drawn.At(95, 200 - 15)[0], 255);
    EXPECT_EQ(drawn.At(82, 200 - 5)[0], 0);
}

TEST_F(ContentWriterTest, ClipTextsBetweenOneBtAndEt) {
    CPDF_ClipPath clip;
    for (float x : {10.0f, 60.0f}) {
        auto text = std::make_shared<CPDF_TextObject>();
        text->m_TextState.SetFont(font);
        text->m_TextState.SetFontSize(40);
        // Render mode 7 adds the glyphs to the clip without painting them.
        text->m_TextState.SetRenderMode(7);
        text->SetPosition(x, 20);
        text->SetCharCodes({'H'}, {});
        // The clip's box comes from these rectangles: 10..40 and 60..90 across, 20..50 up,
        // together "10 20 80 30 re".
        text->SetRect({x, 20, x + 30, 50});
        if (x > 50) text->m_ClipPath.AppendPath(Rect(50, 0, 100, 100), CPDF_ClipPath::kWinding);
        clip.AppendText(text);
    }
    // A null entry is accepted and adds nothing to the text.
    clip.AppendText(nullptr);
    CPDF_PathObject* square = AddPath(*page, Rect(0, 0, 100, 100), CPDF_PathObject::kFillWinding, false);
    square->m_ClipPath = clip;
    // PDF gathers the glyphs of a text clip until ET and then applies them as one. With a BT/ET
    // pair for each text the two clips would be intersected, and these separate letters would
    // leave nothing visible of the square.
    EXPECT_EQ(Generate(*page),
              "q 10 20 80 30 re\nW n\n10 20 80 30 re\nW n\n"
              "BT\n0 g /JF1 40 Tf 1 0 0 1 0 0 Tm 7 Tr 10 20 TD[(H)]TJ\n"
              "50 0 50 100 re\nW n\n0 g /JF1 40 Tf 1 0 0 1 0 0 Tm 7 Tr 60 20 TD[(H)]TJ\n"
              "ET\n0 g 0 0 100 100 re\nf Q\n");
    SaveAndCheck();
}

}  // namespace
}  // namespace XK
