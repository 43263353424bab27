// The pieces the verification result and detail dialogs share: the tab
// style sheet, the status pictures, the two signature detail tables (the
// signature table and the seal table) and the page of a signature. GUI
// thread only.
#pragma once

#include <QString>

class QTableWidget;
struct SealVerifyInfo;

namespace XK {
class CDest;
class CDocument;
class CSign;
}  // namespace XK

// The style sheet of the dialogs' tab widgets.
extern const char kSealTabStyleSheet[];
// The status pictures of a valid and of a failed verification.
extern const char kSealVerifySuccessIcon[];
extern const char kSealVerifyFailedIcon[];
// Valid, but the signer or the seal's maker is not established.
extern const char kSealVerifyWarningIcon[];

// The rows whose value opens the signer's and the seal's certificate.
constexpr int kSignCertificateRow = 7;
constexpr int kSealCertificateRow = 10;

// Sets up both tables (columns, rows, headers, no editing or selection)
// and puts the category and field labels into columns 0 and 1.
void InitSealDetailTables(QTableWidget* sign, QTableWidget* seal);
// Column 2 of both tables from the record: signature rows 0 to 6, seal rows
// 0 to 9 (seal type "1" as "单位印章", "2" as "个人印章").
void FillSealDetailTables(QTableWidget* sign, QTableWidget* seal, const SealVerifyInfo& record);

// The index of the page that the signature's first stamp names, with dest
// set to an XYZ destination at the stamp's corner on that page; -1 when
// the signature has no stamp or the page is not in the document.
int FindSignaturePage(XK::CDocument* document, XK::CSign* sign, XK::CDest* dest);
// The first page holding a "SignatureInFile" stamp annotation; -1 when none.
int FindSignatureInFilePage(XK::CDocument* document);
