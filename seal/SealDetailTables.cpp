/*
 * Fills the two three-column tables that describe a signature and its seal, and finds the page a
 * signature belongs to. InitSealDetailTables has to run before FillSealDetailTables, because it
 * creates the rows and columns that the values go into. Labels and values are tied together only
 * by row number, so the label arrays, the value arrays and the certificate row constants have to
 * change together. The two page searches are independent of the tables and return a page index or
 * -1.
 */
#include "seal/SealDetailTables.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "seal/CSeal_Verify.h"

const char kSealTabStyleSheet[] =
    "QTabWidget::pane { /* The tab widget frame */  \n\tborder: 1px solid #9B9B9B;   \n}  \n\nQTabBar::tab {  \n\t"
    "border: 1px solid #C4C4C3;\n\tborder-bottom:0px;\n\tborder-top-left-radius: 4px;  \n\t"
    "border-top-right-radius: 4px;  \n\tpadding: 2px;\n\tmin-width:80px;\n} \n\nQTabBar::tab:selected {  \n\t"
    "border-color: #9B9B9B;\n\tborder-top: 2px solid rgb(0, 85, 0);\n\tborder-left: 2px solid rgb(0, 85, 0);\n\t"
    "border-right: 2px solid rgb(0, 85, 0);\n}  ";
// Paths that start with ":/" are looked up in Qt's resources, so they have to match the resource
// names letter by letter.
const char kSealVerifySuccessIcon[] = ":/res/protect/SealVerify_Success.png";
const char kSealVerifyFailedIcon[] = ":/res/protect/SealVerify_Faild.png";
const char kSealVerifyWarningIcon[] = ":/res/protect/SealVerify_Warning.png";

namespace {

// Looks the text up in the QObject translation context; without a translation the source text
// comes back unchanged.
QString Tr(const char* text) { return QObject::tr(text); }

// Both row counts are one more than the labels need: the signature labels use rows 0 to 7 and the
// seal labels rows 0 to 10.
constexpr int kSignRows = 9;
constexpr int kSealRows = 12;

// One labelled row. A null category means that the row belongs to the category named above it, and
// its column 0 gets no item.
struct Label {
    int row;
    const char* category;
    const char* field;
};

// Rows 0 to 6 follow the order of signValues in FillSealDetailTables; row 7 is
// kSignCertificateRow, which gets no value there.
const Label kSignLabels[] = {
    {0, "厂商信息", "公司"}, {1, nullptr, "名称"},     {2, nullptr, "版本"},     {3, "签章概要", "印章名称"},
    {4, nullptr, "摘要算法"}, {5, nullptr, "签名算法"}, {6, nullptr, "签名时间"}, {7, nullptr, "签章证书详情"},
};
// Rows 0 to 9 follow the order of sealValues in FillSealDetailTables; row 10 is
// kSealCertificateRow, which gets no value there.
const Label kSealLabels[] = {
    {0, "印章头信息", "数据标识"}, {1, nullptr, "版本号"},       {2, nullptr, "厂商ID"},
    {3, "印章信息", "印章标识"},   {4, nullptr, "印章名称"},     {5, nullptr, "印章类型"},
    {6, nullptr, "印章制作日期"},  {7, nullptr, "有效起始日期"}, {8, nullptr, "有效终止日期"},
    {9, "印章签名信息", "制章签名算法"}, {10, nullptr, "印章证书详情"},
};

void SetUpTable(QTableWidget* table, int rows) {
    table->setColumnCount(3);
    table->setRowCount(rows);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    // The value column is the last one, so it takes whatever width the two label columns leave.
    table->horizontalHeader()->setStretchLastSection(true);
}

void PutLabels(QTableWidget* table, const Label* labels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (labels[i].category) table->setItem(labels[i].row, 0, new QTableWidgetItem(Tr(labels[i].category)));
        table->setItem(labels[i].row, 1, new QTableWidgetItem(Tr(labels[i].field)));
    }
}

