// What drawing meets lands in the package's diagnostics record, under the
// page part and the object: a broken or missing image, a missing font file,
// the codecs' and MuPDF's own messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/package/Diagnostics.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::Content;
using test::Layer;

// Find compares this with an entry's part for equality, so a message filed under another part,
// such as the document or a resource file, does not satisfy these tests.
constexpr const char* kPagePart = "Doc_0/Pages/Page_0/Content.xml";

// Streamed only into failure messages, so a failed lookup shows what was recorded instead.
std::string Dump(const std::vector<Diagnostic>& entries) {
    std::string text;
    for (const Diagnostic& e : entries) text += FormatDiagnostic(e) + "\n";
    return text;
}

// The first entry under the page part whose object and message hold the
// given texts; null when there is none.
const Diagnostic* Find(const std::vector<Diagnostic>& entries, const std::string& object,
                       const std::string& message) {
    // Both texts are matched as substrings, and an empty one matches everything: Find(entries,
    // "PNG", "") tests the object alone. The pointer returned points into the caller's vector,
    // which has to stay alive and unchanged.
    for (const Diagnostic& e : entries)
        if (e.part == kPagePart && e.object.find(object) != std::string::npos &&
            e.message.find(message) != std::string::npos)
            return &e;
    return nullptr;
}

// Each image gets ID 3, so the tests tell entries apart by ResourceID. The CTM stretches the unit
// square of the image over the 32 x 32 boundary.
std::string Image(int resource) {
    return "<ofd:ImageObject ID=\"3\" ResourceID=\"" + std::to_string(resource) +
           "\" Boundary=\"0 0 32 32\" CTM=\"32 0 0 32 0 0\"/>";
}

// Draws the first page only for its side effect on the parser's record. The entries are returned
// by value because the document and its parser go away with this function.
std::vector<Diagnostic> DrawAndRecord(const test::DocSpec& spec) {
    test::RenderDoc doc = test::OpenDoc(spec);
    EXPECT_TRUE(doc.document);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the null case needs its
    // own way out.
    if (!doc.document) return {};
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_TRUE(bitmap);
    return doc.parser->GetDiagnostics()->Entries();
}

TEST(RenderDiagnostics, ImagesThatCannotBeDrawnAreRecordedWithTheCodecsReason) {
    const std::string png = test::EncodePng(4, 4, 3, [](int, int) { return test::kRed; });
    const std::string gif = test::EncodeGif(8, 8, [](int, int) { return test::kBlue; });
    test::DocSpec spec;
    spec.resources =
        "<ofd:MultiMedias>"
        "<ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>cut.png</ofd:MediaFile></ofd:MultiMedia>"
        "<ofd:MultiMedia ID=\"51\" Type=\"Image\"><ofd:MediaFile>absent.png</ofd:MediaFile></ofd:MultiMedia>"
        "<ofd:MultiMedia ID=\"52\" Type=\"Image\"><ofd:MediaFile>cut.gif</ofd:MediaFile></ofd:MultiMedia>"
        "</ofd:MultiMedias>";
    // A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also takes 8 bytes from the chunk
    // before it. The file absent.png is declared above but not supplied here, and resource 53 used
    // below is not even declared, which gives two different messages.
    spec.files = {{"cut.png", png.substr(0, png.size() - 20)}, {"cut.gif", gif.substr(0, gif.size() / 2)}};
    spec.pages = {Content(Layer(Image(50) + Image(51) + Image(52) + Image(53)))};
    const std::vector<Diagnostic> entries = DrawAndRecord(spec);

    const Diagnostic* cut = Find(entries, "ResourceID 50", "cannot be decoded");
    ASSERT_TRUE(cut) << Dump(entries);
    EXPECT_EQ(cut->severity, DiagnosticSeverity::kError);
    EXPECT_TRUE(Find(entries, "PNG", "")) << Dump(entries);  // libpng's own words
    EXPECT_TRUE(Find(entries, "ResourceID 51", "missing or empty")) << Dump(entries);
    EXPECT_TRUE(Find(entries, "ResourceID 53", "no image resource")) << Dump(entries);
    // GIF goes through MuPDF, whose messages are recorded as they come.
    EXPECT_TRUE(Find(entries, "MuPDF", "")) << Dump(entries);
}

TEST(RenderDiagnostics, MissingFontFileIsRecordedAndAnInstalledFontStandsIn) {
    test::DocSpec spec;
    // The font file is named but not added to spec.files, so loading it must fail.
    spec.resources =
        "<ofd:Fonts><ofd:Font ID=\"60\" FontName=\"DejaVu Sans\" FamilyName=\"DejaVu Sans\">"
        "<ofd:FontFile>gone.ttf</ofd:FontFile></ofd:Font></ofd:Fonts>";
    spec.pages = {Content(Layer("<ofd:TextObject ID=\"4\" Font=\"60\" Size=\"10\" Boundary=\"0 0 64 20\">"
                                "<ofd:FillColor Value=\"0 0 0\"/>"
                                "<ofd:TextCode X=\"2\" Y=\"12\" DeltaX=\"6\">AB</ofd:TextCode></ofd:TextObject>"))};
    const std::vector<Diagnostic> entries = DrawAndRecord(spec);
    const Diagnostic* missing = Find(entries, "Font 60", "gone.ttf");
    ASSERT_TRUE(missing) << Dump(entries);
    EXPECT_EQ(missing->severity, DiagnosticSeverity::kWarning);
    // The text has two characters, A and B, yet the failed load is counted once.
    EXPECT_EQ(missing->count, 1u) << "the font is loaded once and cached";
}

}  // namespace
}  // namespace XK
