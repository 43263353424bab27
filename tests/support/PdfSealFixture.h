// PDF files with GM seal fields, written by tests and benchmarks as a
// signer writes them: each field's value dictionary has a ByteRange that
// frames the file around its Contents string, and Contents holds a seal
// signature (SES_Signature, SealFixtureBuilder.h) over the SM3 digest of
// the two ranges, as upper-case hexadecimal padded with zeros.
//
//     test::PdfSealSpec spec;               // one page, one field
//     std::string pdf = test::BuildSealedPdf(spec, maker, signer);
//
// The PDF text is written here (not by MuPDF), so that every offset is
// known. Several fields are signed in order; the ranges of each frame the
// whole file, so a later field's value changes what an earlier one signed:
// only the last one verifies.
// Header-only.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/SealFixtureBuilder.h"

namespace XK::test {

struct PdfSealField {
    int page = 0;
    // Bytes of value the Contents string has room for.
    size_t room = 8192;
    SealSpec seal;
    // Changes the ByteRange after it is computed (before it is written and
    // signed over).
    std::function<void(int64_t range[4])> editRange;
};

struct PdfSealSpec {
    int pages = 1;
    // Bytes of a page content stream of comment lines on page 0, to make
    // the file as large as wanted.
    size_t filler = 0;
    std::vector<PdfSealField> fields = {PdfSealField{}};
};

inline Bytes Sm3OfRanges(const std::string& file, const int64_t range[4]) {
    Bytes digest(32);
    unsigned int size = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sm3(), nullptr);
    for (int i = 0; i < 4; i += 2) {
        if (range[i] >= 0 && range[i + 1] >= 0 && range[i] <= static_cast<int64_t>(file.size()) &&
            range[i + 1] <= static_cast<int64_t>(file.size()) - range[i])
            EVP_DigestUpdate(context, file.data() + range[i], static_cast<size_t>(range[i + 1]));
    }
    EVP_DigestFinal_ex(context, digest.data(), &size);
    EVP_MD_CTX_free(context);
    return digest;
}

// The PDF with its fields; field i's widget is object 3 + pages + 2i and
// its value dictionary the object after it.
inline std::string BuildSealedPdf(const PdfSealSpec& spec, const SealKey& maker, const SealKey& signer) {
    const int pages = spec.pages;
    const int firstField = 3 + pages;
    const int fieldCount = static_cast<int>(spec.fields.size());
    const int filler = firstField + 2 * fieldCount;
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm << /SigFlags 3 /Fields [" + [&] {
        std::string refs;
        for (int i = 0; i < fieldCount; ++i) refs += std::to_string(firstField + 2 * i) + " 0 R ";
        return refs;
    }() + "] >> >>");
    std::string kids;
    for (int p = 0; p < pages; ++p) kids += std::to_string(3 + p) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int p = 0; p < pages; ++p) {
        std::string annots;
        for (int i = 0; i < fieldCount; ++i)
            if (spec.fields[static_cast<size_t>(i)].page == p) annots += std::to_string(firstField + 2 * i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842]" +
                          (p == 0 && spec.filler ? " /Contents " + std::to_string(filler) + " 0 R" : std::string()) +
                          " /Annots [" + annots + "] >>");
    }
    // ByteRange numbers are written in fields of 20 characters, so that the
    // text keeps its length when the numbers are put in.
    const std::string blankRange = "[" + std::string(4 * 21 - 1, ' ') + "]";
    for (int i = 0; i < fieldCount; ++i) {
        const PdfSealField& field = spec.fields[static_cast<size_t>(i)];
        objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Seal" + std::to_string(i) +
                          ") /Rect [100 100 200 200] /F 4 /P " + std::to_string(3 + field.page) + " 0 R /V " +
                          std::to_string(firstField + 2 * i + 1) + " 0 R >>");
        objects.push_back("<< /Type /Sig /Filter /GM.PKILite /SubFilter /GM.eSeal /ByteRange " + blankRange +
                          " /Contents <" + std::string(2 * field.room, '0') + "> >>");
    }
    if (spec.filler) {
        std::string data;
        data.reserve(spec.filler + 64);
        const std::string line = "% filler filler filler filler filler filler filler filler filler filler\n";
        while (data.size() < spec.filler) data += line;
        objects.push_back("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "endstream");
    }

    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";

    // Sign the fields in order.
    for (int i = 0; i < fieldCount; ++i) {
        const PdfSealField& field = spec.fields[static_cast<size_t>(i)];
        const size_t object = offsets[static_cast<size_t>(firstField + 2 * i)];
        const size_t rangeAt = out.find("/ByteRange [", object) + 11;
        const size_t open = out.find("/Contents <", object) + 10;
        const size_t close = open + 2 * field.room + 1;
        int64_t range[4] = {0, static_cast<int64_t>(open), static_cast<int64_t>(close + 1),
                            static_cast<int64_t>(out.size() - close - 1)};
        if (field.editRange) field.editRange(range);
        std::string text = "[";
        for (int k = 0; k < 4; ++k) {
            char number[24];
            std::snprintf(number, sizeof number, "%20lld", static_cast<long long>(range[k]));
            text += number;
            text += k < 3 ? " " : "]";
        }
        out.replace(rangeAt, text.size(), text);
        const Bytes value = BuildSignedValue(field.seal, maker, signer, Sm3OfRanges(out, range));
        static const char kHex[] = "0123456789ABCDEF";
        for (size_t k = 0; k < value.size() && k < field.room; ++k) {
            out[open + 1 + 2 * k] = kHex[value[k] >> 4];
            out[open + 2 + 2 * k] = kHex[value[k] & 15];
        }
    }
    return out;
}

}  // namespace XK::test
