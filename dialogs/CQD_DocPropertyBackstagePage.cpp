/*
 * Shows the active document's properties on five tabs and writes an OFD document's changes back
 * into its model. LoadActiveDocument empties the page, lets RefreshForDocument set what may be
 * edited and read the description, then fills the remaining tabs. Until UpdateModifyFlag runs,
 * changes live in the widgets alone. Three marks tell it what changed: the edits' own modified
 * flags, m_modified for the metadata table, and the difference between m_loadedView and the
 * controls for the initial view. Filling the widgets must not set these marks, which is what
 * m_loading and the order of the loading steps take care of.
 */
#include "dialogs/CQD_DocPropertyBackstagePage.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/WidgetStyles.h"
#include "dialogs/BackstagePageParts.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/font/FontNames.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_DocPropertyBackstagePage", text); }

// The GetDocType values the page can show. A document of another kind leaves the page as it was.
constexpr int kOfdKind = 2;
constexpr int kPdfKind = 3;
// Asked of the document wherever the page decides whether its values may be changed or written
// back.
constexpr uint32_t kEditPermission = 0x8;

// The description edits' limits of typing.
constexpr int kTitleLimit = 256;
constexpr int kSubjectLimit = 512;
constexpr int kAbstractLimit = 512;
constexpr int kAuthorLimit = 128;
constexpr int kCreatorLimit = 128;

// The position in this list is the navIndex of InitialViewChoice, and likewise layoutIndex for the
// list below, so reordering entries changes what a chosen line means.
const char* const kNavEntries[] = {"仅显示页面",         "显示大纲面板和页面", "显示缩略图面板和页面", "显示标引面板和页面",
                                   "显示图层面板和页面", "显示附件面板和页面", "显示书签面板和页面"};
const char* const kLayoutEntries[] = {"单页", "单页连续", "双页", "双页连续", "双页(单独显示封面)", "双页连续(单独显示封面)"};
// Entry 0 is special: it is the one with which the percentage box is shown.
const char* const kZoomEntries[] = {"默认", "适合高度", "适合宽度", "适合可视区域"};

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& placeholder) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QString Allowed(bool yes) { return yes ? Tr("允许") : Tr("不允许"); }

// The format of an OFD font resource: its program when it has one (a
// program FreeType cannot open is "未知"), else the installed font its
// names choose.
QString OfdFontFormat(const XK::CFont& font) {
    // Stays null when nothing could be loaded, which gives format -1 below. A program that is
    // there but cannot be read or opened ends that way too; the installed font is tried only for a
    // resource without a program.
    std::unique_ptr<XK::Font> loaded;
    XK::CStreamRef stream = font.GetFontFileStream();
    if (stream && stream->GetSize() > 0) {
        std::vector<uint8_t> program;
        if (XK::ReadFontProgram(stream.Get(), program) && !program.empty()) {
            loaded = std::make_unique<XK::Font>();
            if (!loaded->LoadEmbedded(program.data(), program.size())) loaded.reset();
        }
    } else {
        loaded = XK::LoadFontForResource(&font, std::string(), 0);
    }
    return FontFormatName(loaded ? loaded->GetFontFormat() : -1);
}

// Searches each resource part in turn and returns the first font with this ID, or null. The type
// is tested before the cast, since the parts hold other kinds of resources as well.
XK::CFont* FindFontResource(XK::CDocument* document, uint32_t id) {
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    if (!resources) return nullptr;
    for (int i = 0; i < resources->GetItemCount(); ++i) {
        XK::CResource* part = resources->GetItemAt(i);
        if (!part) continue;
        for (int j = 0; j < part->GetResourceCount(); ++j) {
            XK::CResourceObject* object = part->GetResourceAt(j);
            // The type has to match as well as the ID, because the cast below is unchecked.
            if (object && object->GetType() == XK::kResourceFont && object->GetID() == id)
                return static_cast<XK::CFont*>(object);
        }
    }
    return nullptr;
}

}  // namespace

CQD_DocPropertyBackstagePage::CQD_DocPropertyBackstagePage(IQD_App* app, QWidget* parent)
    : CQD_RibbonBackstagePage(parent), m_app(app) {
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    struct Tab {
        const char* name;
        const char* text;
        const char* icon;
    };
    // The position in this table is the button's ID in m_tabs and, through
    // propertyTypeButtonsClicked, the index of the page shown. A new tab needs its page added to
    // m_pages at the same position.
    const Tab tabs[] = {{"toolButton_description", "描述", ":/res/backstage/description.png"},
                        {"toolButton_customdata", "自定义元数据", ":/res/backstage/customdata.png"},
                        {"toolButton_security", "安全", ":/res/backstage/security.png"},
                        {"toolButton_font", "字体", ":/res/backstage/fonts.png"},
                        {"toolButton_initview", "视图首选项", ":/res/backstage/initview.png"}};
    QAbstractButton* buttons[std::size(tabs)] = {};
    for (int id = 0; id < static_cast<int>(std::size(tabs)); ++id) {
        buttons[id] = NewBackstageTab(this, tabs[id].name, Tr(tabs[id].text), QLatin1String(tabs[id].icon));
        m_tabs->addButton(buttons[id], id);
    }
    // Positions 1 and 4 are the custom metadata and initial view tabs of the table above. They are
    // kept because LoadActiveDocument switches them off for PDF documents.
    m_customDataTab = static_cast<QToolButton*>(buttons[1]);
    m_initViewTab = static_cast<QToolButton*>(buttons[4]);
    m_tabs->button(0)->setChecked(true);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    // These calls create the widgets behind the page's members, so they have to come before the
    // connections and list fillings below, and in the order of the tab buttons.
    m_pages->addWidget(BuildDescriptionTab());
    m_pages->addWidget(BuildCustomDataTab());
    m_pages->addWidget(BuildSecurityTab());
    m_pages->addWidget(BuildFontTab());
    m_pages->addWidget(BuildInitialViewTab());
    m_pages->setCurrentIndex(0);
    BuildBackstagePage(this, "CQD_DocPropertyBackstagePage", Tr("属性"),
                       {buttons[0], buttons[1], buttons[2], buttons[3], buttons[4]}, m_pages);
    connect(m_tabs, &QButtonGroup::idClicked, this, &CQD_DocPropertyBackstagePage::propertyTypeButtonsClicked);

    // This also reports changes the program makes to cells, not just the user's; CellDataChange
    // tells them apart by m_loading.
    connect(m_table->model(), &QAbstractItemModel::dataChanged, this, &CQD_DocPropertyBackstagePage::CellDataChange);
    connect(m_data, &QLineEdit::textChanged, this, &CQD_DocPropertyBackstagePage::onEnablePushBtn);
    connect(m_value, &QLineEdit::textChanged, this, &CQD_DocPropertyBackstagePage::onEnablePushBtn);
    connect(m_table, &QTableWidget::currentItemChanged, this, &CQD_DocPropertyBackstagePage::onEnablePushBtn);
    connect(m_fontTree, &QTreeWidget::itemExpanded, this, &CQD_DocPropertyBackstagePage::FontListExpanded);
    // These two lists are filled once and keep their entries. The zoom list is left empty here and
    // is filled by FillZoomModes each time the page is cleared.
    for (const char* entry : kNavEntries) m_nav->addItem(Tr(entry));
    for (const char* entry : kLayoutEntries) m_pageLayout->addItem(Tr(entry));
    m_nav->setCurrentIndex(0);
    m_pageLayout->setCurrentIndex(0);
    ApplyItemViewStyles({m_nav, m_pageLayout, m_zoomMode, m_table, m_abstract, m_author, m_creator, m_data, m_keyword,
                         m_subject, m_title, m_value, m_zoomTo, m_fontTree, m_table});
    m_table->setStyleSheet(QStringLiteral("QTableWidget{margin-left:10px;margin-right:13px}"));
    // Connects the on_... slots by the object names of the children, so it has to run after the
    // tabs are built. Renaming a widget such as "pushButton_add" or "comboBox_zoomMode" silently
    // cuts its slot off.
    QMetaObject::connectSlotsByName(this);
}

