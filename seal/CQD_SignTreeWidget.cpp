/*
 * Shows each listed signature as a top-level row with one status line below it. Both rows carry
 * the same untyped object pointer and a kind that tells its type; side maps keyed by that pointer
 * hold the page, the destination and the owning document. The PDF widgets pointed to live in
 * m_pdfWidgets, so they last until ClearTree, while OFD and OPG signatures belong to the open
 * document. Filling reapplies results the verifier already has for OFD and PDF signatures,
 * SetItemStatus swaps in a new status line, and a click scrolls the view to the signature.
 */
#include "seal/CQD_SignTreeWidget.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>

#include "app/IQD_App.h"
#include "app/helpers/DateTimeText.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "docview/opg/IQD_OPG_Document.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/OpgPackage.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CSeal_Verify.h"
#include "seal/SealDetailTables.h"

namespace {

QString Tr(const char* text) { return CQD_SignTreeWidget::tr(text); }

CSeal_Verify* VerifierOf(IQD_App* app) {
    CQD_Seal_Instance* module = CQD_Seal_Instance::From(app);
    return module ? module->GetSealVerify() : nullptr;
}

QString UnverifiedTime() { return Tr("验证时间：未知"); }

bool IsPdfKind(int kind) { return kind == kSignItemPdf || kind == kSignItemOpgPdf; }

// The valid flag decides first and the status only refines the text. A status of
// kSealChangedAfterSigning with valid false therefore reads as a failed check with a changed
// document, not as a success with later changes.
QString ResultText(bool valid, int status) {
    // Bytes added after a signature: what it signs is intact, the file is
    // not what was signed.
    if (valid && status == kSealChangedAfterSigning) return Tr("验证成功，签名应用后文档被修改");
    if (valid) return status == kSealSignerUnknown ? SignerUnknownText() : Tr("验证成功，文档未修改");
    if (status == kSealUnsigned || status == kSealNoValue) return Tr("验证失败，签名数据存在异常，文档状态未知");
    return Tr("验证失败，文档有修改");
}

// Rebuilds the valid flag from a recorded status when the tree is filled again, since the
// verifier's status getters return only the status. It must agree with the states ResultText
// treats as successes.
bool IsValidStatus(int status) {
    return status == kSealVerified || status == kSealSignerUnknown || status == kSealChangedAfterSigning;
}

// The page and destination of a "SignatureInFile" stamp annotation: the
// first such annotation of the document; -1 when there is none.
int SignatureInFilePage(XK::CDocument* document, XK::CDest& dest) {
    const int page = FindSignatureInFilePage(document);
    if (page < 0) return -1;
    // The finder gives only the page, so its annotations are walked again for the position. If no
    // match turns up there, the page is still returned and dest stays as it was.
    XK::CAnnots* list = document->GetAnnotations()->GetPageAnnots(page);
    for (int i = 0; list && i < list->GetAnnotCount(); ++i) {
        XK::CAnnot* annot = list->GetAnnot(i);
        if (!annot || annot->GetType() != XK::kAnnotStamp || annot->GetSubtype() != L"SignatureInFile") continue;
        float x = 0, y = 0, width = 0, height = 0;
        annot->GetBoundary(x, y, width, height);
        dest.Set(XK::kDestXYZ, {x, y, 0.0f, 0.0f});
        if (const XK::CPage* model = document->GetPage(page)) dest.SetPageID(model->GetID());
        break;
    }
    return page;
}

}  // namespace

CQD_SignTreeWidget::CQD_SignTreeWidget(IQD_App* app, CQD_SignPanelWidget* panel, QWidget* parent)
    : CQD_TreeWidget(parent), m_app(app), m_panel(panel) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
}

CQD_SignTreeWidget::~CQD_SignTreeWidget() = default;

// The leading :: is needed: inside the class the plain name means this method, which would then
// call itself without end.
QString CQD_SignTreeWidget::NowText() { return ::NowText(); }

// AddSignatureItem stores the pointer as void*, the same type that is read back here. A null item
// gives null.
void* CQD_SignTreeWidget::ObjectOf(const QStandardItem* item) {
    return item ? item->data(Qt::UserRole).value<void*>() : nullptr;
}

// Answers -1 for a null item or a row without a kind, which matches none of the kinds the callers
// test for.
int CQD_SignTreeWidget::KindOf(const QStandardItem* item) {
    const QVariant kind = item ? item->data(kSignItemKindRole) : QVariant();
    return kind.isValid() ? kind.toInt() : -1;
}

