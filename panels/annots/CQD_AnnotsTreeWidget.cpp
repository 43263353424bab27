/*
 * Shows annotations as groups of leaves and acts on clicks and deletions. Reload collects entries
 * by title into m_groups, makes items for the first groups and leaves the other titles in
 * m_pending, which a timer works off through LoadSlice. ApplyFilter replaces the groups by a
 * single one holding the matches. AddSdkAnnot and RemoveSdkAnnot carry single changes into
 * m_groups, m_groupItems and the items, which have to stay in step. Leaves hold a raw annotation
 * pointer or, for PDF, an object number, plus a page that serves as a hint when the annotation is
 * looked up again.
 */
#include "panels/annots/CQD_AnnotsTreeWidget.h"

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/ui/IQD_UIProgress.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/PdfDocument.h"
#include "panels/PanelDocument.h"
#include "panels/annots/CQD_AnnotsPanel.h"

namespace {

constexpr uint32_t kWatermarkPermission = 0x200;

// Annotations of these two subtypes never get an item. The pointer is dereferenced, so callers
// test for null first.
bool IsUnlisted(const XK::CAnnot* annot) {
    const std::wstring subtype = annot->GetSubtype();
    return subtype == L"SignAdjust" || subtype == L"xkj";
}

struct NameRow {
    const char* subtype;
    const char* name;
};

// Display names of OFD subtypes.
constexpr NameRow kOfdNames[] = {
    {"Arrow", "箭头"},        {"Line", "直线"},           {"Rectangle", "矩形"},       {"Pencil", "铅笔"},
    {"Ellipse", "椭圆"},      {"Highlight", "高亮"},      {"Underline", "下划线"},     {"Squiggly", "下划波浪线"},
    {"Strikeout", "删除线"},  {"Link", "链接"},           {"TextBox", "文本框"},       {"Stamp", "图章"},
    {"PreSign", "预盖章"},    {"DocNumStamp", "文号章"},  {"DateStamp", "日期章"},     {"SignStamp", "署名章"},
    {"Note", "批注"},         {"Delete", "删除"},         {"Insert", "插入"},          {"Replace", "替换"},
    {"IncreaseSpace", "加空"}, {"ReduceSpace", "减空"},   {"CoverBox", "封面附件"},    {"FAAction", "图标附件"},
    {"MoveBack", "后移"},     {"MoveForword", "前移"},    {"TransferTo", "移出"},      {"TransferFrom", "移入"},
    {"ChangeFont", "改变字体"}, {"Polygon", "多边形"},    {"PolyLine", "折线"},        {"Cloudy", "云朵"},
    {"CallOut", "注释框"},    {"FarExchange", "远对调"},  {"NearExchange", "近对调"},  {"SoftPen", "软笔"},
};

// The PDF subtypes the list shows.
constexpr const char* kPdfListed[] = {
    "Text",      "FreeText", "Line",      "Square",         "Circle",   "Polygon",   "PolyLine",
    "Cloudy",    "Highlight", "Underline", "Squiggly",      "StrikeOut", "Caret",    "Ink",
    "FileAttachment", "Stamp", "PreSign", "DocNumStamp",    "DateStamp", "SignStamp", "Redact",
    "CallOut",   "FarExchange", "NearExchange", "SoftPen",  "Unknown",
};

bool IsListedPdfSubtype(const std::string& subtype) {
    // The comparison is exact and case-sensitive, so a subtype spelled differently from the table
    // is left out of the list.
    if (subtype == "Popup") return false;
    return std::any_of(std::begin(kPdfListed), std::end(kPdfListed),
                       [&](const char* listed) { return subtype == listed; });
}

// "D:YYYYMMDDHHmmSS" as "YYYY-MM-DD HH:mm:SS".
QString PdfDateText(const QString& date) {
    // The pattern needs 16 characters, two for the prefix and fourteen digits. Anything shorter is
    // shown as it is, and whatever follows the seconds, such as a time zone, is dropped.
    if (date.size() < 16) return date;
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(date.mid(2, 4), date.mid(6, 2), date.mid(8, 2), date.mid(10, 2), date.mid(12, 2), date.mid(14, 2));
}

}  // namespace