// The table owns the item and deletes the one it replaces, so the tables can be filled again for
// another record. A cell outside the table's rows and columns would not take the item.
void PutValue(QTableWidget* table, int row, const QString& value) { table->setItem(row, 2, new QTableWidgetItem(value)); }

// An unknown code is shown as it is, so "3" appears as "3" rather than as an empty cell.
QString SealTypeText(const QString& code) {
    if (code == QLatin1String("1")) return Tr("单位印章");
    if (code == QLatin1String("2")) return Tr("个人印章");
    return code;
}

}  // namespace

void InitSealDetailTables(QTableWidget* sign, QTableWidget* seal) {
    SetUpTable(sign, kSignRows);
    sign->horizontalHeader()->setMinimumSectionSize(29);
    sign->verticalHeader()->setMinimumSectionSize(29);
    PutLabels(sign, kSignLabels, std::size(kSignLabels));
    SetUpTable(seal, kSealRows);
    seal->setSelectionBehavior(QAbstractItemView::SelectRows);
    seal->horizontalHeader()->setDefaultSectionSize(125);
    PutLabels(seal, kSealLabels, std::size(kSealLabels));
}

void FillSealDetailTables(QTableWidget* sign, QTableWidget* seal, const SealVerifyInfo& record) {
    // The place in the array is the table row: version, at index 2, lands in row 2. Inserting a
    // value shifts all those after it away from their labels.
    const QString signValues[] = {record.company,      record.providerName,    record.version,
                                  record.sealName,     record.checkMethod,     record.signatureMethod,
                                  record.signatureDateTime};
    for (int row = 0; row < static_cast<int>(std::size(signValues)); ++row) PutValue(sign, row, signValues[row]);
    const QString sealValues[] = {record.headerId,   record.sealVersion, record.sealVendor, record.sealId,
                                  record.sealName,   SealTypeText(record.sealType), record.signDate,
                                  record.validStart, record.validEnd,   record.sealSignMethod};
    for (int row = 0; row < static_cast<int>(std::size(sealValues)); ++row) PutValue(seal, row, sealValues[row]);
}

// dest is filled as soon as a stamp is found, before the page is looked up. A return of -1 can
// therefore leave dest changed, and callers have to go by the result. Without a stamp dest stays
// untouched.
int FindSignaturePage(XK::CDocument* document, XK::CSign* sign, XK::CDest* dest) {
    XK::CStamp* stamp = sign && sign->GetStampAnnotCount() > 0 ? sign->GetStampAnnot(0) : nullptr;
    if (!stamp) return -1;
    const XK::OfdBox& box = stamp->GetBoundary();
    if (dest) {
        // Zoom 0 keeps the view's zoom.
        dest->Set(XK::kDestXYZ, {box.x, box.y, 0.0f, 0.0f});
        dest->SetPageID(stamp->GetPageRef());
    }
    if (!document) return -1;
    for (int i = 0; i < document->GetPageCount(); ++i) {
        const XK::CPage* page = document->GetPage(i);
        // The stamp names its page by ID, not by index: a page reference of 12 gives 2 when the
        // third page has the ID 12. Pages that cannot be had are skipped.
        if (page && page->GetID() == stamp->GetPageRef()) return i;
    }
    return -1;
}

int FindSignatureInFilePage(XK::CDocument* document) {
    XK::CAnnotations* annotations = document ? document->GetAnnotations() : nullptr;
    if (!annotations) return -1;
    for (int i = 0; i < document->GetPageCount(); ++i) {
        XK::CAnnots* list = annotations->GetPageAnnots(i);
        // A page without an annotation list is passed over, since the loop condition tests list
        // before using it.
        for (int j = 0; list && j < list->GetAnnotCount(); ++j) {
            const XK::CAnnot* annot = list->GetAnnot(j);
            // Both the type and the subtype must match, so other stamp annotations do not end the
            // search.
            if (annot && annot->GetType() == XK::kAnnotStamp && annot->GetSubtype() == L"SignatureInFile") return i;
        }
    }
    return -1;
}