void CQD_SignTreeWidget::ClearTree() {
    // The rows go before the containers below, because PDF rows point into m_pdfWidgets.
    RemoveItem(nullptr);
    m_pageIndexes.clear();
    m_documents.clear();
    m_destinations.clear();
    m_pdfWidgets.clear();
}

QStandardItem* CQD_SignTreeWidget::AddSignatureItem(const QString& text, void* object, int kind) {
    QStandardItem* item = AddItem(nullptr, text, QVariant::fromValue(object));
    item->setData(kind, kSignItemKindRole);
    return item;
}

// Repeats the object of the row above, so that choosing the status line leads to the same
// signature.
void CQD_SignTreeWidget::AddStatusItem(QStandardItem* item, const QString& text, int kind) {
    QStandardItem* line = AddItem(item, text, item->data(Qt::UserRole));
    line->setData(kind, kSignItemKindRole);
}

// True means that a document is active, not that it has signatures; a document type without a
// branch here also gives true and an empty tree.
bool CQD_SignTreeWidget::FillSignatureTree() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return false;
    switch (document->GetDocType()) {
    // An offset of -1 marks a document of its own; 0 or more marks a member of an OPG package and
    // gives the number of pages before it.
    case 2:
        if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) FillOFDSignatures(ofd->GetSdkDocument(), -1);
        break;
    case 3:
        if (auto* pdf = dynamic_cast<IQD_PDF_Document*>(document)) FillPDFSignatures(pdf->GetPdfDocument(), -1);
        break;
    case 4:
        if (auto* opg = dynamic_cast<IQD_OPG_Document*>(document)) {
            FillOPGPackageSignatures();
            // Pages count through the whole package: with members of 3 and 5 pages the second
            // starts at offset 3, so its page index 1 is stored as 4 and shown as page 5. A member
            // that is null adds no pages.
            int offset = 0;
            for (int i = 0; i < opg->GetDocumentCount(); ++i) {
                void* member = opg->GetDocument(i);
                if (!member) continue;
                if (opg->IsOfdDocument(i)) {
                    auto* model = static_cast<XK::CDocument*>(member);
                    FillOFDSignatures(model, offset);
                    offset += model->GetPageCount();
                } else {
                    auto* model = static_cast<XK::PdfDocument*>(member);
                    FillPDFSignatures(model, offset);
                    offset += model->GetPageCount();
                }
            }
        }
        break;
    default: break;
    }
    return true;
}

void CQD_SignTreeWidget::FillOFDSignatures(XK::CDocument* document, int pageOffset) {
    CSeal_Verify* verifier = VerifierOf(m_app);
    XK::CSigns* signs = document ? document->GetSignatures() : nullptr;
    const int kind = pageOffset < 0 ? kSignItemOfd : kSignItemOpgOfd;
    for (int i = 0; signs && i < signs->GetSignCount(); ++i) {
        XK::CSign* sign = signs->GetSign(i);
        if (!sign) continue;
        XK::CDest dest;
        int page = FindSignaturePage(document, sign, &dest);
        // Only the first signature may be placed by a "SignatureInFile"
        // stamp annotation.
        if (page < 0 && i == 0) page = SignatureInFilePage(document, dest);
        // Added only after both searches, which work with page indexes of this document alone. A
        // missing page stays negative.
        if (page >= 0 && pageOffset >= 0) page += pageOffset;
        m_documents[sign] = document;
        const std::wstring& type = sign->GetType();
        QString text;
        if (type == L"Sign" || type == L"Cert") {
            text = Tr("数字签名");
            if (page >= 0) text += Tr("在第%1页上").arg(page + 1);
        } else {
            // A seal without a page gets no row. The digital signatures above do get one, but no
            // page or destination is stored for them, so a click on them does not scroll.
            if (page < 0) continue;
            m_pageIndexes[sign] = page;
            m_destinations[sign] = dest;
            text = Tr("电子签章") + Tr("在第%1页上").arg(page + 1);
        }
        QStandardItem* item = AddSignatureItem(text, sign, kind);
        AddStatusItem(item,
                      (type == L"Sign" ? Tr("签名未验证") : Tr("签章未验证")) + QStringLiteral("\n") + UnverifiedTime(),
                      kind);
        // A result from an earlier check is shown again after a refill; without one the row keeps
        // its unverified text.
        bool found = false;
        const int status = verifier ? verifier->GetStatus(static_cast<const void*>(sign), &found) : -1;
        if (found) SetItemStatus(item, IsValidStatus(status), status, QString());
    }
}

