// Fixtures of the text drawing tests: a TrueType font written by the test
// whose glyphs are rectangles of known size, packages with that font as a
// document font and text objects given as XML, and helpers that draw one
// text object or collect its glyph runs. Header-only.
//
// The default font (units per em 1000) maps
//   'A' -> glyph 1, a stem from (100, 0) to (300, 700), advance 600;
//   'B' -> glyph 2, the em square (0, 0) to (1000, 1000), advance 1000;
//   'C' -> glyph 3, the square (0, 0) to (500, 500), advance 500;
// glyph 0 is empty. A symbol font maps 0xF041 ... 0xF043 instead, under
// the Microsoft symbol encoding only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CTextRip.h"
#include "ofd/render/RipOptions.h"
#include "tests/ofd/font/TinyFont.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK::test {

// ---- a font of rectangles -------------------------------------------------------

struct DrawGlyph {
    uint16_t advance = 500;
    std::vector<std::array<int16_t, 4>> rects;  // x0, y0, x1, y1 in font units
};

struct DrawFontRecipe {
    std::string family = "Kelvane Draw Test";
    std::string style = "Regular";
    bool italic = false;  // head.macStyle's italic bit
    uint16_t unitsPerEm = 1000;
    std::vector<DrawGlyph> glyphs = {
        {500, {}},
        {600, {{100, 0, 300, 700}}},
        {1000, {{0, 0, 1000, 1000}}},
        {500, {{0, 0, 500, 500}}},
    };
    // Under platform 3: encoding 1 (Unicode) or, with symbol, 0 (symbol).
    bool symbol = false;
    std::map<uint16_t, uint16_t> cmap = {{0x41, 1}, {0x42, 2}, {0x43, 3}};
};

inline DrawFontRecipe SymbolRecipe() {
    DrawFontRecipe recipe;
    recipe.family = "Kelvane Draw Symbol";
    recipe.symbol = true;
    recipe.cmap = {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}};
    return recipe;
}

namespace drawfont {

// The byte writers of the tiny test fonts.
using tinyfont::Format4;
using tinyfont::U16;
using tinyfont::U32;
using tinyfont::Utf16Be;

// One glyph: a clockwise contour per rectangle, every point on the curve.
inline std::string GlyphData(const DrawGlyph& glyph) {
    if (glyph.rects.empty()) return {};
    int16_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    for (const auto& r : glyph.rects) {
        xMin = std::min(xMin, r[0]), yMin = std::min(yMin, r[1]);
        xMax = std::max(xMax, r[2]), yMax = std::max(yMax, r[3]);
    }
    std::string out;
    U16(out, static_cast<uint16_t>(glyph.rects.size()));
    U16(out, static_cast<uint16_t>(xMin));
    U16(out, static_cast<uint16_t>(yMin));
    U16(out, static_cast<uint16_t>(xMax));
    U16(out, static_cast<uint16_t>(yMax));
    for (size_t i = 0; i < glyph.rects.size(); ++i) U16(out, static_cast<uint16_t>(4 * i + 3));
    U16(out, 0);  // no instructions
    out.append(4 * glyph.rects.size(), '\x01');
    std::vector<std::pair<int, int>> points;
    for (const auto& r : glyph.rects) {
        points.push_back({r[0], r[1]});
        points.push_back({r[0], r[3]});
        points.push_back({r[2], r[3]});
        points.push_back({r[2], r[1]});
    }
    int last = 0;
    for (const auto& p : points) U16(out, static_cast<uint16_t>(p.first - last)), last = p.first;
    last = 0;
    for (const auto& p : points) U16(out, static_cast<uint16_t>(p.second - last)), last = p.second;
    if (out.size() % 4) out.append(4 - out.size() % 4, '\0');
    return out;
}

}  // namespace drawfont

