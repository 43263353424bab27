// The page text of the reader's text export: the OFD library's page text
// extraction (ofd/render/CDataManager.h), lines separated by a line feed.
//
// Called on the thread that uses the document; keeps nothing between calls.
#pragma once

#include <string>

#include "app/IPageTextSource.h"

class OfdPageTextSource : public IPageTextSource {
public:
    // False for a null document or a page index out of range; true with an
    // empty text for a page without characters.
    bool GetPageText(XK::CDocument* document, int pageIndex, std::wstring& text) override;
    std::string LastPageProblem() const override { return m_lastProblem; }

private:
    std::string m_lastProblem;
};
