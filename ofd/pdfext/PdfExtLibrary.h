// Start and stop of MuPDF for the rest of the library. This header shows no
// MuPDF type; ofd/pdfext/CFzContext.h is the door for code inside pdfext.
#pragma once

#include <string>

namespace XK::PdfExt {

// Creates the base context with locks, registers the document handlers and
// checks that the built-in CJK CMaps are present. False, with the reason in
// *error, when any step fails; nothing stays allocated then. Harmless when
// MuPDF is already started.
bool StartMuPdf(std::string* error);

// Drops the calling thread's context and the base context. Other threads must
// have stopped using MuPDF; their contexts are dropped when they end.
void StopMuPdf();

bool IsMuPdfStarted();

}  // namespace XK::PdfExt
