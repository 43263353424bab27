// The fidelity harness of the conversion tests: a converted page drawn by
// MuPDF and measured against our own drawing of the source page.
//
// Two RGB drawings of one size are compared pixel by pixel with a tolerance
// for anti-aliasing: a pixel differs when no pixel of the 3 x 3
// neighbourhood at the same place in the other drawing lies within 40 on
// every channel, tested both ways. The figures: the share of the page that
// differs, the mean absolute channel difference, and the worst 32 x 32 tile;
// rectangles can be left out of all three (a seal drawn on purpose, say).
// Text is compared as the non-white characters, as multisets and in order,
// because page figures never vouch for text.
//
// The PDF tools run as real child processes (no shell): `mutool draw -r DPI
// -c rgb`, `mutool draw -F txt` and `qpdf --check`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace XK::test {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3, row by row

    bool Empty() const { return width <= 0 || height <= 0; }
    const uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    uint8_t* At(int x, int y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool Contains(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

struct FidelityFigures {
    bool comparable = false;          // equal, non-empty sizes
    int64_t pixels = 0;               // counted (outside the rectangles left out)
    int64_t differing = 0;
    double differingPercent = 0;
    double meanAbsDifference = 0;     // per channel, 0 .. 255
    double worstTilePercent = 0;      // differing share of the worst 32 x 32 tile
    PixelRect worstTile;
    std::vector<bool> differs;        // per pixel, for the diff image
};

// The figures of two drawings; rectangles in leftOut count nowhere.
FidelityFigures CompareDrawings(const RgbImage& expected, const RgbImage& actual,
                                const std::vector<PixelRect>& leftOut = {});

// One line of figures: "page 3: 0.12% differing, mean 1.35, tile 8.2% at (64,32)".
std::string FormatFigures(const std::string& label, const FidelityFigures& figures);

// The image moved by dx, dy pixels, the uncovered border white.
RgbImage Shifted(const RgbImage& image, int dx, int dy);

// Sum of max(0, R - (G + B) / 2) over the rectangle: how much red it holds.
double RedMass(const RgbImage& image, const PixelRect& rect);

// A diff image: the expected drawing greyed and lightened, differing pixels
// red. Written as binary PPM; false when it cannot be written.
bool WriteDiffImage(const std::filesystem::path& path, const RgbImage& expected, const FidelityFigures& figures);

bool WritePpm(const std::filesystem::path& path, const RgbImage& image);
std::optional<RgbImage> ReadPpm(const std::filesystem::path& path);

struct TextComparison {
    bool sameCharacters = false;  // the non-white characters as multisets
    bool sameOrder = false;       // and in the same order
    std::u32string missing;       // expected but not found (multiset difference)
    std::u32string extra;         // found but not expected
};

// Compares the non-white characters of two UTF-8 texts.
TextComparison CompareText(const std::string& expected, const std::string& actual);

// ---- child processes --------------------------------------------------------

struct ChildResult {
    bool started = false;
    int exitCode = -1;   // -1 when killed by a signal or not started
    std::string output;  // stdout
    std::string errors;  // stderr
};

// Runs the program (looked up in PATH) with the arguments, waits for it and
// collects its output.
ChildResult RunChild(const std::vector<std::string>& argv);

// Whether the tool answers on this machine.
bool HaveTool(const std::string& name);

// Page (1-based) of the PDF drawn by `mutool draw -r dpi -c rgb`; empty when
// mutool fails.
std::optional<RgbImage> DrawPdfPage(const std::filesystem::path& pdf, int page, int dpi);

// Page (1-based) of the PDF drawn by `mutool draw -w width -h height -f -c
// rgb` (stretched over exactly that size, as a page image is); empty when
// mutool fails.
std::optional<RgbImage> DrawPdfPageSized(const std::filesystem::path& pdf, int page, int width, int height);

// The text of the page by `mutool draw -F txt`; empty when mutool fails.
std::optional<std::string> PdfPageText(const std::filesystem::path& pdf, int page);
// The same by poppler's `pdftotext -raw` (UTF-8, in content order, which
// keeps a hyphen at the end of a line); empty when it fails.
std::optional<std::string> PopplerPageText(const std::filesystem::path& pdf, int page);

// One entry of a PDF's outline as `mutool show PDF outline` lists it, in
// tree order: its depth (0 at the top), title (UTF-8) and the 1-based page
// its link goes to (0 for a link that is no page, or none).
struct PdfOutlineEntry {
    int depth = 0;
    std::string title;
    int page = 0;
    bool operator==(const PdfOutlineEntry&) const = default;
};
// The outline of the PDF; empty when mutool fails.
std::optional<std::vector<PdfOutlineEntry>> PdfOutline(const std::filesystem::path& pdf);

// `qpdf --check`: passed is exit 0 (no errors, no warnings).
struct QpdfCheck {
    bool passed = false;
    bool warnings = false;  // exit code 3
    std::string output;
};
QpdfCheck CheckWithQpdf(const std::filesystem::path& pdf);

}  // namespace XK::test
