// The PDF tools of the writer tests, run as child processes over a file in
// a private temporary folder: qpdf's check and JSON, and mutool's drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XK::test {

// qpdf --check: empty when qpdf exits 0 and says nothing of a warning or an
// error, else what it said.
std::string QpdfCheckProblems(const std::string& pdf);

// qpdf --json=2 of the file's objects (streams not decoded); empty on failure.
std::string QpdfJson(const std::string& pdf);

// The JSON text of one object "obj:N 0 R" in QpdfJson's output, up to the
// next object; empty when missing.
std::string QpdfObject(const std::string& json, uint32_t objNum);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // R, G, B
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

// mutool draw -r dpi -c rgb of one page (1-based) into a PNM; an empty image
// on failure.
RgbImage MutoolDraw(const std::string& pdf, int page, int dpi);

}  // namespace XK::test