CQD_DocPropertyBackstagePage::~CQD_DocPropertyBackstagePage() = default;

// ---- building ---------------------------------------------------------------------

QWidget* CQD_DocPropertyBackstagePage::BuildDescriptionTab() {
    // Made without a parent; adding the page to m_pages gives it one, and with it an owner. The
    // other tabs are built the same way.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("description"));
    auto* form = new QFormLayout(page);
    m_fileName = NewLabel(page, "label_filename", QString());
    m_fileName->setWordWrap(true);
    form->addRow(NewLabel(page, "label_2", Tr("文件")), m_fileName);
    m_docId = NewLabel(page, "label_docID", QString());
    form->addRow(NewLabel(page, "label_3", Tr("文档ID")), m_docId);
    m_docType = NewLabel(page, "label_docType", QString());
    form->addRow(NewLabel(page, "label_5", Tr("子集类型")), m_docType);
    m_docUsage = NewLabel(page, "label_docUsage", QString());
    form->addRow(NewLabel(page, "label_6", Tr("文档类型")), m_docUsage);
    m_title = NewEdit(page, "lineEdit_title", Tr("标题信息"));
    form->addRow(NewLabel(page, "label_7", Tr("标题")), m_title);
    m_subject = NewEdit(page, "lineEdit_subject", Tr("主题信息"));
    form->addRow(NewLabel(page, "label_8", Tr("主题")), m_subject);
    m_abstract = NewEdit(page, "lineEdit_abstract", Tr("摘要信息"));
    form->addRow(NewLabel(page, "label_9", Tr("摘要")), m_abstract);
    m_author = NewEdit(page, "lineEdit_author", Tr("作者信息"));
    form->addRow(NewLabel(page, "label_10", Tr("作者")), m_author);
    auto* keywordRow = new QHBoxLayout;
    m_keyword = NewEdit(page, "lineEdit_keyword", Tr("关键词信息"));
    keywordRow->addWidget(m_keyword);
    auto* help = new QPushButton(page);
    help->setObjectName(QStringLiteral("pushButton_2"));
    help->setIcon(QIcon(QStringLiteral(":/res/help.png")));
    help->setStyleSheet(QStringLiteral("border:none"));
    help->setToolTip(Tr("请以“，”分开"));
    keywordRow->addWidget(help);
    form->addRow(NewLabel(page, "label_11", Tr("关键词")), keywordRow);
    m_creator = NewEdit(page, "lineEdit_creator", Tr("生成器信息"));
    form->addRow(NewLabel(page, "label_12", Tr("生成器")), m_creator);
    // Typing limits; a longer stored text raises the edit's limit to its
    // length when shown (ShowStoredText), so it is never cut.
    m_title->setMaxLength(kTitleLimit);
    m_subject->setMaxLength(kSubjectLimit);
    m_abstract->setMaxLength(kAbstractLimit);
    m_author->setMaxLength(kAuthorLimit);
    m_creator->setMaxLength(kCreatorLimit);

    auto* dates = new QGroupBox(Tr("文档时间"), page);
    dates->setObjectName(QStringLiteral("groupBox_3"));
    auto* datesForm = new QFormLayout(dates);
    m_modDate = NewLabel(dates, "label_modDate", QString());
    datesForm->addRow(NewLabel(dates, "label_25", Tr("修改时间")), m_modDate);
    m_createDate = NewLabel(dates, "label_createDate", QString());
    datesForm->addRow(NewLabel(dates, "label_26", Tr("创建时间")), m_createDate);
    form->addRow(dates);
    auto* advanced = new QGroupBox(Tr("高级"), page);
    advanced->setObjectName(QStringLiteral("groupBox_2"));
    auto* advancedForm = new QFormLayout(advanced);
    m_version = NewLabel(advanced, "label_version", QString());
    advancedForm->addRow(NewLabel(advanced, "label_22", Tr("版本")), m_version);
    form->addRow(advanced);
    return page;
}

