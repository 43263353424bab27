// The PDF page view beyond IQD_PageView: the page of the MuPDF wrapper, its
// annotations (the list below), its text and the find over it.
// CQD_PDF_PageView implements it. GUI thread only.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "docview/IQD_PageView.h"
#include "docview/RenderTypes.h"
#include "ofd/pdfext/PdfDocument.h"

class CQD_PDF_TextFind;

namespace XK {
class PdfPage;
class PdfTextPage;
}  // namespace XK

// The annotations of a page as its dictionary lists them.
class CQD_PDF_AnnotList {
public:
    explicit CQD_PDF_AnnotList(std::vector<XK::PdfAnnotInfo> annots) : m_annots(std::move(annots)) {}
    const std::vector<XK::PdfAnnotInfo>& GetAnnots() const { return m_annots; }

private:
    std::vector<XK::PdfAnnotInfo> m_annots;
};

class IQD_PDF_PageView : public IQD_PageView {
public:
    // The page: loaded on the first request, recorded into its display
    // lists on the next; null when it cannot be loaded.
    virtual XK::PdfPage* GetPdfPage() = 0;
    // The page's annotations, read on first request.
    virtual CQD_PDF_AnnotList* GetAnnotList() = 0;
    // Drops the list, the page and what was made over it, then loads the
    // page and reads the list again.
    virtual CQD_PDF_AnnotList* ReloadAnnotList() = 0;
    // 0 without a text page.
    virtual int GetCharCount() = 0;
    // The find over the page's text, made on first request.
    virtual CQD_PDF_TextFind* GetTextPageFind() = 0;
    // The characters from start on: count + 70 % for counts above 5, else
    // twice count, up to the page's last character.
    virtual QString GetText(int start, int count) = 0;
    // Drops the find and the text page.
    virtual void ReleaseTextPage() = 0;
    // Raised whenever the view drops its text page and the find over it
    // (ReleaseTextPage, a reload, the page let go), so that a caller that
    // keeps a position in the find knows it is gone.
    virtual unsigned GetTextPageGeneration() = 0;
    virtual const XK::PdfTextPage* GetTextPage() = 0;
    virtual void GoToDest(const PdfDest& dest) = 0;
};