void CQD_SignTreeWidget::FillPDFSignatures(const XK::PdfDocument* document, int pageOffset) {
    if (!document) return;
    CSeal_Verify* verifier = VerifierOf(m_app);
    // The rows and maps take addresses of this block's elements, so a block must not grow, shrink
    // or be copied over while they exist. Each member of a package adds a block of its own.
    m_pdfWidgets.push_back(XK::ListPdfSignatureWidgets(*document));
    const int kind = pageOffset < 0 ? kSignItemPdf : kSignItemOpgPdf;
    for (XK::PdfSignatureWidget& widget : m_pdfWidgets.back()) {
        // A field that is on no page has nowhere to scroll to and gets no row, though it stays in
        // the block.
        if (widget.pageIndex < 0) continue;
        m_documents[&widget] = document;
        const int page = widget.pageIndex + (pageOffset >= 0 ? pageOffset : 0);
        m_pageIndexes[&widget] = page;
        QStandardItem* item = AddSignatureItem(Tr("数字签名在第%1页上").arg(page + 1), &widget, kind);
        const QString name = widget.name.empty() ? Tr("未知") : QString::fromStdString(widget.name);
        AddStatusItem(item,
                      Tr("由%1签名").arg(name) + QStringLiteral("\n") + Tr("签名未验证") + QStringLiteral("\n") +
                          UnverifiedTime(),
                      kind);
        const XK::PdfObjectId key = CSeal_Verify::PdfSignatureKey(widget);
        bool found = false;
        const int status = verifier ? verifier->GetShownStatus(key, &found) : -1;
        // found can become true only through the verifier, so the pointer is not null here.
        if (found) SetItemStatus(item, IsValidStatus(status), status, verifier->GetSignerName(key));
    }
}

void CQD_SignTreeWidget::FillOPGPackageSignatures() {
    auto* opg = dynamic_cast<IQD_OPG_Document*>(m_app ? m_app->GetActiveDocument() : nullptr);
    if (!opg) return;
    for (int i = 0; i < opg->GetSignatureCount(); ++i) {
        XK::OpgSignature* signature = opg->LoadSignature(i);
        // A signature that fails to load leaves a gap in the numbering: if the second of three
        // fails, the rows are numbered 1 and 3.
        if (!signature) continue;
        QStandardItem* item = AddSignatureItem(Tr("OPG文档中的数字签名%1").arg(i + 1), signature, kSignItemOpgPackage);
        AddStatusItem(item, Tr("签名未验证") + QStringLiteral("\n") + UnverifiedTime(), kSignItemOpgPackage);
    }
}

// Replaces the status line instead of changing its text. An item without children is itself
// removed and made anew, so a caller must not use its pointer afterwards; a signature row with a
// status line survives.
void CQD_SignTreeWidget::SetItemStatus(QStandardItem* item, bool valid, int status, const QString& signer) {
    if (!item) return;
    QStandardItem* line = item->hasChildren() ? item->child(0) : item;
    QStandardItem* parent = line->parent() ? line->parent() : m_model->invisibleRootItem();
    const int kind = KindOf(line);
    const QString result = ResultText(valid, status);
    const QString time = Tr("验证时间：%1").arg(NowText());
    QString text;
    int newKind = kind;
    if (IsPdfKind(kind)) {
        // The signer's name is the first of three lines. Without a new name that line is kept from
        // the old text, so an empty signer does not wipe a name already shown.
        const QString first = signer.isEmpty() ? line->text().section(QLatin1Char('\n'), 0, 0) : Tr("由%1签名").arg(signer);
        text = first + QStringLiteral("\n") + result + QStringLiteral("\n") + time;
        // The new line gets the plain kind even inside an OPG package, while the row above keeps
        // its own. Code that needs the package kind must ask the parent row.
        newKind = kSignItemPdf;
    } else if (kind == kSignItemOfd || kind == kSignItemOpgOfd || kind == kSignItemOpgPackage) {
        text = result + QStringLiteral("\n") + time;
        newKind = kind == kSignItemOpgPackage ? kSignItemOpgPackage : kSignItemOfd;
    } else {
        return;
    }
    // Read before the removal, because removeRow deletes the line and everything stored in it.
    const QVariant object = line->data(Qt::UserRole);
    parent->removeRow(line->row());
    QStandardItem* fresh = AddItem(parent == m_model->invisibleRootItem() ? nullptr : parent, text, object);
    fresh->setData(newKind, kSignItemKindRole);
}