// Orders page titles by their number, so that "第2页" comes before "第10页", which plain text order
// would turn round. Other titles are compared as text.
bool AnnotGroupTitleLess::operator()(const QString& a, const QString& b) const {
    static const QString first = QStringLiteral("第");
    static const QString last = QStringLiteral("页");
    // A size above 2 guarantees at least one character between the first and the last one. For
    // "第10页", of size 4, mid(1, 2) below yields "10".
    if (a.size() > 2 && b.size() > 2 && a.startsWith(first) && a.endsWith(last) && b.startsWith(first) &&
        b.endsWith(last)) {
        bool okA = false;
        bool okB = false;
        const qlonglong na = a.mid(1, a.size() - 2).toLongLong(&okA);
        const qlonglong nb = b.mid(1, b.size() - 2).toLongLong(&okB);
        if (okA && okB) return na < nb;
    }
    return a < b;
}

CQD_AnnotsTreeWidget::CQD_AnnotsTreeWidget(IQD_App* app, CQD_AnnotsPanelWidget* panel)
    : CQD_TreeWidget(panel), m_app(app), m_panel(panel) {
    setObjectName(QStringLiteral("annotsTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Thousands of groups: the column fits the rows in sight, so a layout
    // of the tree after each slice does not measure a thousand rows' texts.
    header()->setResizeContentsPrecision(0);
    // An interval of zero fires whenever the event loop has nothing else to do, so input and
    // painting get their turn between two slices.
    m_loader.setInterval(0);
    connect(&m_loader, &QTimer::timeout, this, &CQD_AnnotsTreeWidget::LoadSlice);
}

CQD_AnnotsTreeWidget::~CQD_AnnotsTreeWidget() { StopLoading(); }

IQD_Base_Document* CQD_AnnotsTreeWidget::Document() const {
    return m_panel && m_panel->GetProxy() ? m_panel->GetProxy()->GetDocument() : nullptr;
}

bool CQD_AnnotsTreeWidget::IsOfd() const {
    IQD_Base_Document* document = Document();
    return document && document->GetDocType() == kPanelOfdDocument;
}

// Null for a group, which has no parent, and for a PDF leaf, whose data is a number and not a void
// pointer. The pointer is handed out without a check that the annotation still exists.
XK::CAnnot* CQD_AnnotsTreeWidget::GetAnnotOfItem(const QStandardItem* item) {
    if (!item || item->hasChildren() || !item->parent()) return nullptr;
    const QVariant data = item->data(Qt::UserRole);
    return data.typeId() == QMetaType::VoidStar ? static_cast<XK::CAnnot*>(data.value<void*>()) : nullptr;
}

// Page indexes start at 0 and titles at 1: index 0 gives "第1页".
QString CQD_AnnotsTreeWidget::PageKey(int pageIndex) { return tr("第%1页").arg(pageIndex + 1); }

QString CQD_AnnotsTreeWidget::GetAnnotTypeName(const XK::CAnnot* annot) {
    const std::wstring subtype = annot->GetSubtype();
    // The subtype decides first, and one without a row in the table is shown as it stands. Only an
    // empty subtype or "None" falls back to the annotation's type.
    if (!subtype.empty() && subtype != L"None") {
        const QString text = QString::fromStdWString(subtype);
        for (const NameRow& row : kOfdNames)
            if (text == QLatin1String(row.subtype)) return tr(row.name);
        return text;
    }
    switch (annot->GetType()) {
        case XK::kAnnotLink: return tr("链接");
        case XK::kAnnotPath: return tr("路径");
        case XK::kAnnotHighlight: return tr("高亮");
        case XK::kAnnotStamp: return tr("图章");
        case XK::kAnnotWatermark: return tr("水印");
        case XK::kAnnotNone: return tr("未知");
        default: return QString();
    }
}

// Builds up to three lines: creator, type name and modification date, with the T between date and
// time shown as a blank. A missing creator or date leaves out its line.
QString CQD_AnnotsTreeWidget::GetAnnotItemText(const XK::CAnnot* annot) const {
    QString text;
    const QString creator = QString::fromStdWString(annot->GetCreator());
    if (!creator.isEmpty()) {
        // A tree not shown yet (the panel's first fill) has no width of its
        // own to elide to: the name stays whole.
        const QString elided = isVisible() ? ElidedCreator(creator) : creator;
        if (!elided.isEmpty()) text = elided + QLatin1Char('\n');
    }
    text += GetAnnotTypeName(annot);
    const QString date = QString::fromStdWString(annot->GetLastModDate());
    if (!date.isEmpty()) {
        QString shown = date;
        shown.replace(QLatin1Char('T'), QLatin1Char(' '));
        text += QLatin1Char('\n') + tr("%1").arg(shown);
    }
    return text;
}

QString CQD_AnnotsTreeWidget::ElidedCreator(const QString& creator) const {
    const int room = width() - 50;
    // The cache is keyed by the creator alone, so it holds for one width only. With a tree 250
    // wide the room is 200; after a resize the first call empties the cache and elides anew.
    if (room != m_elidedWidth) {
        m_elided.clear();
        m_elidedWidth = room;
    }
    const auto it = m_elided.constFind(creator);
    if (it != m_elided.constEnd()) return *it;
    const QString elided = QFontMetrics(font()).elidedText(creator, Qt::ElideRight, room);
    m_elided.insert(creator, elided);
    return elided;
}

QString CQD_AnnotsTreeWidget::GetPdfAnnotItemText(const QString& author, const QString& subtype, const QString& date) {
    QString text = author;
    if (!subtype.isEmpty()) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += subtype;
    }
    if (!date.isEmpty()) text += QLatin1Char('\n') + PdfDateText(date);
    return text;
}

// Gives the title an annotation is grouped under. The argument later changes just the wording for
// a missing date or creator: annotations reported one by one get a different title from those
// found by a reload. Page grouping has no key here and uses PageKey instead.
QString CQD_AnnotsTreeWidget::GetGroupKey(const XK::CAnnot* annot, bool later) const {
    switch (m_grouping) {
        case kGroupByDate: {
            const QString date = QString::fromStdWString(annot->GetLastModDate());
            if (date.isEmpty()) return later ? tr("无日期") : tr("未知日期");
            const int blank = date.indexOf(QLatin1Char(' '));
            // Cuts the time off, so that annotations of one day share a group: both "YYYY-MM-DD
            // hh:mm" and "YYYY-MM-DDThh:mm" give "YYYY-MM-DD".
            if (blank > 0) return date.left(blank);
            const int t = date.indexOf(QLatin1Char('T'));
            if (t > 0) return date.left(t);
            return date;
        }
        case kGroupByAuthor: {
            const QString creator = QString::fromStdWString(annot->GetCreator());
            if (creator.isEmpty()) return later ? tr("无作者") : tr("未知作者");
            return creator;
        }
        case kGroupByType:
            return GetAnnotTypeName(annot);
        default:
            return QString();
    }
}

// Looks for the text in the creator, the displayed type name and the stored date, with case
// respected. One hit is enough.
bool CQD_AnnotsTreeWidget::MatchesFilter(const XK::CAnnot* annot, const QString& text) {
    const QString creator = QString::fromStdWString(annot->GetCreator());
    const QString date = QString::fromStdWString(annot->GetLastModDate());
    return (!creator.isEmpty() && creator.contains(text)) || GetAnnotTypeName(annot).contains(text) ||
           (!date.isEmpty() && date.contains(text));
}

std::vector<XK::CAnnot*> CQD_AnnotsTreeWidget::PageAnnots(int pageIndex) const {
    std::vector<XK::CAnnot*> listed;
    IQD_Base_Document* document = Document();
    auto* view = document ? dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(pageIndex)) : nullptr;
    if (!view) return listed;
    view->LoadAnnots(listed);
    // The null test must stay in front, since IsUnlisted dereferences the pointer.
    listed.erase(std::remove_if(listed.begin(), listed.end(), [](XK::CAnnot* a) { return !a || IsUnlisted(a); }),
                 listed.end());
    return listed;
}

