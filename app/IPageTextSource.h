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
};
