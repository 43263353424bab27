// The options of one conversion: which converter runs, the page range, the
// caller's progress and cancel, and the switches some converters read.
//
// A plain record owned by the caller, which outlives the call. Conversions
// only read it; the caller's Progress callback may set Cancel while the call
// runs, on the converting thread. Cancel is never cleared by a conversion:
// callers clear it before each one.
#pragma once

#include <cstdint>
#include <string>

namespace XK {

class CDocument;
class CPage;
struct TraceFontProvider;

// Conversion type codes (ConvertOptions::Type).
enum ConvertType : int32_t {
    kConvertPdfToOfd = 0,         // PDF to OFD as OFD objects
    kConvertPdfToOfdImages = 1,   // PDF to OFD, one page image per page
    kConvertCebToOfd = 2,         // CEB to OFD
    kConvertNone = 3,             // no conversion: always fails
    kConvertOfdToPdfObjects = 4,  // OFD to PDF through PDF page objects
    kConvertOfdTrace = 5,         // OFD to OFD with placeholder fonts replaced
    kConvertPdfTrace = 6,         // PDF to PDF with placeholder fonts replaced
    kConvertOfdToPdf = 7,         // OFD to PDF writing content streams directly
};

// Skip flags (ConvertOptions::SkipFlags).
inline constexpr uint32_t kSkipTemplates = 1;
inline constexpr uint32_t kSkipAnnotations = 4;
inline constexpr uint32_t kSkipSeals = 8;

struct ConvertOptions {
    // Called before each page of a page loop with the number of pages of the
    // range and the page's place in it (1 for the first page of the range).
    using ProgressFunction = void (*)(void* userData, int32_t total, int32_t current);
    // Called after each PDF page has become a new OFD page (types 0 and 2).
    using PageConvertedFunction = void (*)(void* userData, CDocument* target, CPage* page);

    // The conversion type (ConvertType). Every caller sets it; the default
    // -1 runs no converter, so a record left unset fails cleanly.
    int32_t Type = -1;
    ProgressFunction Progress = nullptr;
    // Handed to Progress and PageConverted unchanged.
    void* UserData = nullptr;
    PageConvertedFunction PageConverted = nullptr;
    // The trace-font provider of the trace conversions (types 5 and 6).
    const TraceFontProvider* TraceFonts = nullptr;
    // Embed font programs into the PDF (type 7).
    uint8_t EmbedFonts = 1;
    // Draw an image's or composite object's substitution resource instead of
    // its own resource (types 4 and 7).
    uint8_t UseSubstitution = 0;
    // Stops the page loop before its next page; the pages converted so far
    // are still written and the conversion counts as a success.
    uint8_t Cancel = 0;
    // First page to convert, 0-based; negative for the first page.
    int32_t FirstPage = -1;
    // Last page to convert, 0-based and inclusive; negative, or not below
    // the last index, for the last page.
    int32_t LastPage = -1;
    // kSkipTemplates, kSkipAnnotations, kSkipSeals (read by type 7).
    uint32_t SkipFlags = 0;
    // Room the record has always carried; no conversion reads it.
    std::string reserved;

    void SetPageRange(int32_t first, int32_t last) {
        FirstPage = first;
        LastPage = last;
    }
    void GetPageRange(int32_t& first, int32_t& last) const {
        first = FirstPage;
        last = LastPage;
    }
    void SetSkipFlags(uint32_t bits) { SkipFlags = bits; }
    bool SkipTemplates() const { return (SkipFlags & kSkipTemplates) != 0; }
    bool SkipAnnotations() const { return (SkipFlags & kSkipAnnotations) != 0; }
    bool SkipSeals() const { return (SkipFlags & kSkipSeals) != 0; }
};

}  // namespace XK