void CQD_AnnotsTreeWidget::StopLoading() {
    // Tells a slice that is still in its loop to end before the next group. The position is reset
    // with the list, as an old m_nextPending would point past a new, shorter one. Calling this
    // twice does no harm.
    m_stop = true;
    m_loader.stop();
    m_pending.clear();
    m_nextPending = 0;
}

void CQD_AnnotsTreeWidget::ClearGroups() {
    // Deletes the items, after which the pointers in m_groupItems are dangling; the map has to be
    // emptied in the same step.
    RemoveItem(nullptr);
    m_groupItems.clear();
    m_groups.clear();
}

bool CQD_AnnotsTreeWidget::Reload(int grouping) {
    IQD_Base_Document* document = Document();
    if (!document) return false;
    // Before anything is cleared, the timer must be stopped, or a slice could work on titles of
    // the former grouping.
    StopLoading();
    m_filter.clear();
    m_grouping = grouping;
    ClearGroups();
    m_elided.clear();

    const int pageCount = document->GetPageCount();
    const bool ofd = IsOfd();
    const bool pdf = document->GetDocType() == kPanelPdfDocument;
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    IQD_UIProgress* progress = ui ? ui->CreateProgress(tr("注释数据加载中..."), this, true) : nullptr;
    if (progress) progress->SetRange(0, pageCount);
    XK::PdfDocument* pdfDocument = nullptr;
    if (pdf)
        if (auto* p = dynamic_cast<IQD_PDF_Document*>(document)) pdfDocument = p->GetPdfDocument();
    for (int page = 0; page < pageCount; ++page) {
        if (progress) {
            progress->SetValue(page + 1);
            // Cancelling ends the collection but not the reload: pages read so far are still
            // grouped and shown. A cancel seen at page index 3 keeps pages 0 to 2.
            if (progress->IsCanceled()) break;
        }
        if (grouping != kGroupByPage) {
            // Grouping by date, author or type is done for OFD documents only; for others m_groups
            // stays empty here.
            if (!ofd) continue;
            for (XK::CAnnot* annot : PageAnnots(page)) m_groups[GetGroupKey(annot, false)].push_back({annot, page});
        } else if (pdf) {
            if (!pdfDocument) continue;
            std::vector<AnnotsListEntry> entries;
            for (const XK::PdfAnnotInfo& info : pdfDocument->ListPageAnnots(page)) {
                if (!IsListedPdfSubtype(info.subtype)) continue;
                // The creation date stands in when the annotation has no modification date.
                const QString date = QString::fromStdString(!info.modified.empty() ? info.modified : info.created);
                AnnotsListEntry entry;
                entry.page = page;
                entry.object = info.object;
                entry.pdfRect = info.rect;
                entry.pdfText = GetPdfAnnotItemText(QString::fromStdString(info.author),
                                                    QString::fromStdString(info.subtype), date);
                entries.push_back(std::move(entry));
            }
            // A page without listed annotations gets no group, so an empty group never comes out
            // of a reload.
            if (!entries.empty()) m_groups[PageKey(page)] = std::move(entries);
        } else {
            std::vector<AnnotsListEntry> entries;
            for (XK::CAnnot* annot : PageAnnots(page)) entries.push_back({annot, page});
            if (!entries.empty()) m_groups[PageKey(page)] = std::move(entries);
        }
    }
    if (ui && progress) ui->CloseProgress(progress);

    int position = 0;
    for (const auto& [title, entries] : m_groups) {
        // The first kFirstGroups groups appear at once. The others are remembered by title only,
        // while their entries wait in m_groups, so opening a large document is not held up by
        // making items.
        if (position < kFirstGroups) {
            AddGroupItem(title, entries);
        } else {
            m_pending.push_back(title);
        }
        ++position;
    }
    if (!m_pending.empty()) {
        m_stop = false;
        m_loader.start();
    }
    return true;
}

