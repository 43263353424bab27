// A signature field written into a PDF as an incremental update: the merged
// field and widget on one page, its field lock, the signature dictionary
// with literal placeholders for Contents (2 x L zeros) and ByteRange (34
// characters), its FieldMDP reference, and, with a seal picture, the
// appearance that multiplies the picture onto the page. The original bytes
// stay as they were; the update follows them.
//
// The work is done on a document of its own, opened over the given file,
// never on a viewer's document. MuPDF's incremental writer only writes into
// a file, so the update is saved into a private temporary folder (0700),
// read back and deleted. The saved file is parsed again to find the
// signature dictionary's object; the byte range itself is fixed by the
// caller (ofd/seal/PdfSignature.h), which needs no MuPDF.
//
// The header shows no MuPDF type. Any thread; the document is its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace XK {

class CFX_DIBitmap;
class IFileStream;

struct PdfSignatureFieldSpec {
    int pageIndex = 0;
    // Written as names of these UTF-8 bytes.
    std::string filter;
    std::string subFilter;
    // A kBgra bitmap (its alpha becomes the soft mask), or none for an
    // invisible field.
    const CFX_DIBitmap* sealPicture = nullptr;
    // The widget's rectangle in the page's user space: lower left corner
    // and size.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // L, the bytes reserved for the signature value (above 0).
    int64_t reservedBytes = 0;
    // The seal's rotation in degrees.
    int rotation = 0;
};

enum class PdfFieldStatus {
    kOk,
    kNoMuPdf,
    // Not a PDF MuPDF can open, or one it had to repair (an incremental
    // update needs the original cross-references).
    kNotPdf,
    // Strings would be enciphered, and the placeholders with them.
    kEncrypted,
    kNoPage,
    kBadArgument,
    kBuildFailed,
    kSaveFailed,
    // The saved file did not parse again with the signature dictionary in
    // it as written.
    kReparseFailed,
};

struct PdfSignatureFieldResult {
    // The whole signed file: the original bytes, then the update.
    std::string bytes;
    // The offset of the signature dictionary's "n g obj" in bytes.
    int64_t valueObjectOffset = -1;
    uint32_t valueObjectNumber = 0;
    // The field's name ("S" and a number).
    std::string fieldName;
};

PdfFieldStatus WritePdfSignatureField(IFileStream* pdf, const PdfSignatureFieldSpec& spec,
                                      PdfSignatureFieldResult& out, std::string* error = nullptr);

// The first of "S1", "S2", ... that no existing full field name contains
// anywhere (so a field S12 also takes S1).
std::string ChooseSignatureFieldName(const std::vector<std::string>& fieldNames);

// The appearance's rotation: (seal rotation + the page's Rotate, taken
// + 360 when negative) modulo 360, non-negative.
int SignatureAppearanceRotation(int sealRotation, int pageRotate);

// The appearance stream's Matrix for a widget of w x h at rotation r.
struct PdfMatrix6 {
    float a, b, c, d, e, f;
};
PdfMatrix6 SignatureAppearanceMatrix(int rotation, float w, float h);

}  // namespace XK
