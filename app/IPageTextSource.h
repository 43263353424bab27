// Where the text exports get a page's text: the page text extraction of the
// OFD library plugs in here; tests pass their own.
//
// Called on the thread that uses the document.
#pragma once

#include <string>

namespace XK {
class CDocument;
}

class IPageTextSource {
public:
    virtual ~IPageTextSource() = default;

    // The text of page pageIndex (0-based) as the text extractor gives it,
    // lines separated as it separates them; empty for a page without text.
    // False when the text cannot be extracted.
    virtual bool GetPageText(XK::CDocument* document, int pageIndex, std::wstring& text) = 0;
    // Why the text the last GetPageText gave is not the page's whole text
    // (its content could not be read, the extraction's work budget ran
    // out); empty when it is whole.
    virtual std::string LastPageProblem() const { return {}; }
};