// Adds waiting groups until the time slice is used up, then returns to the event loop. The clock
// is read between groups, not within one, so a very large group can run over the slice.
void CQD_AnnotsTreeWidget::LoadSlice() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSliceMs) {
        if (m_stop || m_nextPending >= m_pending.size()) break;
        // A copy, because m_pending is emptied by StopLoading and a reference into it would then
        // be invalid.
        const QString title = m_pending[m_nextPending++];
        // A group that went meanwhile, or that a single addition showed
        // already, is not added again.
        const auto it = m_groups.find(title);
        if (it == m_groups.end() || m_groupItems.contains(title)) continue;
        AddGroupItem(title, it->second);
    }
    // Without this the zero-interval timer would go on firing with nothing left to add.
    if (m_stop || m_nextPending >= m_pending.size()) StopLoading();
}

// An entry with an annotation stores the pointer as void*, the type GetAnnotOfItem tests for. One
// without is a PDF entry and stores its object number and the text prepared by the reload.
QStandardItem* CQD_AnnotsTreeWidget::AppendEntry(QStandardItem* group, const AnnotsListEntry& entry) {
    QStandardItem* item = nullptr;
    if (entry.annot) {
        item = AddItem(group, GetAnnotItemText(entry.annot), QVariant::fromValue(static_cast<void*>(entry.annot)),
                       QIcon());
    } else {
        item = AddItem(group, entry.pdfText, QVariant::fromValue(entry.object), QIcon());
    }
    if (item) item->setData(entry.page, kAnnotPageRole);
    return item;
}

