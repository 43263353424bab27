// The tree of the annotation list panel: the annotations of the panel's
// document in groups (by page, date, author or type), one item per
// annotation under its group. A reload gathers the page views' annotation
// lists page by page under a progress indicator and shows the first 51
// groups at once; the others follow on the GUI thread from a zero-interval
// timer, a few milliseconds of groups a slice, in group-title order,
// stopping between groups
// when the stop flag is set (a reload, the filter or the panel's end stop
// it). A search text shows the matching annotations in one group. Single
// changes reported by annotation code follow in place. A click moves the
// view to the annotation and selects it; deletion records undo items and
// keeps to the document's permissions.
//
// OFD items hold their XK::CAnnot* under Qt::UserRole and the page index
// under kAnnotPageRole (valid until the next reload); PDF items hold the
// object number of the annotation's dictionary and its page index, never a
// MuPDF pointer. Grouping other than by page, the filter, single changes
// and deletion are for OFD documents. GUI thread only.
#pragma once

#include <map>
#include <vector>

#include <QHash>
#include <QMap>
#include <QString>
#include <QTimer>

#include "panels/CQD_TreeWidget.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_AnnotsPanelWidget;
class IQD_Annot;
class IQD_App;
class IQD_Base_Document;

namespace XK {
class CAnnot;
}

// The grouping modes.
enum AnnotsGrouping { kGroupByPage = 0, kGroupByDate = 1, kGroupByAuthor = 2, kGroupByType = 3 };

// Item data beside Qt::UserRole: the page index of an annotation item.
inline constexpr int kAnnotPageRole = Qt::UserRole + 1;

// Group titles in the list's order: two page titles ("第N页") by their
// number, any other pair as strings.
struct AnnotGroupTitleLess {
    bool operator()(const QString& a, const QString& b) const;
};

// One annotation of a group: an OFD annotation, or a PDF annotation by its
// page, dictionary object and shown text.
struct AnnotsListEntry {
    XK::CAnnot* annot = nullptr;
    int page = -1;
    uint32_t object = 0;
    QString pdfText;
    XK::CFX_RectF pdfRect;
};

class CQD_AnnotsTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    // Groups added at once by a reload; the rest come in slices of at
    // most this many milliseconds (at least one group each).
    static constexpr int kFirstGroups = 51;
    static constexpr int kSliceMs = 8;

    CQD_AnnotsTreeWidget(IQD_App* app, CQD_AnnotsPanelWidget* panel);
    ~CQD_AnnotsTreeWidget() override;

    // Builds the tree anew in the grouping; false (tree unchanged) without
    // a document.
    bool Reload(int grouping);
    // One group titled text holding the OFD annotations that match it.
    bool ApplyFilter(const QString& text);
    // Single changes.
    void AddSdkAnnot(int pageIndex, XK::CAnnot* annot);
    void RemoveSdkAnnot(int pageIndex, XK::CAnnot* annot);
    void AddAnnotObject(IQD_Annot* annot);
    void SelectAnnotItem(XK::CAnnot* annot, bool select);
    void UpdateAnnotItem(IQD_Annot* annot);
    // Deletes the annotations of the current item (a group: all of them or
    // none), in one undo step.
    void DeleteSelected();
    // Stops the groups still to come.
    void StopLoading();
    bool IsLoading() const { return m_loader.isActive(); }
    // While a click on an item is handled.
    bool IsHandlingClick() const { return m_inClick; }

    int GetGrouping() const { return m_grouping; }
    const QString& GetFilter() const { return m_filter; }
    static XK::CAnnot* GetAnnotOfItem(const QStandardItem* item);

    // Texts.
    static QString GetAnnotTypeName(const XK::CAnnot* annot);
    QString GetAnnotItemText(const XK::CAnnot* annot) const;
    static QString GetPdfAnnotItemText(const QString& author, const QString& subtype, const QString& date);
    // The annotation's group title in the grouping; the defaults for an
    // empty date or creator are those of a reload, or with later those of a
    // single addition.
    QString GetGroupKey(const XK::CAnnot* annot, bool later) const;
    static QString PageKey(int pageIndex);
    static bool MatchesFilter(const XK::CAnnot* annot, const QString& text);

    void OnItemClicked(QStandardItem* item) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    using GroupLists = std::map<QString, std::vector<AnnotsListEntry>, AnnotGroupTitleLess>;

    IQD_Base_Document* Document() const;
    bool IsOfd() const;
    // The creator elided to the tree's width less 50 pixels.
    QString ElidedCreator(const QString& creator) const;
    void ClearGroups();
    // The OFD annotations of a page as listed (without "SignAdjust" and
    // "xkj").
    std::vector<XK::CAnnot*> PageAnnots(int pageIndex) const;
    QStandardItem* AddGroupItem(const QString& title, const std::vector<AnnotsListEntry>& entries);
    QStandardItem* AppendEntry(QStandardItem* group, const AnnotsListEntry& entry);
    // The next slice of the groups still to come.
    void LoadSlice();
    // The page whose list holds the annotation: the item's page first,
    // then every page from the first; -1 for none.
    int FindPageOf(XK::CAnnot* annot, int hint) const;
    void ClickOfd(QStandardItem* item);
    void ClickPdf(QStandardItem* item);
    void UpdatePanelStates();

    IQD_App* m_app;
    CQD_AnnotsPanelWidget* m_panel;
    int m_grouping = kGroupByPage;
    QString m_filter;
    GroupLists m_groups;
    QMap<QString, QStandardItem*> m_groupItems;
    // Creators as elided to m_elidedWidth (a few creators write most
    // annotations; eliding shapes the text).
    mutable QHash<QString, QString> m_elided;
    mutable int m_elidedWidth = -1;
    // The titles of the groups still to come, in order, and the next one.
    std::vector<QString> m_pending;
    size_t m_nextPending = 0;
    bool m_stop = false;
    bool m_inClick = false;
    QTimer m_loader;
};