QWidget* CQD_DocPropertyBackstagePage::BuildCustomDataTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("customdata"));
    auto* box = new QVBoxLayout(page);
    box->setObjectName(QStringLiteral("verticalLayout_3"));
    box->setContentsMargins(0, 0, 0, 9);
    m_table = new QTableWidget(0, 2, page);
    m_table->setObjectName(QStringLiteral("tableWidget_customData"));
    m_table->setHorizontalHeaderLabels({Tr("名称"), Tr("内容")});
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(m_table);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(10, 0, 13, 0);
    m_dataLabel = NewLabel(page, "label_4", Tr("元数据:"));
    m_data = NewEdit(page, "lineEdit_data", QString());
    m_valueLabel = NewLabel(page, "label_15", Tr("值:"));
    m_value = NewEdit(page, "lineEdit_value", QString());
    m_add = new QPushButton(Tr("添加"), page);
    m_add->setObjectName(QStringLiteral("pushButton_add"));
    // This object name, like that of the add button, is what ties the button to its slot.
    m_del = new QPushButton(Tr("删除"), page);
    m_del->setObjectName(QStringLiteral("pushButton_del"));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_dataLabel, m_data, m_valueLabel, m_value, m_add, m_del})
        row->addWidget(widget);
    box->addLayout(row);
    return page;
}

QWidget* CQD_DocPropertyBackstagePage::BuildSecurityTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("security"));
    auto* form = new QFormLayout(page);
    form->addRow(NewLabel(page, "label_16", Tr("文档权限详情：")));
    // One line of the permission list: caption label, its text, and the name of the value label
    // together with the member that receives it. The values stay empty until LoadSecurity.
    struct Line {
        const char* caption;
        const char* text;
        const char* value;
        QLabel** label;
    };
    const Line lines[] = {{"label_17", "打印：", "label_print", &m_print},
                          {"label_18", "导出图片或文本：", "label_export", &m_export},
                          {"label_19", "编辑文档：", "label_modifyDoc", &m_modifyDoc},
                          {"label_20", "编辑标注：", "label_editAnnot", &m_editAnnot},
                          {"label_21", "编辑水印：", "label_watermark", &m_watermark},
                          {"label_27", "添加签章：", "label_sign", &m_sign}};
    for (const Line& line : lines) {
        *line.label = NewLabel(page, line.value, QString());
        form->addRow(NewLabel(page, line.caption, Tr(line.text)), *line.label);
    }
    return page;
}

QWidget* CQD_DocPropertyBackstagePage::BuildFontTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("font"));
    auto* box = new QVBoxLayout(page);
    box->setObjectName(QStringLiteral("verticalLayout_6"));
    // This label and the group box below take turns: ShowFontTree shows one and hides the other.
    m_noFont = NewLabel(page, "label_nofont", Tr("当前文档不包含任何字体"));
    box->addWidget(m_noFont);
    m_fontBox = new QGroupBox(Tr("文档中所用字体"), page);
    m_fontBox->setObjectName(QStringLiteral("groupBox"));
    auto* inner = new QVBoxLayout(m_fontBox);
    inner->setObjectName(QStringLiteral("verticalLayout_7"));
    m_fontTree = new QTreeWidget(m_fontBox);
    m_fontTree->setObjectName(QStringLiteral("treeWidget_font"));
    m_fontTree->setColumnCount(1);
    m_fontTree->setHeaderHidden(true);
    m_fontTree->clear();
    inner->addWidget(m_fontTree);
    box->addWidget(m_fontBox);
    m_fontBox->hide();
    return page;
}

QWidget* CQD_DocPropertyBackstagePage::BuildInitialViewTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("initview"));
    auto* box = new QVBoxLayout(page);
    auto* navigation = new QGroupBox(Tr("导航和布局"), page);
    navigation->setObjectName(QStringLiteral("groupBox_4"));
    auto* navForm = new QFormLayout(navigation);
    m_nav = new QComboBox(navigation);
    m_nav->setObjectName(QStringLiteral("comboBox_nav"));
    navForm->addRow(NewLabel(navigation, "label_28", Tr("导航面板")), m_nav);
    m_pageLayout = new QComboBox(navigation);
    m_pageLayout->setObjectName(QStringLiteral("comboBox_pagelayout"));
    navForm->addRow(NewLabel(navigation, "label_29", Tr("页面布局")), m_pageLayout);
    box->addWidget(navigation);
    auto* window = new QGroupBox(Tr("窗口选项"), page);
    window->setObjectName(QStringLiteral("groupBox_5"));
    auto* windowBox = new QVBoxLayout(window);
    m_fullScreen = NewCheck(window, "checkBox_OpenFullScreen", Tr("以全屏方式打开"));
    m_hideToolbar = NewCheck(window, "checkBox_hidetoolbar", Tr("隐藏工具栏"));
    m_hideWindowUI = NewCheck(window, "checkBox_hidewndcontrol", Tr("隐藏窗口控件"));
    windowBox->addWidget(m_fullScreen);
    windowBox->addWidget(m_hideToolbar);
    windowBox->addWidget(m_hideWindowUI);
    box->addWidget(window);
    auto* titleBar = new QGroupBox(Tr("标题栏显示模式"), page);
    titleBar->setObjectName(QStringLiteral("groupBox_6"));
    auto* titleBox = new QVBoxLayout(titleBar);
    m_docTitle = NewCheck(titleBar, "checkBox_docTitle", Tr("显示文档标题(不存在时使用文件名代替)"));
    titleBox->addWidget(m_docTitle);
    box->addWidget(titleBar);
    auto* zoom = new QGroupBox(Tr("缩放选项"), page);
    zoom->setObjectName(QStringLiteral("groupBox_7"));
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->addWidget(NewLabel(zoom, "label_30", Tr("缩放模式：")));
    m_zoomMode = new QComboBox(zoom);
    m_zoomMode->setObjectName(QStringLiteral("comboBox_zoomMode"));
    zoomRow->addWidget(m_zoomMode);
    m_zoomTo = new QDoubleSpinBox(zoom);
    m_zoomTo->setObjectName(QStringLiteral("doubleSpinBox_zoomTo"));
    m_zoomTo->setSuffix(QStringLiteral("%"));
    // The box rounds to two decimals and clamps to its range, so a value read back can differ from
    // the one set. LoadInitialView allows for that.
    m_zoomTo->setDecimals(2);
    m_zoomTo->setRange(8.33, 6400.0);
    zoomRow->addWidget(m_zoomTo);
    zoomRow->addStretch(1);
    box->addWidget(zoom);
    box->addStretch(1);
    return page;
}