QStandardItem* CQD_AnnotsTreeWidget::AddGroupItem(const QString& title, const std::vector<AnnotsListEntry>& entries) {
    // The group is filled before it joins the model, which then tells the
    // view once rather than once per item.
    auto* group = new QStandardItem(title);
    group->setIcon(QIcon());
    auto* ofdDocument = dynamic_cast<IQD_OFD_Document*>(Document());
    IQD_Annot* current = ofdDocument ? ofdDocument->GetCurrentAnnot() : nullptr;
    QStandardItem* remembered = nullptr;
    for (const AnnotsListEntry& entry : entries) {
        QStandardItem* item = AppendEntry(group, entry);
        // Finds the leaf of the annotation that is current in the document, so that a rebuilt
        // tree, or a group arriving late, shows it as current again.
        if (!remembered && current && entry.annot && current->GetXKAnnot() == entry.annot) remembered = item;
    }
    // Groups go to the end, so slices keep the order of m_pending, and a group created by a single
    // addition comes last until the next Reload.
    Model()->invisibleRootItem()->appendRow(group);
    m_groupItems.insert(title, group);
    // Has to follow appendRow, since an item outside a model has no valid index to make current.
    if (remembered) SetCurrentItem(remembered);
    return group;
}

bool CQD_AnnotsTreeWidget::ApplyFilter(const QString& text) {
    IQD_Base_Document* document = Document();
    if (!document) return false;
    StopLoading();
    setUpdatesEnabled(false);
    m_filter = text;
    // m_groups stays empty while a filter is on. Emptying the search field therefore needs a
    // Reload, which collects everything from the document again.
    ClearGroups();
    std::vector<AnnotsListEntry> matching;
    if (IsOfd()) {
        for (int page = 0; page < document->GetPageCount(); ++page)
            for (XK::CAnnot* annot : PageAnnots(page))
                if (MatchesFilter(annot, text)) matching.push_back({annot, page});
    }
    // Without a match the tree is left empty rather than showing a group with no children. The
    // same happens for documents that are not OFD, as nothing is collected for them.
    if (!matching.empty()) AddGroupItem(text, matching);
    setUpdatesEnabled(true);
    return true;
}

void CQD_AnnotsTreeWidget::AddSdkAnnot(int pageIndex, XK::CAnnot* annot) {
    if (!annot || IsUnlisted(annot) || !IsOfd()) return;
    const AnnotsListEntry entry{annot, pageIndex};
    // With a filter on there is at most one top-level group, so row 0 is the group of matches. It
    // is made here when the first match arrives.
    if (!m_filter.isEmpty()) {
        if (MatchesFilter(annot, m_filter)) {
            QStandardItem* group = GetTopLevelItem(0);
            if (!group) group = AddItem(nullptr, m_filter, m_filter, QIcon());
            AppendEntry(group, entry);
        }
        UpdatePanelStates();
        return;
    }
    QString title;
    if (m_grouping != kGroupByPage) {
        m_groups[GetGroupKey(annot, false)].push_back(entry);
        title = GetGroupKey(annot, true);
    } else {
        title = PageKey(pageIndex);
        m_groups[title].push_back(entry);
    }
    // A group still to come shows the annotation when it arrives.
    const bool pending = std::find(m_pending.begin() + static_cast<std::ptrdiff_t>(m_nextPending), m_pending.end(),
                                   title) != m_pending.end();
    if (!pending) {
        if (QStandardItem* group = m_groupItems.value(title)) {
            AppendEntry(group, entry);
        } else {
            AddGroupItem(title, {entry});
        }
    }
    UpdatePanelStates();
}

void CQD_AnnotsTreeWidget::AddAnnotObject(IQD_Annot* annot) {
    if (!annot) return;
    const std::wstring subtype = annot->GetSubtype();
    // The same two subtypes as in IsUnlisted, tested here on the view's object before its model
    // annotation is fetched.
    if (subtype == L"SignAdjust" || subtype == L"xkj") return;
    AddSdkAnnot(annot->GetPageIndex(), annot->GetXKAnnot());
}

