// The generated PDF of the PDF trace tests: text in a font named SimSun
// whose embedded program is a stand-in (DejaVu Serif), beside Helvetica, in
// a form XObject that two pages share, and the same PDF with the glyphs
// the fixture's sink replaces set by hand in the trace font (DejaVu Sans,
// FakeTraceSink's "sysfST", embedded with SimSun's widths, so every glyph
// stays where it was). Header-only.
//
// Pages (400 x 300 pt):
//   1: "ABCDEFGHIJKL" in SimSun 18 at (40, 250), "HELVETICA TEXT" at
//      (40, 200), "MNOPQRSTUVW" in red SimSun 14 at (40, 150), and the form
//      at (40, 40): "ABCDEFGH" in SimSun 16 at (10, 20) of the form;
//   2: "SECOND PAGE" in Helvetica and the same form at (40, 40);
//   3: "ONLY HELVETICA".
// The sink's rule (ReplaceEveryThirdLetter) replaces A, D, G, J, M, P, S,
// V, Y by themselves in "sysfST": every third glyph of each SimSun line.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCatalog.h"
#include "support/FakeTraceSink.h"
#include "support/Fidelity.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK::test {

inline bool IsTraceFixtureReplaced(char c) { return c >= 'A' && c <= 'Z' && (c - 'A') % 3 == 0; }

// The sink's rule of the fixture.
inline std::function<FakeTraceSink::Answer(const FakeTraceSink::MapCall&)> ReplaceEveryThirdLetter() {
    return [](const FakeTraceSink::MapCall& call) {
        FakeTraceSink::Answer answer;
        if (call.text.size() == 1 && call.text[0] < 128 && IsTraceFixtureReplaced(static_cast<char>(call.text[0])))
            answer = FakeTraceSink::Answer{1, call.text, L"sysfST", false};
        return answer;
    };
}