// ---- loading ----------------------------------------------------------------------

IQD_OFD_Document* CQD_DocPropertyBackstagePage::ActiveOfdDocument() {
    // Gives null for no document, for a PDF document and for one that is not of the OFD class, so
    // callers need a single null test to leave other kinds alone.
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    return document && document->GetDocType() == kOfdKind ? dynamic_cast<IQD_OFD_Document*>(document) : nullptr;
}

XK::CDocInfo* CQD_DocPropertyBackstagePage::ActiveDocInfo() {
    IQD_OFD_Document* document = ActiveOfdDocument();
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    return model ? model->GetDocInfo(true) : nullptr;
}

// Adding the first entry to the empty list makes it current, which runs the zoom mode slot with
// index 0: the percentage box is shown and, for an OFD document with a page view, takes that
// view's zoom.
void CQD_DocPropertyBackstagePage::FillZoomModes() {
    m_zoomMode->clear();
    for (const char* entry : kZoomEntries) m_zoomMode->addItem(Tr(entry));
}

// Empties the values but leaves permissions, enabled states and the font key lists alone; callers
// deal with those.
void CQD_DocPropertyBackstagePage::ClearPage() {
    for (QLabel* label : {m_fileName, m_docId, m_docUsage, m_docType, m_createDate, m_modDate, m_version})
        label->clear();
    for (QLineEdit* edit : {m_title, m_subject, m_author, m_abstract, m_creator, m_keyword, m_data, m_value})
        edit->clear();
    // While this is set, CellDataChange ignores the table, so emptying it does not count as an
    // edit.
    m_loading = true;
    m_table->clearContents();
    m_loading = false;
    m_fontTree->clear();
    for (QCheckBox* box : {m_fullScreen, m_hideToolbar, m_hideWindowUI, m_docTitle}) box->setChecked(false);
    FillZoomModes();
    // From here until LoadInitialView succeeds, the controls hold no document's view, and
    // WriteInitialView must not store them.
    m_viewLoaded = false;
}

void CQD_DocPropertyBackstagePage::ClearClosedDocument() {
    // Nothing of a closed document stays shown, and no font entry outlives it.
    ClearPage();
    m_ofdFontKeys.clear();
    m_pdfFontKeys.clear();
    // Table edits not yet written back are given up together with their document.
    m_modified = false;
    for (QLabel* label : {m_print, m_export, m_modifyDoc, m_editAnnot, m_watermark, m_sign}) label->clear();
    m_noFont->hide();
    m_fontBox->hide();
}

// The order matters: clearing first unticks the boxes of the previous document, RefreshForDocument
// then enables controls by permission, and LoadInitialView comes last because it may switch the
// navigation list off again.
void CQD_DocPropertyBackstagePage::LoadActiveDocument() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) {
        ClearClosedDocument();
        return;
    }
    const int kind = document->GetDocType();
    if (kind != kOfdKind && kind != kPdfKind) return;
    // The metadata table and the initial view are filled and written for OFD documents only.
    m_customDataTab->setEnabled(kind == kOfdKind);
    m_initViewTab->setEnabled(kind == kOfdKind);
    ClearPage();
    // What follows is loading, not editing. The key list below has to be emptied along with the
    // tree, since the font loaders skip a font whose key is still listed and would leave the tree
    // without it.
    m_modified = false;
    (kind == kOfdKind ? m_ofdFontKeys : m_pdfFontKeys).clear();
    RefreshForDocument();
    if (kind == kOfdKind) LoadCustomData();
    LoadSecurity();
    LoadFonts();
    if (kind == kOfdKind) LoadInitialView();
}

// Sets what may be edited and reads the description again; the table's entries, the fonts and the
// chosen view values stay. Rereading replaces the description edits' texts, so what was typed
// there and not written back by UpdateModifyFlag is lost.
void CQD_DocPropertyBackstagePage::RefreshForDocument() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) {
        ClearClosedDocument();
        return;
    }
    const int kind = document->GetDocType();
    if (kind != kOfdKind && kind != kPdfKind) return;
    const bool editing = document->HasPermission(kEditPermission);
    // For a PDF document with the permission this enables the description edits too;
    // LoadDescription at the end switches them off again.
    for (QWidget* control : std::initializer_list<QWidget*>{m_title, m_subject, m_author, m_abstract, m_creator,
                                                            m_keyword, m_nav, m_fullScreen, m_pageLayout,
                                                            m_hideToolbar, m_hideWindowUI, m_docTitle, m_zoomMode,
                                                            m_zoomTo})
        control->setEnabled(editing);
    // Both buttons start disabled and are switched on by onEnablePushBtn once there is something
    // to add or delete.
    m_add->setEnabled(false);
    m_del->setEnabled(false);
    // A document that may be edited gets the table's editing back after one
    // that may not.
    m_table->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    // Without the permission the whole input row disappears, not just its buttons.
    for (QWidget* control : std::initializer_list<QWidget*>{m_dataLabel, m_valueLabel, m_data, m_value, m_add, m_del})
        control->setVisible(editing);
    // The loop above enabled the navigation list without looking at the boxes. A document opening
    // in full screen has no use for it, so a ticked box switches it off again.
    if (editing && kind == kOfdKind && m_fullScreen->isChecked()) m_nav->setEnabled(false);
    LoadDescription();
}

// Takes the file name from the path, or the window title for a document without a path. No active
// child frame gives an empty text.
QString CQD_DocPropertyBackstagePage::ActiveFileName() {
    IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr;
    IQD_ChildFrame* child = frame ? frame->GetActiveChildFrame() : nullptr;
    if (!child) return QString();
    IQD_Base_Document* document = child->GetDocument();
    const QString path = document ? document->GetFilePath() : QString();
    QString name = !path.isEmpty() ? QFileInfo(path).fileName()
                                   : (child->GetWidget() ? child->GetWidget()->windowTitle() : QString());
    // A star at the end is removed together with the one character before it: "a.ofd *" becomes
    // "a.ofd".
    if (name.endsWith(QLatin1Char('*'))) name.chop(2);
    return name;
}