// Searches the signature rows only, not their status lines. Object and kind must both match, and a
// null object finds nothing.
QStandardItem* CQD_SignTreeWidget::FindItem(const void* object, std::initializer_list<int> kinds) const {
    for (int i = 0; object && i < GetTopLevelCount(); ++i) {
        QStandardItem* item = GetTopLevelItem(i);
        if (ObjectOf(item) != object) continue;
        for (const int kind : kinds)
            if (KindOf(item) == kind) return item;
    }
    return nullptr;
}

// The pointer is compared with the widgets held, never followed, so one that is no longer in a
// block gives null instead of a read of freed memory.
const XK::PdfSignatureWidget* CQD_SignTreeWidget::PdfWidgetOf(QStandardItem* item) const {
    if (!IsPdfKind(KindOf(item))) return nullptr;
    const void* object = ObjectOf(item);
    for (const auto& block : m_pdfWidgets)
        for (const XK::PdfSignatureWidget& widget : block)
            if (&widget == object) return &widget;
    return nullptr;
}

const void* CQD_SignTreeWidget::DocumentOf(const void* object) const {
    const auto it = m_documents.find(object);
    return it == m_documents.end() ? nullptr : it->second;
}

// Takes a signature row or its status line, as both carry the object the maps are keyed by.
void CQD_SignTreeWidget::OnItemClicked(QStandardItem* item) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    void* object = ObjectOf(item);
    if (!document || !object) return;
    const auto page = m_pageIndexes.find(object);
    switch (document->GetDocType()) {
    case 2: {
        const auto dest = m_destinations.find(static_cast<const XK::CSign*>(object));
        // Only seals have these entries, so a click on a digital signature ends here.
        if (dest == m_destinations.end() || page == m_pageIndexes.end()) return;
        if (auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(page->second)))
            view->GoToOfdDest(dest->second);
        return;
    }
    case 3: {
        const XK::PdfSignatureWidget* widget = PdfWidgetOf(item);
        auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
        if (!widget || !pdf || page == m_pageIndexes.end()) return;
        if (IQD_PageView* view = pdf->GetPageViewAt(page->second))
            view->ScrollToPoint(widget->rect.left, widget->rect.top + widget->rect.height);
        return;
    }
    case 4: {
        auto* opg = dynamic_cast<IQD_OPG_Document*>(document);
        // The stored page already includes the member's offset, so it can be passed to the
        // package's own GetPageView.
        if (!opg || opg->IsListMode() || page == m_pageIndexes.end()) return;
        float x = 0, y = 0;
        if (KindOf(item) == kSignItemOpgOfd) {
            const auto dest = m_destinations.find(static_cast<const XK::CSign*>(object));
            if (dest == m_destinations.end()) return;
            x = dest->second.GetLeft();
            y = dest->second.GetTop();
        } else if (const XK::PdfSignatureWidget* widget = PdfWidgetOf(item)) {
            x = widget->rect.left;
            y = widget->rect.top + widget->rect.height;
        } else {
            return;
        }
        if (IQD_PageView* view = opg->GetPageView(page->second)) view->ScrollToPoint(x, y);
        return;
    }
    default: return;
    }
}

void CQD_SignTreeWidget::keyPressEvent(QKeyEvent* event) {
    // Return acts like a click, and the base class still gets the key. Without a current item
    // OnItemClicked returns at once.
    if (event->key() == Qt::Key_Return) OnItemClicked(GetCurrentItem());
    CQD_TreeWidget::keyPressEvent(event);
}

void CQD_SignTreeWidget::mousePressEvent(QMouseEvent* event) {
    activateWindow();
    // Compares all buttons held, so a right or middle press, or left together with another, takes
    // the menu path below.
    if (event->buttons() == Qt::LeftButton) {
        CQD_TreeWidget::mousePressEvent(event);
        return;
    }
    QStandardItem* item = ItemFromIndex(indexAt(event->position().toPoint()));
    if (!item) return;
    // The row must become current before the menu opens, because the menu and its actions work on
    // the current item.
    SetCurrentItem(item);
    if (m_panel) m_panel->ShowPanelActionMenu();
}
