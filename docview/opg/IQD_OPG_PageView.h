// A page of an OPG merged view as other modules see it (beside its
// IQD_PageView): the kind of the component that holds it, that component's
// document and the page's index inside it. GUI thread only.
#pragma once

class IQD_OPG_PageView {
public:
    virtual ~IQD_OPG_PageView() = default;
    // Whether the page belongs to an OFD component (else a PDF one).
    virtual bool IsOfdPage() const = 0;
    // The page's index inside its component; -1 beyond the last page.
    virtual int GetLocalIndex() const = 0;
    // The component's XK::CDocument or XK::PdfDocument.
    virtual void* GetSdkDocument() const = 0;
};
