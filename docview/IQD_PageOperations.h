// The page operations of OFD documents that the thumbnail panel's page menu
// runs: copy, delete, insert a blank page, insert pages from a file. A
// module installs one in the OFD provider (SetPageOperations); without one
// the menu's operations cannot run. Page indexes are 0-based. GUI thread
// only.
#pragma once

#include <vector>

class IQD_Base_Document;

class IQD_PageOperations {
public:
    virtual ~IQD_PageOperations() = default;
    virtual void CopyPages(IQD_Base_Document* document, const std::vector<int>& pages) = 0;
    virtual void DeletePages(IQD_Base_Document* document, const std::vector<int>& pages) = 0;
    // At index: the new page takes that index.
    virtual void InsertBlankPage(IQD_Base_Document* document, int index) = 0;
    virtual void InsertPagesFromFile(IQD_Base_Document* document, int index) = 0;
};
