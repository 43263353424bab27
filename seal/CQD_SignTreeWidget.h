// The tree of the signature panel: one top-level item per signature of the
// active document (OFD signatures and seals, PDF signature widgets, the
// package signatures of an OPG file and the signatures of its member
// documents), each with one status line under it that a verification
// result rewrites; activating an item shows its signature in the document
// view.
//
// Items keep their signature under Qt::UserRole (an XK::CSign, a PDF
// signature widget record of the tree, or an XK::OpgSignature of the OPG
// document) and its kind under Qt::UserRole + 1; the tree is rebuilt from
// the document on every fill, and pointers live only until then. GUI
// thread only.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "ofd/document/CDest.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "panels/CQD_TreeWidget.h"

class CQD_SignPanelWidget;
class IQD_App;

namespace XK {
class CDocument;
class CSign;
class PdfDocument;
struct OpgSignature;
}  // namespace XK

// The kinds of the items.
enum SignItemKind {
    kSignItemOfd = 0,
    kSignItemPdf = 1,
    kSignItemOpgOfd = 2,
    kSignItemOpgPdf = 3,
    kSignItemOpgPackage = 4,
};
inline constexpr int kSignItemKindRole = Qt::UserRole + 1;

class CQD_SignTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    CQD_SignTreeWidget(IQD_App* app, CQD_SignPanelWidget* panel, QWidget* parent);
    ~CQD_SignTreeWidget() override;

    // The items of the active document; false without one.
    bool FillSignatureTree();
    // Empties the tree and what it recorded about the last document.
    void ClearTree();

    // Rewrites the status line of a top-level item: the result by valid
    // and status (0 valid, 4 valid with the signer not established, 2 or 3
    // abnormal data, else changed) and the time of now; a PDF line keeps
    // its first line unless a signer name comes. The line is a new item.
    void SetItemStatus(QStandardItem* item, bool valid, int status, const QString& signer);

    // The first top-level item of the kinds that keeps the object; null.
    QStandardItem* FindItem(const void* object, std::initializer_list<int> kinds) const;
    // The widget record of a PDF item; null for other items.
    const XK::PdfSignatureWidget* PdfWidgetOf(QStandardItem* item) const;
    // The member document (XK::CDocument or XK::PdfDocument) of a listed
    // signature or widget; null.
    const void* DocumentOf(const void* object) const;

    static void* ObjectOf(const QStandardItem* item);
    static int KindOf(const QStandardItem* item);

    // The time the status lines show; now unless a test sets it.
    static QString NowText();

    // Shows the item's signature in the document view.
    void OnItemClicked(QStandardItem* item) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FillOFDSignatures(XK::CDocument* document, int pageOffset);
    void FillPDFSignatures(const XK::PdfDocument* document, int pageOffset);
    void FillOPGPackageSignatures();
    QStandardItem* AddSignatureItem(const QString& text, void* object, int kind);
    void AddStatusItem(QStandardItem* item, const QString& text, int kind);

    IQD_App* m_app;
    CQD_SignPanelWidget* m_panel;
    // Page index (OPG offset included) of a seal or PDF widget item.
    std::map<const void*, int> m_pageIndexes;
    std::map<const void*, const void*> m_documents;
    std::map<const XK::CSign*, XK::CDest> m_destinations;
    // The PDF widgets listed, in one block per fill (items point into it).
    std::vector<std::vector<XK::PdfSignatureWidget>> m_pdfWidgets;
};
