// PDF fixtures of the tests: objects written as PDF text, then parsed and
// written again by MuPDF (optionally encrypted), so that every fixture is
// a file MuPDF itself produced. Shows no MuPDF type; tests outside
// tests/ofd/pdfext/ use it too.
#pragma once

#include <string>
#include <vector>

namespace XK::test {

enum class PdfCipher { kNone, kRc4, kAes128, kAes256 };

// "<< dictionary /Length n >> stream ... endstream".
std::string PdfStreamObject(const std::string& dictionary, const std::string& data);

// A PDF of the objects, numbered from 1 (1 must be the catalog), with a
// correct cross-reference table.
std::string BuildPdfText(const std::vector<std::string>& objects);

// The PDF parsed and written again by MuPDF, encrypted with cipher under
// the user password's bytes as given (UTF-8 text for AES-256, whose
// revision takes text) with owner password "owner" and the permission
// word; empty when MuPDF fails.
std::string RewritePdf(const std::string& pdf, PdfCipher cipher = PdfCipher::kNone,
                       const std::string& userPasswordBytes = {}, int permissions = -1);

// A PDF of pages of the given sizes in points, each showing its number as
// text in Helvetica and the text lines given (one line each, from the top),
// written by MuPDF.
std::string SimplePdf(const std::vector<std::pair<float, float>>& pageSizes,
                      const std::vector<std::string>& lines = {});

// One 300 x 400 pt page with two signature fields: a signed one at
// (20, 20)-(120, 70), and one without a value at (150, 20)-(250, 70) whose
// field type it inherits from its parent field; written by MuPDF.
std::string SignatureFieldsPdf();

}  // namespace XK::test