// The limit has to be raised before the text is set, because a line edit cuts what exceeds it: a
// title of 300 characters gets the limit 300, one of 10 keeps 256. Setting the text also resets
// the edit's modified flag, so WriteDescription sees a loaded text as untouched.
void CQD_DocPropertyBackstagePage::ShowStoredText(QLineEdit* edit, const QString& text, int limit) {
    // A stored text longer than the typing limit is shown whole.
    edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

void CQD_DocPropertyBackstagePage::LoadDescription() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    const int kind = document->GetDocType();
    if (kind == kOfdKind) {
        if (IQD_OFD_Document* ofd = ActiveOfdDocument()) LoadOfdDescription(ofd);
    } else if (kind == kPdfKind) {
        LoadPdfDescription(document);
    } else {
        return;
    }
    // This has the last word on the description edits: a PDF document's stay disabled whatever its
    // permissions, since nothing is written back to it.
    const bool editable = kind == kOfdKind && document->HasPermission(kEditPermission);
    for (QLineEdit* edit : {m_title, m_subject, m_author, m_abstract, m_creator, m_keyword}) edit->setEnabled(editable);
}

// Without a model or its information record the page stays as it is. The type and the version come
// from the parser, not from the record, and are empty when there is no parser.
void CQD_DocPropertyBackstagePage::LoadOfdDescription(IQD_OFD_Document* document) {
    XK::CDocument* model = document->GetSdkDocument();
    XK::CDocInfo* info = model ? model->GetDocInfo(true) : nullptr;
    if (!info) return;
    m_fileName->setText(ActiveFileName());
    m_docId->setText(QString::fromStdWString(info->GetDocID()));
    XK::CParser* parser = document->GetParser();
    m_docType->setText(parser ? QString::fromStdWString(parser->GetDocType()) : QString());
    m_docUsage->setText(DocUsageText(QString::fromStdWString(info->GetDocUsage())));
    ShowStoredText(m_title, QString::fromStdWString(info->GetTitle()), kTitleLimit);
    ShowStoredText(m_subject, QString::fromStdWString(info->GetSubject()), kSubjectLimit);
    ShowStoredText(m_abstract, QString::fromStdWString(info->GetAbstract()), kAbstractLimit);
    ShowStoredText(m_author, QString::fromStdWString(info->GetAuthor()), kAuthorLimit);
    ShowStoredText(m_creator, QString::fromStdWString(info->GetCreator()), kCreatorLimit);
    m_keyword->setText(KeywordsText(*info));
    m_createDate->setText(QString::fromStdWString(info->GetCreationDate()));
    m_modDate->setText(QString::fromStdWString(info->GetModDate()));
    m_version->setText(parser ? QString::fromStdWString(parser->GetVersion()) : QString());
}

// Gathers the values from two places: the version from the file's first bytes, the rest from the
// information record of the open document.
void CQD_DocPropertyBackstagePage::LoadPdfDescription(IQD_Base_Document* document) {
    m_fileName->setText(ActiveFileName());
    // The version from the header: the seven bytes after "%".
    QFile file(document->GetSourceFileName());
    // This stands when the file cannot be opened. Otherwise a file starting "%PDF-1.4" is read
    // from its second byte and gives "PDF-1.4".
    QString version = QStringLiteral("PDF-1.7");
    if (file.open(QIODevice::ReadOnly) && file.seek(1)) {
        QByteArray bytes = file.read(7);
        // The text ends at the first zero byte, if the seven bytes hold one.
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0) bytes.truncate(zero);
        version = QString::fromLatin1(bytes);
    }
    m_version->setText(version);
    m_docType->setText(QStringLiteral("PDF"));
    m_docUsage->setText(DocUsageText(QStringLiteral("Normal")));
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    XK::PdfDocument* model = pdf ? pdf->GetPdfDocument() : nullptr;
    const XK::PdfInfoRecord info = model ? model->ReadInfo() : XK::PdfInfoRecord();
    // The file name, version and type are already set by now; a document without the record shows
    // just those after a ClearPage.
    if (!info.present) return;
    // The length is passed along, so the conversion does not depend on a terminating zero.
    auto text = [](const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); };
    m_author->setText(text(info.author));
    // The producer stands in when the record names no creator.
    m_creator->setText(text(!info.creator.empty() ? info.creator : info.producer));
    m_title->setText(text(info.title));
    m_subject->setText(text(info.subject));
    m_keyword->setText(text(info.keywords));
    m_createDate->setText(PdfDateText(QByteArray::fromStdString(info.creationDate)));
    m_modDate->setText(PdfDateText(QByteArray::fromStdString(info.modDate)));
}

// ---- custom metadata ----------------------------------------------------------------

void CQD_DocPropertyBackstagePage::LoadCustomData() {
    XK::CDocInfo* info = ActiveDocInfo();
    if (!info) return;
    // Setting the cells below reports changes just as typing does; without this flag loading alone
    // would mark the metadata as edited and have it written back.
    m_loading = true;
    const int count = info->GetCustomDataCount();
    m_table->setRowCount(count);
    // Every entry gets both cells, an empty name or value included, so that
    // the write-back keeps it.
    for (int i = 0; i < count; ++i) {
        std::wstring name, value;
        info->GetCustomData(i, name, value);
        m_table->setItem(i, 0, new QTableWidgetItem(QString::fromStdWString(name)));
        m_table->setItem(i, 1, new QTableWidgetItem(QString::fromStdWString(value)));
    }
    m_loading = false;
}

// Returns the first row whose name is exactly this one, case included, or -1. A missing cell
// counts as an empty name.
int CQD_DocPropertyBackstagePage::FindCustomDataRow(const QString& name) const {
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* cell = m_table->item(row, 0);
        if ((cell ? cell->text() : QString()) == name) return row;
    }
    return -1;
}

// Runs on each change of the two inputs and of the current cell. Adding needs both a name and a
// value.
void CQD_DocPropertyBackstagePage::onEnablePushBtn() {
    m_add->setEnabled(!m_data->text().isEmpty() && !m_value->text().isEmpty());
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    // Deleting needs a current cell and the permission. Adding does not ask for the permission, as
    // its inputs are hidden without it.
    m_del->setEnabled(m_table->currentItem() && document && document->HasPermission(kEditPermission));
}