// Takes the annotation out of the lists and its item out of the tree. The annotation must still
// exist when this is called: the filter and the grouping keys read its creator, type and date.
void CQD_AnnotsTreeWidget::RemoveSdkAnnot(int pageIndex, XK::CAnnot* annot) {
    if (!annot) return;
    QStandardItem* group = nullptr;
    QString title;
    if (!m_filter.isEmpty()) {
        if (!MatchesFilter(annot, m_filter)) {
            UpdatePanelStates();
            return;
        }
        group = GetTopLevelItem(0);
    } else {
        if (m_groups.empty()) {
            UpdatePanelStates();
            return;
        }
        title = m_grouping != kGroupByPage ? GetGroupKey(annot, true) : PageKey(pageIndex);
        // The annotation leaves every list of that title (a reload's
        // default title as well as a later one's).
        for (const QString& key : {title, m_grouping != kGroupByPage ? GetGroupKey(annot, false) : title}) {
            const auto it = m_groups.find(key);
            if (it == m_groups.end()) continue;
            auto& entries = it->second;
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [annot](const AnnotsListEntry& e) { return e.annot == annot; }),
                          entries.end());
            // A waiting group whose last entry goes is dropped from m_groups; LoadSlice then finds
            // no list for its title and skips it.
            if (entries.empty()) m_groups.erase(it);
        }
        group = m_groupItems.value(title);
        if (!group && m_grouping != kGroupByPage) {
            title = GetGroupKey(annot, false);
            group = m_groupItems.value(title);
        }
    }
    if (group) {
        for (int row = 0; row < group->rowCount(); ++row) {
            if (GetAnnotOfItem(group->child(row)) == annot) {
                group->removeRow(row);
                // Leaves the loop at once, since the rows after the removed one have moved up.
                break;
            }
        }
        if (!group->hasChildren()) {
            // The title is copied before RemoveItem deletes the group it is read from, and both
            // maps forget it first, so no pointer to a deleted item remains.
            const QString key = group->text();
            m_groups.erase(key);
            m_groupItems.remove(key);
            RemoveItem(group);
        }
    }
    UpdatePanelStates();
}

// Searches the items that exist. An annotation in a group still waiting is not found here, but
// AddGroupItem makes it current on arrival if the document still has it as its current one.
void CQD_AnnotsTreeWidget::SelectAnnotItem(XK::CAnnot* annot, bool select) {
    for (int row = 0; annot && row < GetTopLevelCount(); ++row) {
        QStandardItem* group = GetTopLevelItem(row);
        for (int child = 0; child < group->rowCount(); ++child) {
            QStandardItem* item = group->child(child);
            if (GetAnnotOfItem(item) != annot) continue;
            scrollTo(IndexFromItem(group), QAbstractItemView::EnsureVisible);
            SetCurrentItem(select ? item : nullptr);
            UpdatePanelStates();
            return;
        }
    }
    UpdatePanelStates();
}

void CQD_AnnotsTreeWidget::UpdateAnnotItem(IQD_Annot* annot) {
    XK::CAnnot* model = annot ? annot->GetXKAnnot() : nullptr;
    for (int row = 0; model && row < GetTopLevelCount(); ++row) {
        QStandardItem* group = GetTopLevelItem(row);
        for (int child = 0; child < group->rowCount(); ++child) {
            if (GetAnnotOfItem(group->child(child)) == model) {
                // Renews the text and nothing else: the leaf stays in its group, even if the date
                // or type it was grouped by has changed, until the next Reload.
                group->child(child)->setText(GetAnnotItemText(model));
                return;
            }
        }
    }
}

void CQD_AnnotsTreeWidget::UpdatePanelStates() {
    if (m_panel) m_panel->UpdateActionStates();
}

// Finds the page whose list holds the annotation, trying the remembered page first and then every
// other one. The pointer is only compared, never dereferenced, so an annotation that has left the
// document simply gives -1.
int CQD_AnnotsTreeWidget::FindPageOf(XK::CAnnot* annot, int hint) const {
    IQD_Base_Document* document = Document();
    if (!document || !annot) return -1;
    auto holds = [&](int page) {
        auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(page));
        if (!view) return false;
        std::vector<XK::CAnnot*> listed;
        view->LoadAnnots(listed);
        return std::find(listed.rbegin(), listed.rend(), annot) != listed.rend();
    };
    if (hint >= 0 && hint < document->GetPageCount() && holds(hint)) return hint;
    for (int page = 0; page < document->GetPageCount(); ++page)
        if (page != hint && holds(page)) return page;
    return -1;
}

void CQD_AnnotsTreeWidget::OnItemClicked(QStandardItem* item) {
    // The document's selection cleared below tells the list: the clicked
    // item stays current.
    m_inClick = true;
    // Resets the flag on every way out, including the early returns below. If it stayed set,
    // DeselectAnnot would ignore the document from then on.
    struct ClickEnd {
        bool& flag;
        ~ClickEnd() { flag = false; }
    } end{m_inClick};
    UpdatePanelStates();
    // A click on a group ends here and leaves the document's selection as it is; only the buttons
    // have been updated.
    if (!item || item->hasChildren()) return;
    IQD_Base_Document* document = Document();
    if (!document) return;
    auto* ofdDocument = dynamic_cast<IQD_OFD_Document*>(document);
    if (document->IsOfdDocument() && ofdDocument) {
        ofdDocument->ClearAnnotSelection();
        ofdDocument->SetCurrentAnnot(nullptr);
        if (IQD_PageView* view = document->GetCurrentPageView())
            if (QWidget* widget = view->GetDisplayView()) widget->update();
    }
    if (!item->parent()) return;
    if (document->GetDocType() == kPanelPdfDocument) {
        ClickPdf(item);
    } else if (ofdDocument) {
        ClickOfd(item);
    }
}

