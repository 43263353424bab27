// The OPG side of an open OPG file (beside IQD_Base_Document): its loaded
// component documents one after another as one run of pages, the window's
// mode and page views, and the package's signatures for the signature
// panel and the verification dialog. GUI thread only.
#pragma once

namespace XK {
struct OpgPackage;
struct OpgSignature;
struct OpgVerifyOptions;
}  // namespace XK

class IQD_PageView;

class IQD_OPG_Document {
public:
    virtual ~IQD_OPG_Document() = default;
    // Whether entry index holds an OFD document (else a PDF document).
    virtual bool IsOfdDocument(int entryIndex) = 0;
    virtual int GetDocumentCount() = 0;
    // The entry's document: an XK::CDocument* or an XK::PdfDocument*; null
    // out of range.
    virtual void* GetDocument(int entryIndex) = 0;
    // The document whose pages hold the run index; null when none does.
    virtual void* GetDocumentForPage(int pageIndex) = 0;
    // True while the window shows the component list (and without a window).
    virtual bool IsListMode() = 0;
    // The merged view's page view of a run index; null in list mode.
    virtual IQD_PageView* GetPageView(int pageIndex) = 0;
    virtual int GetSignatureCount() = 0;
    virtual XK::OpgSignature* LoadSignature(int index) = 0;
    // 0 valid, -1 when a reference does not check, else the verifier's code.
    virtual int VerifySignature(XK::OpgSignature* record, const XK::OpgVerifyOptions* options) = 0;
    virtual XK::OpgPackage* GetPackage() = 0;
};