// A new name is appended as a row, an existing one is updated in place after a question, so this
// button never makes a second row of the same name. The model is not touched yet: m_modified has
// UpdateModifyFlag write the table later.
void CQD_DocPropertyBackstagePage::on_pushButton_add_clicked() {
    const QString name = m_data->text();
    const QString value = m_value->text();
    const int row = FindCustomDataRow(name);
    if (row < 0) {
        m_modified = true;
        const int at = m_table->rowCount();
        m_table->insertRow(at);
        m_table->setItem(at, 0, new QTableWidgetItem(name));
        m_table->setItem(at, 1, new QTableWidgetItem(value));
        return;
    }
    const int answer = ShowMessageBox(m_app ? m_app->GetMainWindow() : this, Tr("数据已存在，是否进行更新？"),
                                      kIconInformation, {Tr("更新"), Tr("取消")}, {kMessageBoxYes, kMessageBoxCancel});
    // Cancelled, neither the table nor m_modified changes.
    if (answer == kMessageBoxCancel) return;
    // The value cell can be missing, as item returns null for a cell that was never set.
    if (QTableWidgetItem* cell = m_table->item(row, 1))
        cell->setText(value);
    else
        m_table->setItem(row, 1, new QTableWidgetItem(value));
    m_modified = true;
}

// Removes the row from the table only. The entry leaves the document in WriteCustomData, which
// rebuilds the list from the rows that remain.
void CQD_DocPropertyBackstagePage::on_pushButton_del_clicked() {
    if (!m_table->currentItem()) return;
    m_modified = true;
    m_table->removeRow(m_table->currentRow());
}

// Any change outside of loading marks the metadata as edited, including the cells that
// on_pushButton_add_clicked sets.
void CQD_DocPropertyBackstagePage::CellDataChange(const QModelIndex& first, const QModelIndex& /*last*/) {
    if (m_loading) return;
    // Only an emptied name with a value beside it brings the message. The message just informs:
    // the cell stays empty and the change still counts. The value cell may not exist yet when a
    // row is being built.
    if (first.column() == 0 && first.data().toString().isEmpty()) {
        const QTableWidgetItem* valueCell = m_table->item(first.row(), 1);
        if (valueCell && !valueCell->text().isEmpty()) ShowMessageBox(this, Tr("名称不能为空！"), kIconInformation);
    }
    m_modified = true;
}

// Makes the document's entries equal to the table, with the row number as position, so the order
// shown is the order stored. A missing cell is written as an empty text, which keeps the row's
// entry.
void CQD_DocPropertyBackstagePage::WriteCustomData(XK::CDocInfo& info) {
    // Removing everything first is what makes deleted and renamed rows vanish; inserting alone
    // would leave the old entries behind.
    info.RemoveAllCustomDatas();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* name = m_table->item(row, 0);
        const QTableWidgetItem* value = m_table->item(row, 1);
        info.InsertCustomData((name ? name->text() : QString()).toStdWString(),
                              (value ? value->text() : QString()).toStdWString(), row);
    }
}

// ---- security ---------------------------------------------------------------------

void CQD_DocPropertyBackstagePage::LoadSecurity() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    const int kind = document->GetDocType();
    if (kind != kOfdKind && kind != kPdfKind) return;
    // SecurityLinesOf decides each line from the kind, the permission bits it asks for through the
    // callback, and the number of print copies; the page only puts the answers into words. The
    // callback uses the document during this call and is not kept.
    const SecurityLines lines = SecurityLinesOf(
        kind, [document](uint32_t bit) { return document->HasPermission(bit); }, document->GetPrintCopies());
    m_print->setText(Allowed(lines.print));
    m_export->setText(Allowed(lines.exportContent));
    m_modifyDoc->setText(Allowed(lines.modify));
    m_editAnnot->setText(Allowed(lines.annotate));
    m_watermark->setText(Allowed(lines.watermark));
    m_sign->setText(Allowed(lines.sign));
}

// ---- fonts ------------------------------------------------------------------------

void CQD_DocPropertyBackstagePage::LoadFonts() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    if (document->GetDocType() == kOfdKind) {
        if (IQD_OFD_Document* ofd = ActiveOfdDocument()) LoadOfdFonts(ofd);
    } else if (document->GetDocType() == kPdfKind) {
        LoadPdfFonts(document);
    }
}

// Switches between the font list and the label saying there are none. The count passed matters in
// two ways only: whether it is above zero, and whether it is within kFontsTypedAtLoad.
void CQD_DocPropertyBackstagePage::ShowFontTree(int fonts) {
    const bool any = fonts > 0;
    // In a list this short each entry was given its type at load, so opening them all leaves no
    // font program to be read now. A longer list stays closed and gets its types entry by entry in
    // FontListExpanded.
    if (any && fonts <= kFontsTypedAtLoad) m_fontTree->expandAll();
    m_noFont->setVisible(!any);
    m_fontBox->setVisible(any);
}