inline std::string MakeDrawFont(const DrawFontRecipe& recipe) {
    using namespace drawfont;
    std::map<std::string, std::string> tables;
    const auto count = static_cast<uint16_t>(recipe.glyphs.size());

    std::string head;
    U32(head, 0x00010000);
    U32(head, 0x00010000);
    U32(head, 0);
    U32(head, 0x5F0F3CF5);
    U16(head, 0x000B);
    U16(head, recipe.unitsPerEm);
    head.append(16, '\0');
    U16(head, 0);
    U16(head, 0);
    U16(head, recipe.unitsPerEm);
    U16(head, recipe.unitsPerEm);
    U16(head, recipe.italic ? 0x2 : 0x0);
    U16(head, 8);
    U16(head, 2);
    U16(head, 1);  // long loca
    U16(head, 0);
    tables["head"] = head;

    std::string hhea;
    U32(hhea, 0x00010000);
    U16(hhea, 800);
    U16(hhea, static_cast<uint16_t>(-200));
    U16(hhea, 0);
    U16(hhea, recipe.unitsPerEm);
    hhea.append(22, '\0');
    U16(hhea, count);
    tables["hhea"] = hhea;

    std::string maxp;
    U32(maxp, 0x00010000);
    U16(maxp, count);
    U16(maxp, 64);
    U16(maxp, 16);
    for (int i = 0; i < 11; ++i) U16(maxp, i == 2 ? 2 : 0);
    tables["maxp"] = maxp;

    std::string hmtx, glyf, loca;
    for (const DrawGlyph& glyph : recipe.glyphs) {
        // The left side bearing is the glyph's xMin, as FreeType expects.
        int16_t lsb = glyph.rects.empty() ? 0 : glyph.rects[0][0];
        for (const auto& r : glyph.rects) lsb = std::min(lsb, r[0]);
        U16(hmtx, glyph.advance);
        U16(hmtx, static_cast<uint16_t>(lsb));
        U32(loca, static_cast<uint32_t>(glyf.size()));
        glyf += GlyphData(glyph);
    }
    U32(loca, static_cast<uint32_t>(glyf.size()));
    tables["hmtx"] = hmtx;
    tables["glyf"] = glyf;
    tables["loca"] = loca;

    std::string cmap;
    U16(cmap, 0);
    U16(cmap, 1);
    U16(cmap, 3);
    U16(cmap, recipe.symbol ? 0 : 1);
    U32(cmap, 12);
    cmap += Format4(recipe.cmap);
    tables["cmap"] = cmap;

    std::string psName;
    for (char c : recipe.family + "-" + recipe.style)
        if (c != ' ') psName += c;
    const std::vector<std::pair<uint16_t, std::string>> names = {
        {1, Utf16Be(recipe.family)},
        {2, Utf16Be(recipe.style)},
        {4, Utf16Be(recipe.family + " " + recipe.style)},
        {6, Utf16Be(psName)},
    };
    std::string name, strings;
    U16(name, 0);
    U16(name, static_cast<uint16_t>(names.size()));
    U16(name, static_cast<uint16_t>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        U16(name, 3);
        U16(name, 1);
        U16(name, 0x409);
        U16(name, id);
        U16(name, static_cast<uint16_t>(text.size()));
        U16(name, static_cast<uint16_t>(strings.size()));
        strings += text;
    }
    tables["name"] = name + strings;

    uint16_t searchRange = 16, entrySelector = 0;
    while (searchRange * 2 <= tables.size() * 16) {
        searchRange = static_cast<uint16_t>(searchRange * 2);
        ++entrySelector;
    }
    std::string font;
    U32(font, 0x00010000);
    U16(font, static_cast<uint16_t>(tables.size()));
    U16(font, searchRange);
    U16(font, entrySelector);
    U16(font, static_cast<uint16_t>(tables.size() * 16 - searchRange));
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
    std::string data;
    for (const auto& [tag, body] : tables) {
        std::string padded = body;
        padded.append((4 - padded.size() % 4) % 4, '\0');
        uint32_t sum = 0;
        for (size_t i = 0; i < padded.size(); i += 4)
            sum += (uint32_t{static_cast<unsigned char>(padded[i])} << 24) |
                   (uint32_t{static_cast<unsigned char>(padded[i + 1])} << 16) |
                   (uint32_t{static_cast<unsigned char>(padded[i + 2])} << 8) |
                   uint32_t{static_cast<unsigned char>(padded[i + 3])};
        font += tag;
        U32(font, sum);
        U32(font, offset + static_cast<uint32_t>(data.size()));
        U32(font, static_cast<uint32_t>(body.size()));
        data += padded;
    }
    return font + data;
}

// ---- packages ---------------------------------------------------------------------

// Font resources: ID 10 the test font (FontName as given), ID 11 the symbol
// font, ID 12 a font of the same program named "Marlett" as a symbol font,
// ID 20 an installed font without program (FontName as given).
struct TextDocFonts {
    std::string embeddedName = "Kelvane Draw Test";
    std::string installedName = "DejaVu Sans";
    DrawFontRecipe recipe;
};