// The program of an installed face by file name; empty when missing.
inline std::string InstalledFaceBytes(const char* fileName, std::string* path = nullptr) {
    for (const InstalledFace& face : *GetInstalledFaces())
        if (std::filesystem::path(face.file).filename() == fileName && face.index == 0) {
            std::ifstream in(face.file, std::ios::binary);
            if (path) *path = face.file;
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    return {};
}

struct TraceFixture {
    std::string source;      // the PDF as the converter gets it
    std::string handSwapped; // the replaced glyphs set in the trace font by hand
    std::string traceFace;   // the trace font's whole program
};

// Both PDFs; nullopt when the DejaVu faces are not installed.
inline std::optional<TraceFixture> MakeTraceFixture() {
    std::string standInPath;
    TraceFixture fixture;
    const std::string standIn = InstalledFaceBytes("DejaVuSerif.ttf", &standInPath);
    fixture.traceFace = InstalledFaceBytes("DejaVuSans.ttf");
    if (standIn.empty() || fixture.traceFace.empty()) return std::nullopt;
    Font face;
    if (!face.LoadInstalled(standInPath, 0)) return std::nullopt;
    std::string widths = "[";
    for (uint32_t c = 32; c <= 126; ++c) widths += std::to_string(face.GetGlyphWidth(face.GlyphFromCharCode(c))) + " ";
    widths += "]";
    auto fontDict = [&](int descriptor) {
        return "<< /Type /Font /Subtype /TrueType /BaseFont /SimSun /FirstChar 32 /LastChar 126 /Widths " + widths +
               " /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R >>";
    };
    auto descriptor = [](int file) {
        return "<< /Type /FontDescriptor /FontName /SimSun /Flags 32 /FontBBox [-1000 -400 2000 1200] /ItalicAngle 0 "
               "/Ascent 900 /Descent -250 /CapHeight 700 /StemV 80 /FontFile2 " +
               std::to_string(file) + " 0 R >>";
    };
    auto program = [](const std::string& bytes) {
        return PdfStreamObject("/Length1 " + std::to_string(bytes.size()), bytes);
    };
    // A SimSun line: one run in F1, or by hand the replaced letters in FH.
    auto show = [](const std::string& text, int size, bool swapped) {
        const std::string tf = " " + std::to_string(size) + " Tf ";
        if (!swapped) return "/F1" + tf + "(" + text + ") Tj";
        std::string out;
        for (size_t i = 0; i < text.size();) {
            const bool replaced = IsTraceFixtureReplaced(text[i]);
            size_t end = i;
            while (end < text.size() && IsTraceFixtureReplaced(text[end]) == replaced) ++end;
            out += (replaced ? "/FH" : "/F1") + tf + "(" + text.substr(i, end - i) + ") Tj ";
            i = end;
        }
        return out;
    };
    auto build = [&](bool swapped) {
        const std::string page1 = "BT 40 250 Td " + show("ABCDEFGHIJKL", 18, swapped) +
                                  " ET BT /F2 18 Tf 40 200 Td (HELVETICA TEXT) Tj ET "
                                  "BT 0.8 0 0 rg 40 150 Td " +
                                  show("MNOPQRSTUVW", 14, swapped) + " ET q 1 0 0 1 40 40 cm /Fm1 Do Q";
        const std::string page2 = "BT /F2 18 Tf 40 250 Td (SECOND PAGE) Tj ET q 1 0 0 1 40 40 cm /Fm1 Do Q";
        const std::string page3 = "BT /F2 18 Tf 40 250 Td (ONLY HELVETICA) Tj ET";
        auto form = [&](bool formSwapped) {
            return PdfStreamObject(std::string("/Type /XObject /Subtype /Form /BBox [0 0 300 60] /Resources << /Font << "
                                               "/F1 8 0 R ") +
                                       (formSwapped ? "/FH 14 0 R " : "") + ">> >>",
                                   "BT 10 20 Td " + show("ABCDEFGH", 16, formSwapped) + " ET");
        };
        auto resources = [&](int formObject) {
            return std::string("/Resources << /Font << /F1 8 0 R /F2 9 0 R ") + (swapped ? "/FH 14 0 R " : "") +
                   ">> /XObject << /Fm1 " + std::to_string(formObject) + " 0 R >> >>";
        };
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 6 0 R " + resources(swapped ? 17 : 13) +
                " >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 7 0 R " + resources(13) + " >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 12 0 R " + resources(13) + " >>",
            PdfStreamObject("", page1),
            PdfStreamObject("", page2),
            fontDict(10),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            descriptor(11),
            program(standIn),
            PdfStreamObject("", page3),
            form(false),
            swapped ? fontDict(15) : std::string("null"),
            swapped ? descriptor(16) : std::string("null"),
            swapped ? program(fixture.traceFace) : std::string("null"),
            swapped ? form(true) : std::string("null"),
        };
        return RewritePdf(BuildPdfText(objects));
    };
    fixture.source = build(false);
    fixture.handSwapped = build(true);
    if (fixture.source.empty() || fixture.handSwapped.empty()) return std::nullopt;
    return fixture;
}

// The pixel boxes (at dpi) of the fixture's SimSun lines on page 1 (the
// form's line included), a little larger than the glyphs.
inline std::vector<PixelRect> TraceFixtureTextBoxes(int dpi) {
    const float scale = static_cast<float>(dpi) / 72.0f;
    auto box = [&](float x0, float baseline, float x1, float size) {
        const int left = static_cast<int>(x0 * scale) - 3, right = static_cast<int>(x1 * scale) + 3;
        const int top = static_cast<int>((300 - baseline - size) * scale) - 3;
        const int bottom = static_cast<int>((300 - baseline + 0.3f * size) * scale) + 3;
        return PixelRect{left, top, right - left, bottom - top};
    };
    return {box(40, 250, 200, 18), box(40, 150, 170, 14), box(50, 60, 150, 16)};
}

// The share (percent) of the pixels inside the boxes that the figures count
// as differing.
inline double DifferingInside(const FidelityFigures& figures, const std::vector<PixelRect>& boxes, int width,
                              int height) {
    int64_t inside = 0, differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool in = false;
            for (const PixelRect& b : boxes) in = in || b.Contains(x, y);
            if (!in) continue;
            ++inside;
            differing += figures.differs[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        }
    return inside ? 100.0 * static_cast<double>(differing) / static_cast<double>(inside) : 0;
}

}  // namespace XK::test