// Lists each distinct font of the document's resources with its family, encoding and, for the
// first ones, its type as child lines. Finding the type can mean opening the font program, so the
// number done here is limited and the rest waits until an entry is expanded.
void CQD_DocPropertyBackstagePage::LoadOfdFonts(IQD_OFD_Document* document) {
    XK::CDocument* model = document->GetSdkDocument();
    XK::CResources* resources = model ? model->GetResources() : nullptr;
    int counter = 0;
    QStringList seen;
    for (int i = 0; resources && i < resources->GetItemCount(); ++i) {
        XK::CResource* part = resources->GetItemAt(i);
        for (int j = 0; part && j < part->GetResourceCount(); ++j) {
            XK::CResourceObject* object = part->GetResourceAt(j);
            if (!object || object->GetType() != XK::kResourceFont) continue;
            const auto& font = static_cast<const XK::CFont&>(*object);
            // Counts font resources, repeated ones included, so duplicates also use up the
            // kFontsTypedAtLoad places.
            ++counter;
            QString name = QString::fromStdWString(font.GetFontName());
            // The stream is asked for only when the resource names a font file. A stream without
            // bytes does not count as embedded.
            XK::CStreamRef program = font.GetFontFile().empty() ? XK::CStreamRef() : font.GetFontFileStream();
            if (program && program->GetSize() > 0) name += Tr(" (嵌入字符集)");
            const QString family = QString::fromStdWString(font.GetFamilyName());
            const QString familyLine = family.isEmpty() ? QString() : Tr("FamilyName：") + family;
            const QString encodingLine = Tr("编码：") + (font.GetCharset() == 0 ? QStringLiteral("Unicode") : QString());
            // Two resources are one entry when name, embedding mark and family line agree, and the
            // encoding line too where it reads "Unicode". The same name once embedded and once not
            // makes two entries.
            QString key = name + familyLine;
            if (encodingLine.endsWith(QLatin1String("Unicode"))) key += encodingLine;
            // Tested before the type is worked out, so a repeated font is dropped without opening
            // its program again.
            if (seen.contains(key)) continue;
            seen.append(key);
            QString typeLine;
            if (counter <= kFontsTypedAtLoad) {
                typeLine = Tr("类型: ") + OfdFontFormat(font);
                key += typeLine;
            }
            // Unlike seen, this list outlives the call: it stops a second load from adding entries
            // that are still in the tree.
            if (m_ofdFontKeys.contains(key)) continue;
            m_ofdFontKeys.append(key);
            auto* entry = new QTreeWidgetItem(m_fontTree, {name});
            // The entry keeps the resource's ID, not a pointer; FontListExpanded looks the font up
            // anew, so the tree never refers to a resource that has gone.
            entry->setData(0, kFontResourceRole, static_cast<uint>(font.GetID()));
            if (!familyLine.isEmpty()) new QTreeWidgetItem(entry, {familyLine});
            new QTreeWidgetItem(entry, {encodingLine});
            if (!typeLine.isEmpty()) {
                new QTreeWidgetItem(entry, {typeLine});
                // Marks the type line as present, which keeps FontListExpanded from adding
                // another.
                entry->setData(0, kFontTypedRole, 1);
            }
        }
    }
    ShowFontTree(counter);
}

// Adds the type line that LoadOfdFonts left out, the first time an entry is opened. The mark set
// at the end makes later openings return at once. If the document or the font cannot be found, the
// mark stays unset and the next opening tries again.
void CQD_DocPropertyBackstagePage::FontListExpanded(QTreeWidgetItem* item) {
    if (!item || item->data(0, kFontTypedRole).toInt() == 1) return;
    const QVariant id = item->data(0, kFontResourceRole);
    // Child lines carry no ID, so only the font entries themselves go on from here.
    if (!id.isValid()) return;
    IQD_OFD_Document* document = ActiveOfdDocument();
    XK::CFont* font = FindFontResource(document ? document->GetSdkDocument() : nullptr, id.toUInt());
    if (!font) return;
    new QTreeWidgetItem(item, {Tr("类型: ") + OfdFontFormat(*font)});
    item->setData(0, kFontTypedRole, 1);
}

// The records already hold type and encoding as text, so no font is opened here and the entries
// need no later work.
void CQD_DocPropertyBackstagePage::LoadPdfFonts(IQD_Base_Document* document) {
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    XK::PdfDocument* model = pdf ? pdf->GetPdfDocument() : nullptr;
    const std::vector<XK::PdfFontRecord> fonts = model ? model->ListFonts() : std::vector<XK::PdfFontRecord>();
    for (const XK::PdfFontRecord& font : fonts) {
        QString name = QString::fromUtf8(font.name.data(), static_cast<qsizetype>(font.name.size()));
        if (font.embeddedTrueType) name += Tr(" (嵌入字符集)");
        // Name and embedding mark alone identify an entry here: a second font of the same text is
        // not listed, even with another type or encoding.
        if (name.isEmpty() || m_pdfFontKeys.contains(name)) continue;
        m_pdfFontKeys.append(name);
        auto* entry = new QTreeWidgetItem(m_fontTree, {name});
        if (!font.type.empty()) new QTreeWidgetItem(entry, {Tr("类型: ") + QString::fromStdString(font.type)});
        if (!font.encoding.empty()) new QTreeWidgetItem(entry, {Tr("编码: ") + QString::fromStdString(font.encoding)});
        // Set even when the record has no type: FontListExpanded looks fonts up in an OFD document
        // and has nothing to add here.
        entry->setData(0, kFontTypedRole, 1);
    }
    // Counts the entries listed, where LoadOfdFonts counts the resources found.
    ShowFontTree(static_cast<int>(m_pdfFontKeys.size()));
}

// ---- initial view -------------------------------------------------------------------

void CQD_DocPropertyBackstagePage::on_comboBox_zoomMode_currentIndexChanged(int index) {
    // Also runs with index -1 while FillZoomModes clears the list; the box is hidden then and
    // shown again when the first entry makes index 0 current.
    m_zoomTo->setVisible(index == 0);
    if (index != 0) return;
    IQD_OFD_Document* document = ActiveOfdDocument();
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    // The view's zoom is a factor and the box shows percent: 1.25 becomes 125.00%. Without a view
    // the box keeps its value.
    if (view) m_zoomTo->setValue(static_cast<double>(view->GetZoom()) * 100.0);
}

// clicked reports the user's clicks, not setChecked, so code that ticks the box has to switch the
// navigation list off itself, as ShowInitialView does.
void CQD_DocPropertyBackstagePage::on_checkBox_OpenFullScreen_clicked(bool checked) { m_nav->setEnabled(!checked); }

void CQD_DocPropertyBackstagePage::on_checkBox_hidewndcontrol_clicked(bool checked) { m_nav->setEnabled(!checked); }

// Reads the controls as they stand. The values are indices into the entry lists and the rounded
// percentage, so they can be compared with an earlier reading taken the same way.
InitialViewChoice CQD_DocPropertyBackstagePage::ShownInitialView() const {
    InitialViewChoice choice;
    choice.fullScreen = m_fullScreen->isChecked();
    choice.navIndex = m_nav->currentIndex();
    choice.layoutIndex = m_pageLayout->currentIndex();
    choice.hideToolbar = m_hideToolbar->isChecked();
    choice.hideWindowUI = m_hideWindowUI->isChecked();
    choice.docTitle = m_docTitle->isChecked();
    choice.zoomIndex = m_zoomMode->currentIndex();
    choice.zoomPercent = m_zoomTo->value();
    return choice;
}