inline std::string TextResources(const TextDocFonts& fonts) {
    return "<ofd:Fonts>"
           "<ofd:Font ID=\"10\" FontName=\"" + fonts.embeddedName + "\"><ofd:FontFile>draw.ttf</ofd:FontFile></ofd:Font>"
           "<ofd:Font ID=\"11\" FontName=\"Kelvane Draw Symbol\"><ofd:FontFile>symbol.ttf</ofd:FontFile></ofd:Font>"
           "<ofd:Font ID=\"12\" FontName=\"Marlett\"><ofd:FontFile>marlett.ttf</ofd:FontFile></ofd:Font>"
           "<ofd:Font ID=\"20\" FontName=\"" + fonts.installedName + "\"/>"
           "</ofd:Fonts>";
}

// A document whose first page holds the objects (XML) in one layer, with
// the fonts above; the page is 64 x 64 mm.
inline DocSpec TextDocSpec(const std::string& objects, const TextDocFonts& fonts = {}) {
    DocSpec spec;
    spec.resources = TextResources(fonts);
    DrawFontRecipe marlett = SymbolRecipe();
    marlett.family = "Marlett";
    spec.files = {{"draw.ttf", MakeDrawFont(fonts.recipe)},
                  {"symbol.ttf", MakeDrawFont(SymbolRecipe())},
                  {"marlett.ttf", MakeDrawFont(marlett)}};
    spec.pages = {Content(Layer(objects))};
    return spec;
}

// A text object with Boundary 0 0 64 64: attributes after Font and Size,
// children (colours, CGTransforms, TextCodes) inside.
inline std::string TextXml(const std::string& attributes, const std::string& children, const std::string& font = "10",
                           const std::string& size = "10") {
    return "<ofd:TextObject ID=\"5\" Boundary=\"0 0 64 64\" Font=\"" + font + "\" Size=\"" + size + "\" " + attributes +
           ">" + children + "</ofd:TextObject>";
}

// Object index of the first layer of the page as a text object.
inline CTextObject* FirstText(CPage* page, int index = 0) {
    if (!page) return nullptr;
    page->LoadContent();  // false when it is loaded already
    CLayer* layer = page->GetLayer(0);
    return layer ? dynamic_cast<CTextObject*>(layer->GetObject(index)) : nullptr;
}

// Every glyph item of the text, group after group, run after run.
struct CollectedGlyph {
    uint32_t glyph;
    float x;
    float y;
    uint32_t unicode;
    const Font* font;
};

inline std::vector<CollectedGlyph> CollectGlyphs(CTextRip& rip, CTextObject* text, Font* font) {
    std::vector<CollectedGlyph> out;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        std::vector<GlyphRun> runs;
        GlyphRun current;
        current.font = font;
        rip.BuildGlyphRuns(runs, text->GetTextCodeGroup(g), current);
        if (!current.items.empty()) runs.push_back(current);
        for (const GlyphRun& run : runs)
            for (size_t i = 0; i < run.items.size(); ++i)
                out.push_back({run.items[i].glyphIndex, run.items[i].originX, run.items[i].originY, run.unicodes[i],
                               run.font});
    }
    return out;
}

// The text drawn by a text rip onto a white bitmap of size x size pixels at
// pixelsPerMm, at the draw alpha; the device stack is checked afterwards.
inline std::unique_ptr<CFX_DIBitmap> DrawText(CPage* page, CTextObject* text, int alpha = 255,
                                              const RipOptions* options = nullptr, float pixelsPerMm = 1.0f,
                                              int size = 64, int* result = nullptr) {
    auto bitmap = CFX_DIBitmap::Create(size, size, DibFormat::kBgra);
    bitmap->Clear(kWhite);
    std::unique_ptr<RenderDevice> device = RenderDevice::Create(bitmap.get());
    CTextRip rip(device.get(), options, CFX_Matrix(pixelsPerMm, 0, 0, pixelsPerMm, 0, 0), page, text);
    int drawn = rip.Draw(alpha, nullptr);
    if (result) *result = drawn;
    ExpectBalanced(*device);
    device.reset();
    return bitmap;
}

// The box of the pixels that differ from white; all -1 when there is none.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    int count = 0;
};

inline InkBox FindInk(const CFX_DIBitmap& bitmap, int threshold = 8) {
    InkBox box;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            if (Near(bitmap.GetPixel(x, y), kWhite, threshold)) continue;
            if (box.count++ == 0) box = {x, y, x, y, 1};
            box.left = std::min(box.left, x), box.top = std::min(box.top, y);
            box.right = std::max(box.right, x), box.bottom = std::max(box.bottom, y);
        }
    return box;
}

}  // namespace XK::test