void CQD_AnnotsTreeWidget::ClickPdf(QStandardItem* item) {
    IQD_Base_Document* document = Document();
    const int page = item->data(kAnnotPageRole).toInt();
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    IQD_PageView* view = pdf ? pdf->GetPageViewAt(page) : nullptr;
    if (!view) return;
    const uint32_t object = item->data(Qt::UserRole).toUInt();
    XK::CFX_RectF rect;
    bool found = false;
    if (XK::PdfDocument* p = pdf->GetPdfDocument()) {
        // The leaf keeps just the object number, so the rectangle is read anew from the page. If
        // the object is no longer listed, the view does not move.
        for (const XK::PdfAnnotInfo& info : p->ListPageAnnots(page)) {
            if (info.object == object) {
                rect = info.rect;
                found = true;
                break;
            }
        }
    }
    if (!found) return;
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    const bool inside = rect.left >= visible.left && rect.top >= visible.top && rect.right() <= visible.right() &&
                        rect.bottom() <= visible.bottom();
    // Scrolls only when the rectangle is not wholly visible. With a visible area from (0, 0) to
    // (600, 800), an annotation at (50, 900) scrolls to that point, while one fully inside leaves
    // the view alone.
    if (!inside) view->ScrollToPoint(rect.left, rect.top);
}

void CQD_AnnotsTreeWidget::ClickOfd(QStandardItem* item) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(Document());
    XK::CAnnot* annot = GetAnnotOfItem(item);
    // Comes before any use of annot: a result of -1 means null or no longer in the document, and
    // the return below keeps GetBoundary from being called on such a pointer.
    const int page = FindPageOf(annot, item->data(kAnnotPageRole).toInt());
    if (!document || page < 0) return;
    auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(page));
    if (!view) return;
    // Without a view object nothing is selected, but the scrolling below still takes place.
    if (IQD_Annot* object = view->FindAnnotObject(annot)) {
        document->AddSelectedAnnot(object);
        document->SetCurrentAnnot(object);
    }
    XK::CPage* sdkPage = view->GetSdkPage();
    // Turns degrees into quarter turns from 0 to 3, negative angles included: -90 gives -1, then
    // 3. Page and view turns add up, so 270 and 180 degrees make 5, which is 1.
    const int pageTurns = sdkPage ? ((sdkPage->GetRotate() / 90) % 4 + 4) % 4 : 0;
    const int viewTurns = ((view->GetViewRotation() / 90) % 4 + 4) % 4;
    const int q = (pageTurns + viewTurns) % 4;
    float x = 0, y = 0, w = 0, h = 0;
    annot->GetBoundary(x, y, w, h);
    // Picks the corner of the boundary that lies at the upper left after q clockwise quarter
    // turns. For x 10, y 20, w 30, h 40 and q 1 that is (10, 60). It captures by reference, so it
    // sees the shift applied to watermarks below.
    auto target = [&]() -> std::pair<float, float> {
        switch (q) {
            case 1: return {x, y + h};
            case 2: return {x + w, y + h};
            case 3: return {x + w, y};
            default: return {x, y};
        }
    };
    if (annot->GetType() == XK::kAnnotWatermark) {
        const XK::CAnnotAppearance* appearance = annot->GetAppearance();
        // Moves the target from the boundary to the place of the first drawn object, using the
        // translation of its matrix. A watermark without an appearance keeps the corner of its
        // boundary.
        if (const XK::CGraphicObject* first = appearance ? appearance->GetObject(0) : nullptr) {
            const auto* unit = dynamic_cast<const XK::CGraphicUnit*>(first);
            const XK::OfdMatrix ctm = unit ? unit->GetCTM() : XK::OfdMatrix{1, 0, 0, 1, 0, 0};
            if (first->GetObjectKind() == XK::kObjectImage) {
                x += ctm.e;
                y += ctm.f;
            } else if (first->GetObjectKind() == XK::kObjectText) {
                x += ctm.e;
                y += ctm.f;
                const bool identity = ctm.a == 1 && ctm.b == 0 && ctm.c == 0 && ctm.d == 1 && ctm.e == 0 && ctm.f == 0;
                if (!identity) {
                    const auto* text = dynamic_cast<const XK::CTextObject*>(first);
                    const float size = text ? text->GetSize() : 0.0f;
                    // The mean length of the two matrix rows is the scale of the text. With a and
                    // d 2, b and c 0 and a font size of 12, the target moves up by 24, the height
                    // of a line.
                    const float units = (std::hypot(ctm.a, ctm.b) + std::hypot(ctm.c, ctm.d)) / 2.0f;
                    y -= size * units;
                }
            }
        }
        const auto [tx, ty] = target();
        view->ScrollToPoint(tx, ty);
        SetCurrentItem(item);
    } else {
        XK::CFX_RectF visible;
        bool inside = false;
        // A view that is not visible leaves inside false, so the scroll is made without asking for
        // its visible area.
        if (view->IsVisible()) {
            visible = {0, 0, 0, 0};
            view->GetVisibleArea(visible);
            inside = x >= visible.left && y >= visible.top && x + w <= visible.right() && y + h <= visible.bottom();
        }
        if (!inside) {
            const auto [tx, ty] = target();
            view->ScrollToPoint(tx, ty);
        }
    }
    if (IQD_PageView* current = document->GetCurrentPageView())
        if (QWidget* widget = current->GetDisplayView()) widget->update();
}