// Expects the navigation list to have been enabled by permission already: it switches the list off
// for full screen but never on.
void CQD_DocPropertyBackstagePage::ShowInitialView(const InitialViewChoice& choice) {
    m_fullScreen->setChecked(choice.fullScreen);
    m_nav->setCurrentIndex(choice.navIndex);
    if (choice.fullScreen) m_nav->setEnabled(false);
    m_pageLayout->setCurrentIndex(choice.layoutIndex);
    m_hideToolbar->setChecked(choice.hideToolbar);
    m_hideWindowUI->setChecked(choice.hideWindowUI);
    m_docTitle->setChecked(choice.docTitle);
    m_zoomMode->setCurrentIndex(choice.zoomIndex);
    // Has to follow the zoom mode: changing that to index 0 runs its slot, which puts the view's
    // zoom into the box and would overwrite a value set earlier.
    m_zoomTo->setValue(choice.zoomPercent);
    // Needed besides the slot, which does not run when the index set equals the current one.
    m_zoomTo->setVisible(choice.zoomIndex == 0);
}

void CQD_DocPropertyBackstagePage::LoadInitialView() {
    IQD_OFD_Document* document = ActiveOfdDocument();
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!model) return;
    XK::CVPreferences stored;
    model->GetVPreferences(stored);
    IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr;
    IQD_ChildFrame* child = frame ? frame->GetActiveChildFrame() : nullptr;
    // The active frame's zoom in percent, or 100 without a frame. InitialViewOf gets it along with
    // the stored preferences and whether the document has that part at all.
    const double viewZoom = child ? static_cast<double>(child->GetZoom()) * 100.0 : 100.0;
    ShowInitialView(InitialViewOf(stored, model->HasPart(XK::kPartVPreferences) != 0, viewZoom));
    // Read back from the controls, not copied from the choice, because the percentage box rounds:
    // a zoom of 123.456 is shown as 123.46. Kept unrounded, the later comparison would see a
    // change nobody made.
    m_loadedView = ShownInitialView();
    m_viewLoaded = true;
}

void CQD_DocPropertyBackstagePage::WriteInitialView(IQD_OFD_Document* document) {
    XK::CDocument* model = document->GetSdkDocument();
    // A view that was never loaded leaves the controls at their cleared values, which must not
    // replace the stored preferences.
    if (!model || !m_viewLoaded) return;
    XK::CVPreferences stored;
    model->GetVPreferences(stored);
    // The stored preferences are the starting point, and the reading at load is compared with the
    // present one to find what the user changed.
    const XK::CVPreferences wanted = InitialViewToStore(stored, m_loadedView, ShownInitialView());
    // Equal preferences end here, so a page that was merely looked at does not mark the document
    // as modified.
    if (wanted == stored) return;
    model->SetVPreferences(wanted);
    document->SetModified(true);
}

// ---- write-back -------------------------------------------------------------------

bool CQD_DocPropertyBackstagePage::WriteDescription(XK::CDocInfo& info) {
    // Pairs an edit with the getter and setter of its value, so that one loop serves the five
    // fields. The keywords are handled apart below, as they go through WriteKeywords.
    struct Field {
        QLineEdit* edit;
        std::wstring (XK::CDocInfo::*get)() const;
        void (XK::CDocInfo::*set)(const std::wstring&);
    };
    const Field fields[] = {{m_title, &XK::CDocInfo::GetTitle, &XK::CDocInfo::SetTitle},
                            {m_subject, &XK::CDocInfo::GetSubject, &XK::CDocInfo::SetSubject},
                            {m_abstract, &XK::CDocInfo::GetAbstract, &XK::CDocInfo::SetAbstract},
                            {m_author, &XK::CDocInfo::GetAuthor, &XK::CDocInfo::SetAuthor},
                            {m_creator, &XK::CDocInfo::GetCreator, &XK::CDocInfo::SetCreator}};
    bool changed = false;
    // Only what the user typed is written: a stored text is never replaced
    // by what an edit shows of it.
    for (const Field& field : fields) {
        if (!field.edit->isModified()) continue;
        const std::wstring text = field.edit->text().toStdWString();
        // A text typed and then typed back is no change. This also keeps a second call from
        // reporting the same text again, since the edit's modified flag is still set after
        // writing.
        if (text == (info.*field.get)()) continue;
        (info.*field.set)(text);
        changed = true;
    }
    // The flag is tested first, so WriteKeywords runs only for keywords the user touched.
    if (m_keyword->isModified() && WriteKeywords(info, m_keyword->text())) changed = true;
    return changed;
}

// Carries the changes into the document's model and marks the document as modified when something
// differs; it saves no file. It works on whichever document is active at the call, so it has to
// run while the document the page was loaded from is still the active one.
void CQD_DocPropertyBackstagePage::UpdateModifyFlag() {
    IQD_OFD_Document* document = ActiveOfdDocument();
    // PDF documents are never written; nor is a document the user may not
    // edit.
    if (!document || !document->HasPermission(kEditPermission)) return;
    XK::CDocument* model = document->GetSdkDocument();
    if (XK::CDocInfo* info = model ? model->GetDocInfo(true) : nullptr) {
        // Called before m_modified is looked at, so the description is written whether or not the
        // table changed.
        const bool described = WriteDescription(*info);
        // m_modified speaks for the metadata table only. The table is written as a whole, and the
        // document is marked even if the entries end up as they were.
        if (m_modified) {
            WriteCustomData(*info);
            document->SetModified(true);
        } else if (described) {
            document->SetModified(true);
        }
    }
    // Decides by itself whether something changed and marks the document on its own.
    WriteInitialView(document);
    // The table now agrees with the model, so another call does not write it again until the next
    // edit.
    m_modified = false;
}

// The button's ID is the page's index, as both were added in the same order.
void CQD_DocPropertyBackstagePage::propertyTypeButtonsClicked(int id) { m_pages->setCurrentIndex(id); }
