// A real invoice (999.ofd: Chinese and Latin text in file-less 宋体, 楷体,
// 黑体 and Courier New on pages and templates) saved with every font
// embedded, reopened and compared character by character. Skipped without
// the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/font/FontLookup.h"
#include "ofd/font/FontNames.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/Font.h"
#include "tests/ofd/page/EmbedFixture.h"

namespace XK {
namespace {

// Gathers the text objects of a document, draws each character of them as a glyph outline, and
// checks that the outlines are the same after a save that embeds the fonts. The installed programs
// and the expected outlines are recorded before the save. The saved bytes are then opened as a
// second document, whose text is drawn with the embedded subsets, or with the installed program
// where a font got no file. Old and new text objects are paired by position, so the walk must
// visit both documents in the same order.
void CollectTexts(CGraphicObject* object, std::vector<CTextObject*>& out) {
    if (!object) return;
    if (object->GetObjectKind() == kObjectText) out.push_back(static_cast<CTextObject*>(object));
    if (object->GetObjectKind() != kObjectPageBlock) return;
    auto* block = static_cast<CPageBlockObject*>(object);
    // Blocks may nest, so the recursion puts a block's texts where the block stands among its
    // siblings.
    for (int i = 0; i < block->GetObjectCount(); ++i) CollectTexts(block->GetObject(i), out);
}

// The text objects of every page and template page, in order.
std::vector<CTextObject*> DocumentTexts(CDocument* document) {
    std::vector<CTextObject*> texts;
    // A null page or layer ends its loop at once and adds nothing.
    auto walk = [&texts](CPage* page) {
        for (int l = 0; page && l < page->GetLayerCount(); ++l) {
            CLayer* layer = page->GetLayer(l);
            for (int i = 0; layer && i < layer->GetObjectCount(); ++i) CollectTexts(layer->GetObject(i), texts);
        }
    };
    for (int i = 0; i < document->GetPageCount(); ++i) walk(document->GetPage(i));
    for (int i = 0; i < document->GetTemplatePageCount(); ++i) walk(document->GetTemplatePage(i));
    return texts;
}

CFont* FontOf(CDocument* document, const std::string& idText) {
    std::shared_ptr<CResourceObject> found = document->GetResources()->FindResource(idText);
    // The raw pointer outlives the local shared_ptr, so it can be used only while something else
    // still holds the resource.
    return found && found->GetType() == kResourceFont ? static_cast<CFont*>(found.get()) : nullptr;
}

// The glyph of code point i: a one-to-one CGTransform's in the document's
// own program, the character map's in an installed face.
uint32_t DrawnGlyph(const CTextCodeGroup* group, size_t i, FT_Face face, char32_t codePoint, bool embedded) {
    // With embedded false the loop is skipped and the character map decides.
    for (int t = 0; embedded && t < group->GetCGTransformCount(); ++t) {
        const CCGTransform* transform = group->GetCGTransform(t);
        const size_t from = transform->GetCodePosition();
        const size_t count = static_cast<size_t>(transform->GetCodeCount());
        // Glyphs pair with characters by offset only when both counts agree. A transform from
        // position 2 with three codes and three glyphs covers i = 2, 3 and 4, and i = 4 takes its
        // glyph 2. With unequal counts the search goes on and may end at the character map.
        if (i >= from && i < from + count && transform->GetGlyphCount() == transform->GetCodeCount())
            return static_cast<uint32_t>(transform->GetGlyphs()[i - from]);
    }
    return FT_Get_Char_Index(face, codePoint);
}

struct Drawn {
    std::wstring text;
    // One entry for each character of text, in order; nullopt also stands for a glyph that could
    // not be loaded.
    std::vector<std::optional<test::Outline>> outlines;
    bool operator==(const Drawn&) const = default;
};

// The outline of every character as the face draws it; none for the
// characters a half-width Latin face draws in its place (latinStandIn).
std::vector<Drawn> DrawnText(const CTextObject* text, FT_Face face, bool embedded, bool latinStandIn) {
    std::vector<Drawn> drawn;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = text->GetTextCodeGroup(g);
        // Groups without a TextCode leave no entry, so an index into the result need not be a
        // group index.
        if (!group->GetTextCode()) continue;
        Drawn code;
        code.text = group->GetTextCode()->GetText();
        for (size_t i = 0; i < code.text.size(); ++i) {
            const auto ch = static_cast<char32_t>(code.text[i]);
            if (latinStandIn && ch < kLatinStandInLimit) {
                // The placeholder keeps the later outlines in step with their characters.
                code.outlines.push_back(std::nullopt);
                continue;
            }
            // Without a face DrawnGlyph is not called, as it may pass the face on to FreeType;
            // GlyphOutline then returns nullopt.
            code.outlines.push_back(test::GlyphOutline(face, face ? DrawnGlyph(group, i, face, ch, embedded) : 0));
        }
        drawn.push_back(std::move(code));
    }
    return drawn;
}

// The programs of a document's fonts by ID text, each with its face.
struct Programs {
    // The faces read these strings in place. Map nodes do not move when others are added, and as
    // bytes is declared before faces, the faces are destroyed first.
    std::map<std::string, std::string> bytes;
    std::map<std::string, std::unique_ptr<test::FtFace>> faces;
    FT_Face Face(const std::string& id) const {
        auto found = faces.find(id);
        return found == faces.end() ? nullptr : found->second->Get();
    }
};

TEST(EmbedCorpus, InvoiceSavedWithEmbeddedFontsDrawsTheSameText) {
    const std::filesystem::path path =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "corpus file missing: " << path;
    std::ostringstream data;
    data << in.rdbuf();
    test::OpenedDocument opened = test::OpenEmbedDocument(data.str());
    ASSERT_TRUE(opened.document);

    // Before: the installed fonts the text is drawn with.
    std::vector<CTextObject*> texts = DocumentTexts(opened.document);
    // A floor on the number of texts, so that the comparison cannot pass on an almost empty list.
    ASSERT_GT(texts.size(), 50u);
    Programs before;
    std::map<std::string, bool> subsettable;
    std::map<std::string, bool> latinStandIn;
    for (const CTextObject* text : texts) {
        const std::string& id = text->GetFont();
        if (before.bytes.count(id)) continue;
        CFont* font = FontOf(opened.document, id);
        ASSERT_TRUE(font) << id;
        // A font that already had a file would make the later check of its file stream say nothing
        // about embedding.
        ASSERT_TRUE(font->GetFontFile().empty()) << "the invoice's fonts have no files";
        std::unique_ptr<Font> installed = LoadResourceFont(font);
        ASSERT_TRUE(installed && installed->GetProgramData()) << id;
        std::string& bytes = before.bytes[id];
        // Copied, because the data is reached through installed, which is destroyed at the end of
        // this round.
        bytes.assign(reinterpret_cast<const char*>(installed->GetProgramData()), installed->GetProgramSize());
        // The program may be a collection, so the face is looked up by PostScript name.
        before.faces[id] = std::make_unique<test::FtFace>(
            bytes, test::FaceIndexByName(bytes, installed->GetPostScriptName()));
        // Null means the builder refuses this program; the saved document must then hold no file
        // for the font.
        subsettable[id] = CreateEmbedFontExFromFont(installed.get()) != nullptr;
        latinStandIn[id] = !GetLatinStandInFamily(font).empty();
    }
    std::vector<std::vector<Drawn>> expected;
    // Taken from the first document before the save, so these outlines owe nothing to the
    // embedding.
    for (const CTextObject* text : texts) expected.push_back(DrawnText(text, before.Face(text->GetFont()), false, latinStandIn[text->GetFont()]));

    // Must come before SaveWhole, since the embedding runs during the save.
    opened.document->SetFontEmbedMode(0);
    const std::string saved = test::SaveWhole(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    test::OpenedDocument reopened = test::OpenEmbedDocument(saved);
    ASSERT_TRUE(reopened.document);

    Programs after;
    int embedded = 0;
    for (const auto& [id, canSubset] : subsettable) {
        SCOPED_TRACE("font " + id);
        CFont* font = FontOf(reopened.document, id);
        ASSERT_TRUE(font);
        CStreamRef stream = font->GetFontFileStream();
        // Checked both ways: a font that can be subset must have a file, and one that cannot must
        // have none.
        EXPECT_EQ(stream.Get() != nullptr, canSubset);
        if (!stream) continue;
        ++embedded;
        std::string& bytes = after.bytes[id];
        bytes = test::StreamBytes(stream.Get());
        EXPECT_LT(bytes.size(), before.bytes[id].size() / 10) << "a subset, not the whole program";
        // A written subset is opened at face 0, even when its source was a later face of a
        // collection.
        after.faces[id] = std::make_unique<test::FtFace>(bytes, 0);
    }
    EXPECT_GE(embedded, 2) << "the Chinese fonts at least";

    std::vector<CTextObject*> reread = DocumentTexts(reopened.document);
    // Equal counts are needed before texts are paired by index below.
    ASSERT_EQ(reread.size(), texts.size());
    for (size_t i = 0; i < reread.size(); ++i) {
        SCOPED_TRACE("text object " + std::to_string(reread[i]->GetID()));
        const std::string& id = reread[i]->GetFont();
        if (!after.Face(id)) {
            // A font left installed draws as before.
            EXPECT_EQ(DrawnText(reread[i], before.Face(id), false, latinStandIn[id]), expected[i]);
            continue;
        }
        // The subset has its own glyph numbers, so the transforms of the reopened text are
        // followed here and must lead to the same outlines.
        EXPECT_EQ(DrawnText(reread[i], after.Face(id), true, latinStandIn[id]), expected[i]);
    }
}

}  // namespace
}  // namespace XK
