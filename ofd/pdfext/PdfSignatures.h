// The signature fields of a PDF document, read into plain records: the
// signature widgets of every page, and the value dictionary (V) of one of
// them with the entries a signature check needs. The records show no MuPDF
// type; object identities are object numbers and generations, which stay
// the same when the document is parsed again.
//
// A signature widget is one whose own dictionary says FT Sig, as the page
// renderer counts seals (PdfSealRender.h): a widget whose field type is
// only inherited from its parent field is not listed.
//
// Everything here is document input: each value is type-checked before it
// is used, and nothing is trusted beyond what the records say it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class PdfDocument;

// An object of the document: its number and generation. Number 0 stands
// for a direct object (written inside another), which has no identity of
// its own.
struct PdfObjectId {
    uint32_t number = 0;
    uint16_t generation = 0;

    bool IsIndirect() const { return number != 0; }
    friend bool operator==(const PdfObjectId& a, const PdfObjectId& b) {
        return a.number == b.number && a.generation == b.generation;
    }
    friend bool operator<(const PdfObjectId& a, const PdfObjectId& b) {
        return a.number != b.number ? a.number < b.number : a.generation < b.generation;
    }
};

// Where a widget is found again on its page: its position in the page's
// Annots array and its object (number 0 for a widget written directly in
// the array).
struct PdfWidgetHandle {
    PdfObjectId object;
    int annotIndex = -1;
};

// One signature widget: its handle, its page, its Rect in user space
// (left, top = smallest x and y), the identity of its V (number 0 when V is
// absent or direct) and V's Name (UTF-8, empty when none).
struct PdfSignatureWidget {
    PdfWidgetHandle widget;
    int pageIndex = -1;
    CFX_RectF rect;
    PdfObjectId value;
    std::string name;
};

// How a value dictionary gives its ByteRange.
enum class PdfByteRangeForm { kAbsent, kNotArray, kArray };

// The entries of a signature value dictionary.
// - hasValue: V is there and is a dictionary; nothing else is filled
//   otherwise.
// - subFilter: the bytes of SubFilter (a name or a string).
// - byteRange: of an array (an indirect array is followed), its first four
//   entries as 64-bit integers; a missing or non-numeric entry is 0, a real
//   is truncated towards zero (0 when it does not fit).
// - contents: the bytes of the Contents string; contentsDirect tells
//   whether the string was written in the dictionary itself (an indirect
//   Contents is followed for the bytes, but it is no direct string).
// - cert: the signer certificate given in Cert: a string, or the string
//   that the first element of an array refers to indirectly (a direct
//   string inside the array, or any other form, gives none).
// - name: Name as UTF-8.
struct PdfSignatureValue {
    bool hasValue = false;
    std::string subFilter;
    PdfByteRangeForm byteRangeForm = PdfByteRangeForm::kAbsent;
    int64_t byteRange[4] = {0, 0, 0, 0};
    std::string contents;
    bool contentsDirect = false;
    std::string cert;
    std::string name;
};

// Every signature widget, page by page in page order and in each page's
// Annots order; each widget dictionary once. Empty while the document is
// locked.
std::vector<PdfSignatureWidget> ListPdfSignatureWidgets(const PdfDocument& document);

// The value dictionary of a widget listed above; hasValue false when the
// widget is not found again or has no dictionary V.
PdfSignatureValue ReadPdfSignatureValue(const PdfDocument& document, const PdfSignatureWidget& widget);

}  // namespace XK