void CQD_AnnotsTreeWidget::DeleteSelected() {
    QStandardItem* current = GetCurrentItem();
    auto* document = dynamic_cast<IQD_OFD_Document*>(Document());
    if (!current || !document) {
        SetCurrentItem(nullptr);
        return;
    }
    // Checked here for each annotation although the button has a state of its own, because a group
    // enables that button without regard to its children.
    auto deletable = [&](XK::CAnnot* annot) {
        if (!annot || !document->HasPermission(kPanelAnnotPermission)) return false;
        return annot->GetType() != XK::kAnnotWatermark || document->HasPermission(kWatermarkPermission);
    };
    std::vector<std::pair<XK::CAnnot*, int>> collected;
    if (!current->parent()) {
        for (int row = current->rowCount() - 1; row >= 0; --row) {
            QStandardItem* child = current->child(row);
            XK::CAnnot* annot = GetAnnotOfItem(child);
            if (deletable(annot)) collected.push_back({annot, child->data(kAnnotPageRole).toInt()});
        }
        // A group is deleted whole or not at all: of five annotations with one protected
        // watermark, four are collected, four is not five, and nothing happens.
        if (static_cast<int>(collected.size()) != current->rowCount()) return;
    } else {
        XK::CAnnot* annot = GetAnnotOfItem(current);
        if (deletable(annot)) collected.push_back({annot, current->data(kAnnotPageRole).toInt()});
    }
    if (collected.empty()) return;
    // The handler manager deletes them as the canvas does, in one undo
    // step; each deletion takes its item out of the list.
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_AnnotHandlerMgr* handlers = provider ? provider->GetAnnotModule() : nullptr;
    if (!handlers) return;
    std::vector<IQD_AnnotHandlerMgr::AnnotOnPage> annots;
    // Each page is confirmed before deletion, as the remembered one is only a hint; an annotation
    // found on no page is left out.
    for (const auto& [annot, hint] : collected) {
        const int page = FindPageOf(annot, hint);
        if (page >= 0) annots.push_back({annot, page});
    }
    // Items disappear during this call, possibly with their group, so current and its children
    // must not be used after it.
    handlers->DeleteAnnots(document, annots);
    if (IQD_PageView* view = document->GetCurrentPageView())
        if (QWidget* widget = view->GetDisplayView()) widget->update();
    // When the current row is removed, Qt makes a neighbour current. Clearing it keeps a second
    // press of Delete from taking an annotation the user never picked.
    SetCurrentItem(nullptr);
}

void CQD_AnnotsTreeWidget::keyPressEvent(QKeyEvent* event) {
    IQD_Base_Document* document = Document();
    // The key needs both permissions, edit and annotation, whereas the strip's button exists with
    // the edit one alone. The event goes on to the base class in either case.
    if (event->key() == Qt::Key_Delete && document && document->HasPermission(kPanelEditPermission) &&
        document->HasPermission(kPanelAnnotPermission))
        DeleteSelected();
    CQD_TreeWidget::keyPressEvent(event);
}
