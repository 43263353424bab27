/*
 * Runs the print dialog on the settings record that the engine hands out. The constructor builds
 * and connects the form, and SetPrintEngine then supplies engine and record and fills the
 * controls. From there a handler writes its choice into the record, the page range is turned into
 * slots of the engine, and RefreshPreview lays out the sheets and redraws preview, labels and
 * navigation. Two flags steer this: m_reactToChanges mutes some handlers while code sets their
 * widgets, and m_ready holds the layout back until the first fill is done. OK stores the choices,
 * hands them to the printer and starts the job.
 */
#include "print/PrinterDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/PreferenceKeys.h"
#include "app/WidgetStyles.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/package/XmlLayer.h"
#include "print/CQD_PrintEngine.h"
#include "print/CQD_PrintMgr.h"
#include "print/CQD_PrintPreview.h"
#include "print/CQD_PrintProgressDialog.h"
#include "print/CQD_PrinterControl.h"
#include "print/PrintJobSettings.h"
#include "print/PrintRangeRules.h"

namespace {

// The GetDocType value for which the constructor hides the content boxes and InitDialog starts
// with FitPrintMargin.
constexpr int kPdfKind = 3;

// Sets a flag for the life of the scope and puts the old value back.
class FlagScope {
public:
    // The old value is taken in the initialiser list, before the body changes the flag. Restoring
    // it, rather than a fixed true, lets scopes nest: an inner one ends without unmuting the
    // handlers for the outer one.
    FlagScope(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

// The object name is more than a label, because connectSlotsByName finds the handlers through it.
// Text is set on buttons and labels and ignored for other widgets; the test has to be a constexpr
// one since classes such as QComboBox have no setText to compile against.
template <typename Widget>
Widget* Make(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QAbstractButton, Widget> || std::is_base_of_v<QLabel, Widget>)
        if (!text.isEmpty()) widget->setText(text);
    return widget;
}

// The source text is itself the lookup key, so editing a literal detaches it from its translation.
// Without a translation the text comes back unchanged.
QString Tr(const char* text) { return QCoreApplication::translate("PrinterDialog", text); }

}  // namespace

// Builds and connects the form without touching engine or settings, which are not there yet.
// Handlers that may run before SetPrintEngine therefore test their pointers first.
PrinterDialog::PrinterDialog(IQD_App* app, QWidget* parent) : QDialog(parent), m_app(app) {
    BuildForm();
    // accept() and reject() delete the dialog too, so a pointer to it must not be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // CustomizeWindowHint is needed for the single title bar hints to count. With no close button,
    // the title bar offers no way to leave that bypasses OK and Cancel.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    // This is the same pattern as PageRangePattern, and the two have to stay alike. The validator
    // lets incomplete text stand while textChanged already fires for it, so the parsing behind it
    // must cope with a half-typed "1-".
    edit_PagesRange->setValidator(
        new QRegularExpressionValidator(QRegularExpression(Tr("^([0-9]+[,-，]?)*([1-9]+)$")), edit_PagesRange));
    edit_printCopies->installEventFilter(this);

    m_rangeGroup = new QButtonGroup(this);
    // The ids are the values of rangeMode. They reach pageModeButtonsClicked as its mode, and
    // InitDialog uses the stored mode to find the button.
    m_rangeGroup->addButton(RadioBtn_AllPages, 0);
    m_rangeGroup->addButton(RadioBtn_currentPage, 1);
    m_rangeGroup->addButton(RadioBtn_pagesRange, 2);
    connect(m_rangeGroup, &QButtonGroup::idClicked, this, &PrinterDialog::pageModeButtonsClicked);
    m_contentGroup = new QButtonGroup(this);
    // A button group is exclusive by default, which would allow one of the three kinds of content
    // at a time.
    m_contentGroup->setExclusive(false);
    m_contentGroup->addButton(checkBox_AnnotPrint, 0);
    m_contentGroup->addButton(checkBox_SignaturePrint, 1);
    m_contentGroup->addButton(checkBox_TemplatePrint, 2);
    connect(m_contentGroup, &QButtonGroup::idClicked, this, &PrinterDialog::printContentButtonsClicked);
    m_printTypeGroup = new QButtonGroup(this);
    m_printTypeGroup->addButton(pushButton_Normal, 0);
    m_printTypeGroup->addButton(pushButton_largePage, 1);
    m_printTypeGroup->addButton(pushButton_multipages, 2);
    m_printTypeGroup->addButton(pushButton_booklet, 3);
    connect(m_printTypeGroup, &QButtonGroup::idClicked, this, &PrinterDialog::printTypeButtonsClicked);
    m_scaleGroup = new QButtonGroup(this);
    // Ids 0 to 2 equal ActualSize, FitPrintMargin and ZoomToPrintArea, and
    // printScaleButtonsClicked passes them on as print types. Custom scale breaks the pattern: its
    // id is 3 while the enum value is 4, so it needs its own branch there and in InitDialog.
    m_scaleGroup->addButton(radioButton_none, 0);
    m_scaleGroup->addButton(radioButton_fitPrintMargin, 1);
    m_scaleGroup->addButton(radioButton_zoom2PrintArea, 2);
    m_scaleGroup->addButton(radioButton_customScale, 3);
    connect(m_scaleGroup, &QButtonGroup::idClicked, this, &PrinterDialog::printScaleButtonsClicked);
    // idClicked follows a user's click and not setChecked, so checking the boxes here runs no
    // handler. InitDialog sets them again from the record.
    checkBox_AnnotPrint->setChecked(true);
    checkBox_SignaturePrint->setChecked(true);
    checkBox_TemplatePrint->setChecked(true);

    btn_printProperty->hide();
    // With the three other type buttons hidden, this one loses its border and serves as the
    // caption of the row.
    pushButton_Normal->setText(Tr("请选择打印类型："));
    pushButton_Normal->setStyleSheet(QStringLiteral("QPushButton{border:none;height:22px}"));
    pushButton_largePage->hide();
    pushButton_multipages->hide();
    pushButton_booklet->hide();

    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (document && document->GetDocType() == kPdfKind) {
        label_5->hide();
        checkBox_AnnotPrint->hide();
        checkBox_SignaturePrint->hide();
        checkBox_TemplatePrint->hide();
    }
    ApplyItemViewStyles({comboBox_printersName, combBox_subset, comboBox_pagesPerSheet, comboBox_pagePrintOrder,
                         comboBox_cover, comboBox_bookletSubset, edit_printCopies, doubleSpinBox_customScale,
                         doubleSpinBox_pageScale, edit_spinHorzFacing, edit_spinVertFacing,
                         doubleSpinBox_multiPageMargin, doubleSpinBox_bookletPageMargin, edit_PagesRange});
    // Binds each slot named on_<object>_<signal> to the child with that object name, so it has to
    // run after BuildForm. Renaming a widget or a slot alone breaks the link without a compile
    // error.
    QMetaObject::connectSlotsByName(this);
}

PrinterDialog::~PrinterDialog() {
    // Placed in the destructor so that the manager hears of the end however the dialog goes: by
    // OK, by Cancel or together with its parent.
    if (m_printManager) m_printManager->DialogClosed();
}

// Positions are fixed pixels inside the enclosing group box, which works because the window has a
// fixed size; a longer translation gets no extra room. The slots are connected after this method,
// so the values and ranges set here reach no handler.
void PrinterDialog::BuildForm() {
    setObjectName(QStringLiteral("PrinterDialog"));
    setWindowTitle(Tr("打印"));
    setFixedSize(710, 635);

    // Printer, copies and content.
    auto* groupBox = Make<QGroupBox>(this, "groupBox");
    groupBox->setTitle(Tr("打印机"));
    groupBox->setGeometry(10, 5, 400, 150);
    Make<QLabel>(groupBox, "label", Tr("名称："))->setGeometry(10, 25, 50, 22);
    comboBox_printersName = Make<QComboBox>(groupBox, "comboBox_printersName");
    comboBox_printersName->setGeometry(65, 25, 250, 22);
    btn_printProperty = Make<QPushButton>(groupBox, "btn_printProperty", Tr("属性"));
    btn_printProperty->setGeometry(320, 25, 70, 22);
    Make<QLabel>(groupBox, "label_2", Tr("状态："))->setGeometry(10, 55, 50, 22);
    label_4 = Make<QLabel>(groupBox, "label_4", Tr("就绪"));
    label_4->setGeometry(65, 55, 320, 22);
    Make<QLabel>(groupBox, "label_3", Tr("份数："))->setGeometry(10, 85, 50, 22);
    edit_printCopies = Make<QSpinBox>(groupBox, "edit_printCopies");
    edit_printCopies->setRange(1, 10000);
    edit_printCopies->setGeometry(65, 85, 80, 22);
    checkBox_collate = Make<QCheckBox>(groupBox, "checkBox_collate", Tr("分页"));
    checkBox_collate->setGeometry(160, 85, 70, 22);
    checkBox_grayPrint = Make<QCheckBox>(groupBox, "checkBox_grayPrint", Tr("灰度"));
    checkBox_grayPrint->setGeometry(240, 85, 70, 22);
    label_5 = Make<QLabel>(groupBox, "label_5", Tr("打印内容："));
    label_5->setGeometry(10, 115, 70, 22);
    checkBox_AnnotPrint = Make<QCheckBox>(groupBox, "checkBox_AnnotPrint", Tr("注释"));
    checkBox_AnnotPrint->setGeometry(85, 115, 60, 22);
    checkBox_SignaturePrint = Make<QCheckBox>(groupBox, "checkBox_SignaturePrint", Tr("签章"));
    checkBox_SignaturePrint->setGeometry(150, 115, 60, 22);
    checkBox_TemplatePrint = Make<QCheckBox>(groupBox, "checkBox_TemplatePrint", Tr("模板"));
    checkBox_TemplatePrint->setGeometry(215, 115, 60, 22);

    // Page range.
    auto* groupBox_2 = Make<QGroupBox>(this, "groupBox_2");
    groupBox_2->setTitle(Tr("打印范围"));
    groupBox_2->setGeometry(10, 160, 400, 125);
    RadioBtn_AllPages = Make<QRadioButton>(groupBox_2, "RadioBtn_AllPages", Tr("全部"));
    RadioBtn_AllPages->setGeometry(10, 22, 80, 22);
    RadioBtn_currentPage = Make<QRadioButton>(groupBox_2, "RadioBtn_currentPage", Tr("当前页面"));
    RadioBtn_currentPage->setGeometry(100, 22, 100, 22);
    RadioBtn_pagesRange = Make<QRadioButton>(groupBox_2, "RadioBtn_pagesRange", Tr("页面"));
    RadioBtn_pagesRange->setGeometry(10, 50, 70, 22);
    edit_PagesRange = Make<QLineEdit>(groupBox_2, "edit_PagesRange");
    edit_PagesRange->setGeometry(85, 50, 200, 22);
    auto* label_6 = Make<QLabel>(groupBox_2, "label_6");
    label_6->setPixmap(QPixmap(QStringLiteral(":/res/help.png")));
    label_6->setGeometry(290, 50, 22, 22);
    label_6->setToolTip(Tr("<html><head/><body><p>如果您想要打印第 1，第3 和第5页，请在文本框内输入 &quot;1,3,5&quot;。"
                           "如果您想要打印1-3页，请在文本框内输入&quot;1-3&quot;。</p></body></html>"));
    Make<QLabel>(groupBox_2, "label_8", Tr("子集"))->setGeometry(10, 85, 40, 22);
    combBox_subset = Make<QComboBox>(groupBox_2, "combBox_subset");
    // The item index goes into pageSubset as it is, so the order of the items is part of the
    // record's meaning: 0 all, 1 odd, 2 even.
    combBox_subset->addItems({Tr("范围内的所有页面"), Tr("奇数页面"), Tr("偶数页面")});
    combBox_subset->setGeometry(55, 85, 160, 22);
    reversePages = Make<QCheckBox>(groupBox_2, "reversePages", Tr("逆序"));
    reversePages->setGeometry(230, 85, 80, 22);

    // Print handling.
    auto* groupBox_3 = Make<QGroupBox>(this, "groupBox_3");
    groupBox_3->setTitle(Tr("打印处理"));
    groupBox_3->setGeometry(10, 290, 400, 200);
    auto* widget = Make<QWidget>(groupBox_3, "widget");
    widget->setGeometry(5, 18, 390, 28);
    auto* typeRow = new QHBoxLayout(widget);
    typeRow->setContentsMargins(0, 0, 0, 0);
    pushButton_Normal = Make<QPushButton>(widget, "pushButton_Normal", Tr("常规"));
    pushButton_largePage = Make<QPushButton>(widget, "pushButton_largePage", Tr("海报"));
    pushButton_multipages = Make<QPushButton>(widget, "pushButton_multipages", Tr("多页"));
    pushButton_booklet = Make<QPushButton>(widget, "pushButton_booklet", Tr("小册子"));
    for (QPushButton* button : {pushButton_Normal, pushButton_largePage, pushButton_multipages, pushButton_booklet}) {
        // Checkable, so that the exclusive button group can hold one of them down as the current
        // type.
        button->setCheckable(true);
        button->setAutoDefault(false);
        typeRow->addWidget(button);
    }
    typeRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The pages are added as normal, large page, multiple pages and booklet, the same order as the
    // ids of m_printTypeGroup.
    stackedWidget = Make<QStackedWidget>(groupBox_3, "stackedWidget");
    stackedWidget->setGeometry(5, 50, 390, 145);
    auto* page_Normal = Make<QWidget>(stackedWidget, "page_Normal");
    radioButton_none = Make<QRadioButton>(page_Normal, "radioButton_none", Tr("实际大小"));
    radioButton_none->setGeometry(10, 5, 180, 22);
    radioButton_fitPrintMargin = Make<QRadioButton>(page_Normal, "radioButton_fitPrintMargin", Tr("适合打印边距"));
    radioButton_fitPrintMargin->setGeometry(10, 32, 180, 22);
    radioButton_zoom2PrintArea =
        Make<QRadioButton>(page_Normal, "radioButton_zoom2PrintArea", Tr("缩小大页面至打印区域"));
    radioButton_zoom2PrintArea->setGeometry(10, 59, 200, 22);
    radioButton_customScale = Make<QRadioButton>(page_Normal, "radioButton_customScale", Tr("自定义比例"));
    radioButton_customScale->setGeometry(10, 86, 120, 22);
    doubleSpinBox_customScale = Make<QDoubleSpinBox>(page_Normal, "doubleSpinBox_customScale");
    doubleSpinBox_customScale->setSuffix(QStringLiteral("%"));
    doubleSpinBox_customScale->setRange(0.1, 800);
    doubleSpinBox_customScale->setValue(100);
    doubleSpinBox_customScale->setGeometry(135, 86, 100, 22);
    checkBox_chosePaperByPage = Make<QCheckBox>(page_Normal, "checkBox_chosePaperByPage", Tr("根据文档页面选择纸张"));
    checkBox_chosePaperByPage->setGeometry(10, 113, 250, 22);
    stackedWidget->addWidget(page_Normal);

    auto* largePage = Make<QWidget>(stackedWidget, "largePage");
    Make<QLabel>(largePage, "label_7", Tr("页面缩放："))->setGeometry(10, 5, 80, 22);
    doubleSpinBox_pageScale = Make<QDoubleSpinBox>(largePage, "doubleSpinBox_pageScale");
    doubleSpinBox_pageScale->setSuffix(QStringLiteral("%"));
    doubleSpinBox_pageScale->setRange(1, 1000);
    doubleSpinBox_pageScale->setSingleStep(1);
    doubleSpinBox_pageScale->setValue(100);
    doubleSpinBox_pageScale->setGeometry(95, 5, 100, 22);
    stackedWidget->addWidget(largePage);

    auto* multipages = Make<QWidget>(stackedWidget, "multipages");
    Make<QLabel>(multipages, "label_12", Tr("每页版数："))->setGeometry(10, 5, 80, 22);
    comboBox_pagesPerSheet = Make<QComboBox>(multipages, "comboBox_pagesPerSheet");
    // The index is pagesPerSheetMode, with the custom grid last as 5. The lists for page order,
    // cover and booklet subset below map to their fields the same way, so items may not be
    // reordered without changing the stored meaning.
    comboBox_pagesPerSheet->addItems({"2", "4", "6", "9", "16", Tr("自定义")});
    comboBox_pagesPerSheet->setGeometry(95, 5, 80, 22);
    edit_spinHorzFacing = Make<QSpinBox>(multipages, "edit_spinHorzFacing");
    edit_spinHorzFacing->setRange(1, 99);
    edit_spinHorzFacing->setGeometry(185, 5, 50, 22);
    Make<QLabel>(multipages, "label_15", QStringLiteral("X"))->setGeometry(240, 5, 15, 22);
    edit_spinVertFacing = Make<QSpinBox>(multipages, "edit_spinVertFacing");
    edit_spinVertFacing->setRange(1, 99);
    edit_spinVertFacing->setGeometry(260, 5, 50, 22);
    Make<QLabel>(multipages, "label_13", Tr("打印顺序："))->setGeometry(10, 32, 80, 22);
    comboBox_pagePrintOrder = Make<QComboBox>(multipages, "comboBox_pagePrintOrder");
    comboBox_pagePrintOrder->addItems({Tr("横向"), Tr("逆页序横向"), Tr("纵向"), Tr("逆页序纵向")});
    comboBox_pagePrintOrder->setGeometry(95, 32, 120, 22);
    Make<QLabel>(multipages, "label_14", Tr("页间距："))->setGeometry(10, 59, 80, 22);
    doubleSpinBox_multiPageMargin = Make<QDoubleSpinBox>(multipages, "doubleSpinBox_multiPageMargin");
    doubleSpinBox_multiPageMargin->setRange(0.1, 9.99);
    doubleSpinBox_multiPageMargin->setSingleStep(0.1);
    doubleSpinBox_multiPageMargin->setGeometry(95, 59, 80, 22);
    auto* label_16 = Make<QLabel>(multipages, "label_16", Tr("厘米"));
    label_16->setFont(QFont(Tr("宋体"), 9));
    label_16->setGeometry(180, 59, 40, 22);
    checkBox_printBorder = Make<QCheckBox>(multipages, "checkBox_printBorder", Tr("打印边框"));
    checkBox_printBorder->setGeometry(10, 86, 120, 22);
    stackedWidget->addWidget(multipages);

    auto* page = Make<QWidget>(stackedWidget, "page");
    Make<QLabel>(page, "label_17", Tr("封面："))->setGeometry(10, 5, 60, 22);
    comboBox_cover = Make<QComboBox>(page, "comboBox_cover");
    comboBox_cover->addItems({Tr("左"), Tr("右")});
    comboBox_cover->setGeometry(75, 5, 80, 22);
    Make<QLabel>(page, "label_18", Tr("子集："))->setGeometry(10, 32, 60, 22);
    comboBox_bookletSubset = Make<QComboBox>(page, "comboBox_bookletSubset");
    comboBox_bookletSubset->addItems({Tr("双面"), Tr("仅正面"), Tr("仅背面")});
    comboBox_bookletSubset->setGeometry(75, 32, 100, 22);
    Make<QLabel>(page, "label_20", Tr("页边距："))->setGeometry(10, 59, 60, 22);
    doubleSpinBox_bookletPageMargin = Make<QDoubleSpinBox>(page, "doubleSpinBox_bookletPageMargin");
    doubleSpinBox_bookletPageMargin->setRange(0.1, 9.99);
    doubleSpinBox_bookletPageMargin->setSingleStep(0.1);
    doubleSpinBox_bookletPageMargin->setGeometry(75, 59, 80, 22);
    auto* label_19 = Make<QLabel>(page, "label_19", Tr("厘米"));
    label_19->setFont(QFont(Tr("宋体"), 9));
    label_19->setGeometry(160, 59, 40, 22);
    stackedWidget->addWidget(page);
    stackedWidget->setCurrentIndex(0);

    // Preview.
    auto* groupBox_4 = Make<QGroupBox>(this, "groupBox_4");
    groupBox_4->setTitle(Tr("打印预览"));
    groupBox_4->setGeometry(420, 5, 280, 545);
    auto* grid = [&] {
        auto* row = new QWidget(groupBox_4);
        row->setGeometry(10, 20, 260, 60);
        return row;
    }();
    Make<QLabel>(grid, "label_21", Tr("文档："))->setGeometry(0, 0, 45, 18);
    label_docSize = Make<QLabel>(grid, "label_docSize", QStringLiteral("TextLabel"));
    label_docSize->setGeometry(45, 0, 215, 18);
    Make<QLabel>(grid, "label_22", Tr("纸张："))->setGeometry(0, 20, 45, 18);
    label_paperSize = Make<QLabel>(grid, "label_paperSize", QStringLiteral("TextLabel"));
    label_paperSize->setGeometry(45, 20, 215, 18);
    label_23 = Make<QLabel>(grid, "label_23", Tr("缩放："));
    label_23->setGeometry(0, 40, 45, 18);
    label_zoomScale = Make<QLabel>(grid, "label_zoomScale", QStringLiteral("TextLabel"));
    label_zoomScale->setGeometry(45, 40, 215, 18);
    m_preview = new CQD_PrintPreview(groupBox_4);
    m_preview->setObjectName(QStringLiteral("preview"));
    // 240 x 340 is the box that PreviewSizeFor fits a paper into. UpdatePreviewSize later resizes
    // the widget within it while the top left corner stays put.
    m_preview->setGeometry(20, 82, 240, 340);
    pushButton_prevPage = Make<QPushButton>(groupBox_4, "pushButton_prevPage", QStringLiteral("<"));
    pushButton_prevPage->setGeometry(20, 470, 30, 24);
    pushButton_prevPage->setAutoDefault(false);
    horizontalSlider = Make<QSlider>(groupBox_4, "horizontalSlider");
    horizontalSlider->setOrientation(Qt::Horizontal);
    horizontalSlider->setGeometry(55, 472, 170, 20);
    pushButton_nextPage = Make<QPushButton>(groupBox_4, "pushButton_nextPage", QStringLiteral(">"));
    pushButton_nextPage->setGeometry(230, 470, 30, 24);
    pushButton_nextPage->setAutoDefault(false);
    label_pagesInfo = Make<QLabel>(groupBox_4, "label_pagesInfo", QStringLiteral("TextLabel"));
    label_pagesInfo->setAlignment(Qt::AlignCenter);
    label_pagesInfo->setGeometry(20, 500, 240, 20);

    // Rotation, centring, duplex.
    auto* groupBox_5 = Make<QGroupBox>(this, "groupBox_5");
    groupBox_5->setGeometry(10, 495, 400, 90);
    checkBox_autoRotate = Make<QCheckBox>(groupBox_5, "checkBox_autoRotate", Tr("自动旋转"));
    checkBox_autoRotate->setGeometry(10, 10, 100, 22);
    checkBox_autoCenter = Make<QCheckBox>(groupBox_5, "checkBox_autoCenter", Tr("自动居中"));
    checkBox_autoCenter->setGeometry(120, 10, 100, 22);
    checkBox_duplex = Make<QCheckBox>(groupBox_5, "checkBox_duplex", Tr("双面打印"));
    checkBox_duplex->setGeometry(10, 40, 100, 22);
    radioButton_longside = Make<QRadioButton>(groupBox_5, "radioButton_longside", Tr("长边装订"));
    radioButton_longside->setGeometry(120, 40, 100, 22);
    radioButton_shortside = Make<QRadioButton>(groupBox_5, "radioButton_shortside", Tr("短边装订"));
    radioButton_shortside->setGeometry(230, 40, 100, 22);

    pushButton_OK = Make<QPushButton>(this, "pushButton_OK", Tr("确定"));
    pushButton_OK->setGeometry(520, 595, 80, 28);
    pushButton_Cancel = Make<QPushButton>(this, "pushButton_Cancel", Tr("取消"));
    pushButton_Cancel->setGeometry(615, 595, 80, 28);
    // In a dialog, Enter presses an auto-default button. Without these two calls, finishing a
    // number or a page range with Enter could start the print or throw the choices away.
    pushButton_OK->setAutoDefault(false);
    pushButton_Cancel->setAutoDefault(false);
}

void PrinterDialog::Tell(const QString& text) {
    // A callback, when set, takes the place of the message box, so the dialog can report without
    // opening a modal window.
    if (m_message)
        m_message(text);
    else
        ShowMessageBox(nullptr, text, kIconInformation);
}

// Gives 0 both without an engine or document and for a negative count, so callers can loop up to
// it or compare with it unchecked.
int PrinterDialog::PageCount() const {
    CQD_PrintDocControl* document = m_engine ? m_engine->GetDocControl() : nullptr;
    return document ? std::max(0, document->GetPageCount()) : 0;
}

// Keeps two sets of choices apart. In settings-only mode the dialog edits the group that
// LoadPrintSettings reads, so the keys written here have to match the ones read there.
QString PrinterDialog::Group() const { return m_settingsOnly ? kGroupQuietPrinter : kGroupPrinter; }

// m_settings points to the engine's own record and is no copy, so what a handler writes is what
// the engine works with. A null engine clears both pointers, and the handlers that test them then
// do nothing.
void PrinterDialog::SetPrintEngine(CQD_PrintEngine* engine) {
    m_engine = engine;
    m_settings = engine ? engine->GetSettings() : nullptr;
    if (m_engine && m_settings) InitDialog();
}

// Fills the form in an order where later steps lean on earlier ones: the printer gives resolution
// and paper, the store gives the choices, the range gives the slots, and the scale buttons give
// the print type. Several handlers called on the way end in RefreshPreview, which returns at once
// until m_ready is set near the end. The preview is thus laid out once, from a complete record.
void PrinterDialog::InitDialog() {
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    CQD_PrintDocControl* document = m_engine->GetDocControl();
    m_preview->SetDialog(this);
    if (m_settingsOnly) {
        setWindowTitle(Tr("打印设置"));
        RadioBtn_currentPage->setEnabled(false);
        RadioBtn_pagesRange->setEnabled(false);
        edit_PagesRange->setEnabled(false);
        combBox_subset->setEnabled(false);
    }
    m_settings->previewFirstSlot = 0;
    const QScreen* screen = this->screen();
    // The screen's resolution turns printer pixels into preview pixels, so it has to be in the
    // record before UpdatePreviewSize runs. 96 stands in when there is no screen.
    m_settings->screenDpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    m_settings->screenDpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;

    QStringList names;
    if (printers && printers->LoadPrinters()) {
        printers->GetPrinterNames(names);
        // Adding items to an empty box selects the first one and fires the change handler, which
        // would open that printer before the wanted one is known.
        FlagScope mute(m_reactToChanges, false);
        comboBox_printersName->addItems(names);
    }
    IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr;
    // The printer name comes from "printer" in both modes.
    QString name = store ? store->Value(QStringLiteral("PrinterName"), QString(), kGroupPrinter).toString() : QString();
    // Picks the printer in steps: the stored name, then the one the control already has, then the
    // default. A name that is missing from the list, such as a printer removed since, gives way to
    // the first entry, and an empty list leaves the name empty.
    if (name.isEmpty() && printers) name = printers->PrinterName();
    if (name.isEmpty() && printers) name = printers->GetDefaultPrinterName();
    if (name.isEmpty() || !names.contains(name)) name = names.isEmpty() ? QString() : names.first();
    if (printers) {
        printers->SetPrinterName(name);
        FlagScope mute(m_reactToChanges, false);
        comboBox_printersName->setCurrentIndex(comboBox_printersName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // Opens the printer and measures it into the record; the paper sizes used further down come
    // from here.
    if (!name.isEmpty()) CheckPrinter(name);
    if (printers) {
        printers->SetOrientation(name, m_settings->orientation);
        label_4->setText(printers->GetPrinterStatusText(name));
    }
    {
        FlagScope mute(m_reactToChanges, false);
        LoadDialogSettings();
    }
    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    // An active document decides by its own type, and only without one is the engine's document
    // asked. For this kind the stored print type is overridden with FitPrintMargin.
    if ((active && active->GetDocType() == kPdfKind) || (!active && document && !document->IsOfdDocument()))
        m_settings->SetPrintType(FitPrintMargin);
    doubleSpinBox_pageScale->setValue(100);
    combBox_subset->setCurrentIndex(0);
    {
        FlagScope mute(m_reactToChanges, false);
        // The store keeps the range mode but not the typed text, so a remembered mode 2 opens with
        // the whole document, "1-12" for twelve pages.
        edit_PagesRange->setText(QStringLiteral("%1-%2").arg(1).arg(PageCount()));
    }
    if (QAbstractButton* radio = m_rangeGroup->button(m_settings->rangeMode)) radio->setChecked(true);
    // Checking a radio button in code emits no idClicked, so the handler is called by hand. It
    // fills the engine's slots, which the slider range and the first preview count on.
    pageModeButtonsClicked(m_settings->rangeMode);
    checkBox_autoRotate->setChecked(m_settings->autoRotate);
    checkBox_autoCenter->setChecked(m_settings->autoCenter);
    checkBox_chosePaperByPage->setChecked(m_settings->ChoosesPaperByPage());

    const int limit = document ? document->GetCopiesLimit() : -1;
    // The range comes before the value because a spin box clamps what it is given. A limit then
    // narrows both: a stored 20 with a limit of 5 ends as 5 in the box and in the record. A limit
    // of 0 or less counts as none.
    edit_printCopies->setRange(1, 9999);
    edit_printCopies->setValue(m_settings->copies);
    if (limit > 0) {
        edit_printCopies->setRange(1, limit);
        m_settings->copies = std::min(m_settings->copies, limit);
        edit_printCopies->setValue(m_settings->copies);
    }
    checkBox_collate->setChecked(m_settings->collate != 0);
    UpdateCollateSupport(name);
    int paper = 0;
    // With false as its last argument the call fills in the printer's own value, and the record
    // takes it over only on success.
    if (printers && printers->PaperSize(name, paper, false)) m_settings->paperSize = paper;
    checkBox_printBorder->setChecked(false);

    int scaleId = 1;
    // Turns the print type back into a button id. CustomScale needs the step from 4 to 3, and
    // types without a button of their own fall to the first one.
    switch (m_settings->printType) {
    case ActualSize: scaleId = 0; break;
    case FitPrintMargin: scaleId = 1; break;
    case ZoomToPrintArea: scaleId = 2; break;
    case CustomScale: scaleId = 3; break;
    default: scaleId = 0; break;
    }
    pushButton_Normal->setChecked(true);
    // The radio button must be checked before the two calls below, since printTypeButtonsClicked
    // works out the print type from whichever button is down.
    if (QAbstractButton* radio = m_scaleGroup->button(scaleId)) radio->setChecked(true);
    printTypeButtonsClicked(0);
    printScaleButtonsClicked(scaleId);

    comboBox_pagePrintOrder->setCurrentIndex(m_settings->pageOrder);
    comboBox_pagesPerSheet->setCurrentIndex(m_settings->pagesPerSheetMode);
    edit_spinHorzFacing->setValue(m_settings->horizPageCount);
    edit_spinVertFacing->setValue(m_settings->vertPageCount);
    UpdatePreviewSize();

    checkBox_AnnotPrint->setChecked((m_settings->printContent & kPrintContentAnnotations) != 0);
    checkBox_SignaturePrint->setChecked((m_settings->printContent & kPrintContentSeals) != 0);
    checkBox_TemplatePrint->setChecked((m_settings->printContent & kPrintContentTemplates) != 0);
    checkBox_grayPrint->setChecked(m_settings->gray);
    checkBox_grayPrint->setEnabled(!m_settings->grayLocked);
    {
        FlagScope mute(m_reactToChanges, false);
        // Muted, because a change of range or value would otherwise reach the slider's handler and
        // start a refresh.
        horizontalSlider->setRange(0, std::max(0, m_engine->SlotCount() - 1));
        horizontalSlider->setValue(m_settings->previewFirstSlot);
    }
    m_engine->ResetPaperCodes();
    // From here on handlers may lay out and draw. Without a printer there is no paper to lay out
    // on, so the controls are disabled instead.
    if (comboBox_printersName->count() > 0) {
        m_ready = true;
        RefreshPreview();
    } else {
        DisableControls();
    }
}

// Copies the stored group into both the record and the widgets. The caller mutes m_reactToChanges
// around it and afterwards runs the button handlers, which derive the final type and layout mode
// from what was read.
void PrinterDialog::LoadDialogSettings() {
    IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr;
    if (!store) return;
    const QString group = Group();
    auto value = [&](const char* key, const QVariant& fallback) {
        return store->Value(QString::fromLatin1(key), fallback, group);
    };
    PrintJobSettings& s = *m_settings;
    s.collate = value("Collate", false).toBool() ? 1 : 0;
    // Gray fixed by the caller wins over the stored choice.
    if (!s.grayLocked) s.gray = value("Gray", false).toBool();
    s.printContent = static_cast<int>(
        static_cast<uint32_t>(value("PrintContent", static_cast<qulonglong>(static_cast<uint32_t>(s.printContent)))
                                  .toULongLong() &
                              0xFFFFFFFFu));
    // Clamped because the number serves as a button id, and the group has no button beyond 2.
    s.rangeMode = std::clamp(value("PrintPageRange", 0).toInt(), 0, 2);
    s.reversePages = value("ReversePages", false).toBool();
    reversePages->setChecked(s.reversePages);
    // The fallback has two parts, so an empty store selects ActualSize with mode 1. The mode does
    // not last: InitDialog runs the scale handlers, and SetPrintType there makes it equal to the
    // type.
    const QStringList scaleType = value("PrintScaleType", QStringLiteral("0,1")).toString().split(QLatin1Char(','));
    if (scaleType.size() == 2) {
        bool typeOk = false, modeOk = false;
        const int type = scaleType[0].trimmed().toInt(&typeOk);
        const int mode = scaleType[1].trimmed().toInt(&modeOk);
        if (typeOk && modeOk) {
            s.printType = type;
            s.layoutMode = mode;
        }
        // Only the normal types can be chosen here.
        if (s.printType == MultiPages || s.printType == LargePage || s.printType == Booklet || s.printType < 0 ||
            s.printType > Booklet)
            s.printType = s.layoutMode = FitPrintMargin;
        // A single page opens fitted to the print margin whatever type was stored.
        if (PageCount() == 1) s.printType = s.layoutMode = FitPrintMargin;
    }
    // Kept in percent beside the record, because scaleFactor is overwritten from it each time
    // custom scale is chosen. That way the user's percentage survives a switch to another scale
    // and back.
    m_customScalePercent = value("PrintScale/CustomScale", 100).toFloat();
    s.paperSizeByPage = value("PrintScale/PaperSizeByPage", true).toBool();
    m_largePageScalePercent = value("LargePage/PageScale", 100).toFloat();
    // The clamps here and below keep a stored number usable as a list index or a page count: a
    // page order of 7 becomes 3, and a column count of 0 becomes 1, so no grid is left without
    // cells.
    s.pageOrder = std::clamp(value("MultiPages/PageOrder", 0).toInt(), 0, 3);
    comboBox_pagePrintOrder->setCurrentIndex(s.pageOrder);
    s.pagesPerSheetMode = std::clamp(value("MultiPages/PagesPerSheetMode", 1).toInt(), 0, 5);
    comboBox_pagesPerSheet->setCurrentIndex(s.pagesPerSheetMode);
    s.horizPageCount = std::clamp(value("MultiPages/HorizPageCount", 2).toInt(), 1, 99);
    edit_spinHorzFacing->setValue(s.horizPageCount);
    s.vertPageCount = std::clamp(value("MultiPages/VertPageCount", 2).toInt(), 1, 99);
    edit_spinVertFacing->setValue(s.vertPageCount);
    s.printBorder = value("MultiPages/PrintBorder", false).toBool();
    s.bookletCover = std::clamp(value("booklet/Cover", 1).toInt(), 0, 1);
    comboBox_cover->setCurrentIndex(s.bookletCover);
    s.bookletSubset = std::clamp(value("booklet/Subset", 0).toInt(), 0, 2);
    comboBox_bookletSubset->setCurrentIndex(s.bookletSubset);
    doubleSpinBox_multiPageMargin->setValue(value("MultiPages/Margins", QStringLiteral("0.1")).toDouble());
    doubleSpinBox_bookletPageMargin->setValue(value("booklet/Margins", QStringLiteral("0.1")).toDouble());
    if (s.printType == MultiPages) s.pageGapCm = static_cast<float>(doubleSpinBox_multiPageMargin->value());
    if (s.printType == Booklet) s.pageGapCm = static_cast<float>(doubleSpinBox_bookletPageMargin->value());
    s.autoCenter = value("AutoCenter", true).toBool();
    s.autoRotate = value("AutoRotate", true).toBool();
    // The copies OK stored last time (InitDialog keeps them within what
    // the document allows).
    s.copies = std::max(1, value("PrintCopiesPrintDuplex", s.copies).toInt());
}

// Uses the same keys as LoadDialogSettings, so a key changed in one has to change in the other.
// For the paper per page it stores the result of ChoosesPaperByPage and not the bare flag, which
// means a job with custom scale saves false.
void PrinterDialog::SaveDialogSettings() {
    IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr;
    if (!store) return;
    const QString group = Group();
    const PrintJobSettings& s = *m_settings;
    auto set = [&](const char* key, const QVariant& value) { store->SetValue(QString::fromLatin1(key), value, group); };
    set("Collate", s.collate);
    set("Gray", s.gray);
    set("PrintContent", static_cast<qulonglong>(static_cast<uint32_t>(s.printContent)));
    int range = 0;
    // In settings-only mode the range controls are disabled and silent printing takes every page,
    // so 0 is stored whatever the buttons show.
    if (!m_settingsOnly) range = RadioBtn_currentPage->isChecked() ? 1 : RadioBtn_pagesRange->isChecked() ? 2 : 0;
    set("PrintPageRange", range);
    set("ReversePages", reversePages->isChecked());
    set("PrintScaleType", QStringLiteral("%1,%2").arg(s.printType).arg(s.layoutMode));
    set("PrintScale/CustomScale", m_customScalePercent);
    set("PrintScale/PaperSizeByPage", s.ChoosesPaperByPage());
    set("LargePage/PageScale", m_largePageScalePercent);
    set("MultiPages/PageOrder", s.pageOrder);
    set("MultiPages/PagesPerSheetMode", s.pagesPerSheetMode);
    set("MultiPages/HorizPageCount", s.horizPageCount);
    set("MultiPages/VertPageCount", s.vertPageCount);
    set("MultiPages/PrintBorder", s.printBorder);
    set("MultiPages/Margins", doubleSpinBox_multiPageMargin->value());
    set("booklet/Cover", s.bookletCover);
    set("booklet/Subset", s.bookletSubset);
    set("booklet/Duplex", s.duplexMode);
    set("booklet/Margins", doubleSpinBox_bookletPageMargin->value());
    set("AutoCenter", s.autoCenter);
    set("AutoRotate", s.autoRotate);
    set("PrinterName", comboBox_printersName->currentText());
    set("PrintCopiesPrintDuplex", edit_printCopies->text().toInt());
}

// Besides answering, it leaves its mark: success writes the device's resolution and paper into the
// record, and failure disables the controls and tells the user. Callers that go on to query the
// printer should do so after a true.
bool PrinterDialog::CheckPrinter(const QString& name) {
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    if (printers && printers->CreatePrinterDC(name, -1)) {
        printers->QueryDeviceMetrics(*m_settings);
        return true;
    }
    DisableControls();
    comboBox_printersName->setEnabled(true);
    Tell(Tr("当前打印机不可用。请重新安装该打印机或者选择其它的打印机！"));
    return false;
}

// The printer list, OK and Cancel are left out, so the user can still pick another printer or
// leave.
void PrinterDialog::DisableControls() {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             btn_printProperty, edit_printCopies, checkBox_collate, checkBox_grayPrint, combBox_subset, reversePages,
             RadioBtn_AllPages, RadioBtn_currentPage, RadioBtn_pagesRange, edit_PagesRange, checkBox_AnnotPrint,
             checkBox_SignaturePrint, checkBox_TemplatePrint, radioButton_none, radioButton_fitPrintMargin,
             radioButton_zoom2PrintArea, radioButton_customScale, stackedWidget, checkBox_autoRotate,
             checkBox_autoCenter, pushButton_prevPage, pushButton_nextPage, horizontalSlider})
        widget->setEnabled(false);
}

// The result of Copies tells whether the printer offers a count at all, and the argument brings
// back its present one. Where it offers none, the box is locked and both it and the record go to
// 1, so the two cannot disagree.
void PrinterDialog::UpdateCopiesSupport(const QString& name) {
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    int copies = m_settings->copies;
    if (printers && printers->Copies(name, copies, false)) {
        edit_printCopies->setValue(copies);
        m_settings->copies = copies;
        const int limit = m_engine->GetDocControl() ? m_engine->GetDocControl()->GetCopiesLimit() : -1;
        if (limit > 0) {
            edit_printCopies->setRange(1, limit);
            edit_printCopies->setValue(limit);
            m_settings->copies = limit;
        }
    } else {
        edit_printCopies->setEnabled(false);
        edit_printCopies->setValue(1);
        m_settings->copies = 1;
    }
}

void PrinterDialog::UpdateCollateSupport(const QString& name) {
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    bool collate = m_settings->collate != 0;
    if (printers && printers->Collate(name, collate, false)) {
        checkBox_collate->setEnabled(true);
        // Has to come before setChecked, which a button that is not checkable ignores. The
        // property also serves as a memory of the printer's support: UpdateNavigation enables the
        // box only if it is checkable and more than one copy is asked for.
        checkBox_collate->setCheckable(true);
        checkBox_collate->setChecked(collate);
        m_settings->collate = collate ? 1 : 0;
    } else {
        checkBox_collate->setEnabled(false);
        checkBox_collate->setCheckable(false);
        m_settings->collate = 0;
    }
}

void PrinterDialog::UpdateDuplexSupport(const QString& name) {
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    int duplex = m_settings->duplexMode;
    // Without support the record goes back to one-sided; otherwise a mode chosen for the former
    // printer would be sent to this one by OK.
    if (!printers || !printers->Duplex(name, duplex, false)) {
        checkBox_duplex->setEnabled(false);
        checkBox_duplex->setChecked(false);
        m_settings->duplexMode = 1;
        return;
    }
    checkBox_duplex->setEnabled(true);
    if (duplex == 1) {
        checkBox_duplex->setChecked(false);
    } else if (duplex == 2 || duplex == 3) {
        // setChecked emits no clicked signal, so on_checkBox_duplex_clicked does not run and the
        // mode is written to the record here: 2 for the long edge, 3 for the short one.
        checkBox_duplex->setChecked(true);
        m_settings->duplexMode = duplex;
        (duplex == 2 ? radioButton_longside : radioButton_shortside)->setChecked(true);
    }
}

void PrinterDialog::on_comboBox_printersName_currentIndexChanged(int /*index*/) {
    // InitDialog mutes this while it fills and sets the list, as it does these steps itself.
    if (!m_reactToChanges || !m_engine) return;
    const QString name = comboBox_printersName->currentText();
    // A printer that cannot be opened ends the change here, before SetPrinterName, so the printer
    // control keeps the former name.
    if (!CheckPrinter(name)) return;
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    label_4->setText(printers->GetPrinterStatusText(name));
    printers->SetPrinterName(name);
    m_engine->ResetPaperCodes();
    // These three read the new printer's own settings into the record, so copies, collation and
    // duplex chosen for the former printer are replaced. They come before RefreshPreview, which
    // bases the collate box on the result.
    UpdateCopiesSupport(name);
    UpdateCollateSupport(name);
    UpdateDuplexSupport(name);
    int paper = 0;
    if (printers->PaperSize(name, paper, false)) m_settings->paperSize = paper;
    RefreshPreview();
}

// valueChanged also fires for setValue in code, unlike the clicked signals, so the record follows
// the box in both cases. Collating means nothing for a single copy.
void PrinterDialog::on_edit_printCopies_valueChanged(int value) {
    if (!m_settings) return;
    m_settings->copies = value;
    checkBox_collate->setEnabled(value > 1);
}

void PrinterDialog::on_checkBox_collate_clicked(bool checked) {
    if (m_settings) m_settings->collate = checked ? 1 : 0;
}

void PrinterDialog::on_checkBox_duplex_clicked(bool checked) {
    if (!m_settings) return;
    radioButton_longside->setEnabled(checked);
    radioButton_shortside->setEnabled(checked);
    if (checked) {
        // Neither edge may be chosen yet when duplex is first switched on. Choosing the long edge
        // gives the line below a definite answer, 2, where it would otherwise read as 3.
        if (!radioButton_longside->isChecked() && !radioButton_shortside->isChecked())
            radioButton_longside->setChecked(true);
        m_settings->duplexMode = radioButton_longside->isChecked() ? 2 : 3;
    } else {
        m_settings->duplexMode = 1;
    }
}

void PrinterDialog::on_radioButton_longside_clicked(bool /*checked*/) {
    if (m_settings) m_settings->duplexMode = 2;
}

void PrinterDialog::on_radioButton_shortside_clicked(bool /*checked*/) {
    if (m_settings) m_settings->duplexMode = 3;
}

// Checks first, then stores, hands over and prints. The early returns leave the dialog open with
// nothing saved. In settings-only mode the work ends with the store and the printer's device
// settings, and no sheet is laid out.
void PrinterDialog::on_pushButton_OK_clicked() {
    CQD_PrintDocControl* document = m_engine ? m_engine->GetDocControl() : nullptr;
    if (!document) return;
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    // A range that leaves no page prints nothing: say so and stay.
    if (!m_settingsOnly && m_engine->SlotCount() == 0) {
        Tell(Tr("所选范围内没有可打印的页面。"));
        return;
    }
    if (!printers || comboBox_printersName->count() == 0) return;
    SaveDialogSettings();
    const QString name = comboBox_printersName->currentText();
    printers->SetPrinterName(name);
    // With true as the last argument the calls hand the value over instead of asking for it, and
    // CommitDevMode follows once the three are set. They get locals because the same functions
    // write to their argument when asking, and the record should not change under the job.
    int copies = edit_printCopies->text().toInt();
    printers->Copies(name, copies, true);
    bool collate = checkBox_collate->isChecked();
    printers->Collate(name, collate, true);
    int duplex = m_settings->duplexMode;
    printers->Duplex(name, duplex, true);
    printers->CommitDevMode(name);
    if (!m_settingsOnly) {
        // The page the preview showed is no print setting: the job lays out
        // its own sheets from the first.
        m_settings->previewFirstSlot = 0;
        m_settings->previewSheet = 0;
        // Sheets, slot geometry and rotation run in the same order as in RefreshPreview, now from
        // the first sheet. Tiles, print scales and the papers of the pages follow, which
        // RefreshPreview leaves out.
        m_engine->PrepareSheets();
        m_engine->LoadSlotGeometry();
        m_engine->ApplyAutoRotate();
        m_engine->CalcAllTiles();
        m_engine->UpdatePrintScales();
        m_engine->PreparePagePapers(name);
        IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
        m_engine->TakeCoverupSnapshot(active);
        hide();
        m_engine->SetPrinting(true);
        // Embedded, the job runs inside this call without a progress window. Otherwise a thread
        // prints while exec() keeps events flowing; the progress dialog is made before the thread
        // starts, so it exists from the job's first moment.
        if (m_app && m_app->IsEmbedded()) {
            m_engine->PrintDirect();
        } else {
            auto* progress = new CQD_PrintProgressDialog(m_engine, this);
            m_engine->StartPrintThread();
            progress->exec();
            delete progress;
        }
    }
    // Comes last because it closes the dialog, and closing deletes it.
    accept();
}

// Builds an event element with name, sender and time as attributes and one parameter child,
// "result" with the text 2. Ownership moves with PostPrintEvent; when there is no provider to take
// the tree, it is freed here, or it would leak.
void PrinterDialog::SendCancelEvent() {
    XK::XmlNodePtr event = XK::XmlNewElement("event");
    if (!event) return;
    XK::XmlSetAttribute(event, "name", L"print");
    XK::XmlSetAttribute(event, "sender", L"KelvaneReader");
    XK::XmlSetAttribute(
        event, "time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdWString());
    XK::XmlNodePtr parameter = XK::XmlNewElement("parameter");
    XK::XmlSetAttribute(parameter, "name", L"result");
    XK::XmlSetText(parameter, L"2");
    XK::XmlAppendChild(event, parameter);
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    if (provider)
        provider->PostPrintEvent(event);
    else
        XK::XmlFreeNode(event);
}

void PrinterDialog::on_pushButton_Cancel_clicked() {
    // Closing deletes the dialog: what the event needs is read first.
    IQD_App* app = m_app;
    reject();
    if (app) SendCancelEvent();
}

bool PrinterDialog::eventFilter(QObject* watched, QEvent* event) {
    // Emptying the box or typing 0 puts 1 back as soon as the key is up, where a spin box alone
    // would wait until editing ends. The event still goes on to the base class, so normal key
    // handling is untouched.
    if (watched == edit_printCopies && event->type() == QEvent::KeyRelease) {
        bool ok = false;
        const int value = edit_printCopies->cleanText().toInt(&ok);
        if (!ok || value == 0) edit_printCopies->setValue(1);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- range, scale and refresh ------------------------------------------------------

void PrinterDialog::ParsePageRange(const QString& text) {
    bool empty = false;
    const std::vector<int> pages = ParsePageRangeText(text, PageCount(), &empty);
    if (empty) return;
    // Clearing first makes the typed range replace the old one instead of adding to it. Repeats
    // are kept, so "2,2" yields two slots for the same page.
    m_engine->ClearSlots();
    for (int page : pages) m_engine->AddPage(page);
}

// Used where a single page is left to print, which has no back side. The record is reset along
// with the widgets, since setChecked runs no clicked handler that would do it.
void PrinterDialog::DuplexOff() {
    checkBox_duplex->setEnabled(false);
    checkBox_duplex->setChecked(false);
    radioButton_longside->setEnabled(false);
    radioButton_shortside->setEnabled(false);
    m_settings->duplexMode = 1;
}

// Rebuilds the engine's slots for a range mode. It first adds the pages of the mode, then removes
// those the subset leaves out, then adapts duplex and reversing to the number of slots left, and
// finally has the layout redone. The range buttons, the range text, the subset list and InitDialog
// all come through here, so slots start from the full range each time.
void PrinterDialog::pageModeButtonsClicked(int mode) {
    if (!m_engine || !m_settings) return;
    const int n = PageCount();
    if (mode == 0) {
        m_settings->rangeMode = 0;
        edit_PagesRange->setEnabled(false);
        {
            // Unmuted, the new text would call this method again with mode 2 and turn the choice
            // of all pages into a typed range.
            FlagScope mute(m_reactToChanges, false);
            edit_PagesRange->setText(QStringLiteral("%1-%2").arg(1).arg(n));
        }
        m_settings->previewSheet = m_settings->previewFirstSlot = 0;
        m_engine->ClearSlots();
        for (int i = 0; i < n; ++i) m_engine->AddPage(i);
        combBox_subset->setEnabled(!m_settingsOnly && n > 1);
        if (n == 1) {
            // The change signal would lead back into this method through the subset handler, so it
            // is blocked and the record is set by hand.
            const QSignalBlocker block(combBox_subset);
            combBox_subset->setCurrentIndex(0);
            m_settings->pageSubset = 0;
        }
        checkBox_duplex->setEnabled(n > 0);
        radioButton_longside->setEnabled(n > 0);
        radioButton_shortside->setEnabled(n > 0);
        if (n == 0) {
            m_settings->duplexMode = 1;
            checkBox_duplex->setChecked(false);
        }
    } else if (mode == 1) {
        DuplexOff();
        m_settings->rangeMode = 1;
        edit_PagesRange->setEnabled(false);
        reversePages->setEnabled(false);
        const int current = m_engine->GetDocControl()->GetCurrentPageIndex();
        {
            FlagScope mute(m_reactToChanges, false);
            edit_PagesRange->setText(QString::number(std::max(0, current) + 1));
        }
        combBox_subset->setEnabled(false);
        m_engine->ClearSlots();
        // An index outside the document is pulled into it: -1, for no current page, adds page
        // index 0, which the box shows as 1.
        if (n > 0) m_engine->AddPage(std::clamp(current, 0, n - 1));
        m_settings->previewSheet = m_settings->previewFirstSlot = 0;
    } else {
        m_settings->rangeMode = 2;
        edit_PagesRange->setEnabled(true);
        combBox_subset->setEnabled(true);
        m_settings->previewFirstSlot = 0;
        const QString text = edit_PagesRange->text();
        if (!text.isEmpty()) {
            ParsePageRange(text);
            m_settings->previewSheet = 0;
        }
        // Decided on the range as typed, before the subset is applied below. A single page could
        // vanish altogether under the odd or even choice, so the subset goes back to all.
        if (m_engine->SlotCount() == 1) {
            const QSignalBlocker block(combBox_subset);
            combBox_subset->setCurrentIndex(0);
            m_settings->pageSubset = 0;
            combBox_subset->setEnabled(false);
            DuplexOff();
        } else {
            checkBox_duplex->setEnabled(true);
            radioButton_longside->setEnabled(true);
            radioButton_shortside->setEnabled(true);
        }
    }
    // The pages to keep are copied out first, because ClearSlots removes the slots being read.
    if ((mode == 0 || mode == 2) && m_settings->pageSubset != 0) {
        // Rebuild without the pages the subset leaves out, order kept.
        std::vector<int> kept;
        for (int i = 0; i < m_engine->SlotCount(); ++i) {
            const int page = m_engine->Slot(i)->pageIndex;
            // A negative index marks a slot without a page, and such fillers are not carried over.
            if (page < 0) continue;
            // The index counts from 0 and the page number from 1, so index 1 is page 2 and even.
            // The number decides and not the place in the range: "2-5" with even pages keeps
            // indexes 1 and 3.
            const bool even = (page + 1) % 2 == 0;
            if ((m_settings->pageSubset == 1 && even) || (m_settings->pageSubset == 2 && !even)) continue;
            kept.push_back(page);
        }
        m_engine->ClearSlots();
        for (int page : kept) m_engine->AddPage(page);
    }
    // Counted again after the subset, which can shrink a longer range to one page, as "1-2" with
    // odd pages does. With a single slot neither duplex nor reversing has a meaning.
    if (m_engine->SlotCount() == 1) {
        DuplexOff();
        reversePages->setEnabled(false);
        reversePages->setChecked(false);
        m_settings->reversePages = false;
        pushButton_Normal->setChecked(true);
    } else if (reversePages->isChecked()) {
        // The layout clears this flag once it has reversed the slots. They have just been rebuilt
        // in forward order, so a checked box has to ask for the reversal again.
        m_settings->reversePages = true;
    }
    if (mode != 1 && m_engine->SlotCount() > 1) reversePages->setEnabled(true);
    // Skipped during InitDialog, which calls the type handler itself once the scale button is set.
    if (m_ready) printTypeButtonsClicked(stackedWidget->currentIndex());
}

void PrinterDialog::on_edit_PagesRange_textChanged(const QString& /*text*/) {
    if (m_reactToChanges) pageModeButtonsClicked(2);
}

void PrinterDialog::on_combBox_subset_currentIndexChanged(int index) {
    if (!m_settings) return;
    m_settings->pageSubset = index;
    if (QAbstractButton* radio = m_rangeGroup->button(m_settings->rangeMode)) radio->setChecked(true);
    // Starts again from the whole range. Filtering the present slots would fail on a change from
    // odd to even, as the even pages are already gone.
    pageModeButtonsClicked(m_settings->rangeMode);
}

void PrinterDialog::on_reversePages_clicked(bool /*checked*/) {
    if (!m_settings) return;
    m_settings->previewFirstSlot = m_settings->previewSheet = 0;
    // Flips the flag instead of copying the box, because the flag asks for one reversal and is
    // cleared when the layout has done it. Ticking sets it and the slots are turned round;
    // unticking finds it cleared, sets it again, and the second reversal restores the order.
    m_settings->reversePages = !m_settings->reversePages;
    RefreshPreview();
}

void PrinterDialog::printContentButtonsClicked(int /*id*/) {
    if (!m_settings) return;
    // Clears just the three bits the boxes stand for, so kPrintContentPage and other bits survive.
    // From 0x1111 with seals unticked the result is 0x1011.
    int content = m_settings->printContent & ~(kPrintContentAnnotations | kPrintContentSeals | kPrintContentTemplates);
    if (checkBox_AnnotPrint->isChecked()) content |= kPrintContentAnnotations;
    if (checkBox_SignaturePrint->isChecked()) content |= kPrintContentSeals;
    if (checkBox_TemplatePrint->isChecked()) content |= kPrintContentTemplates;
    m_settings->printContent = content;
    // Content and gray change what is drawn and not where, so the preview is refreshed directly
    // without a new layout.
    if (m_ready) m_preview->Refresh(false);
}

void PrinterDialog::on_checkBox_grayPrint_clicked(bool checked) {
    if (!m_settings) return;
    m_settings->gray = checked;
    if (m_ready) m_preview->Refresh(false);
}

// Brings the job back to one page a sheet, measures the printer again and takes the print type
// from the scale buttons. The id is not used, so callers may pass what they have.
void PrinterDialog::printTypeButtonsClicked(int /*id*/) {
    if (!m_settings || !m_engine) return;
    stackedWidget->setCurrentIndex(0);
    // Cleared here because SetPrintType sets this flag for MultiPages but does not reset it for
    // other types.
    m_settings->severalPagesPerSheet = 0;
    m_settings->printBorder = false;
    checkBox_printBorder->setChecked(false);
    if (CQD_PrinterControl* printers = m_engine->GetPrinterControl()) {
        const QString name = comboBox_printersName->currentText();
        // Measures on paper code 9, A4, so paper and margins in the record do not stay at what a
        // page-matched paper left behind. RefreshPreview matches a paper again where that is
        // wanted.
        if (!name.isEmpty() && printers->CreatePrinterDC(name, 9)) printers->QueryDeviceMetrics(*m_settings);
    }
    label_23->show();
    label_zoomScale->show();
    checkBox_autoRotate->setEnabled(true);
    checkBox_autoCenter->setEnabled(true);
    // With one page a sheet, the sheet number and the slot number are the same.
    m_settings->previewSheet = m_settings->previewFirstSlot;
    if (radioButton_none->isChecked()) {
        m_settings->SetPrintType(ActualSize);
    } else if (radioButton_fitPrintMargin->isChecked()) {
        m_settings->SetPrintType(FitPrintMargin);
    } else if (radioButton_zoom2PrintArea->isChecked()) {
        m_settings->SetPrintType(ZoomToPrintArea);
    } else if (radioButton_customScale->isChecked()) {
        m_settings->SetPrintType(CustomScale);
        m_settings->scaleFactor = m_customScalePercent / 100.0f;
        checkBox_chosePaperByPage->hide();
        // Without the blocker the value's handler would refresh a second time and store back a
        // percentage rounded to the box's decimals.
        const QSignalBlocker block(doubleSpinBox_customScale);
        doubleSpinBox_customScale->setValue(m_customScalePercent);
    } else {
        radioButton_fitPrintMargin->setChecked(true);
        m_settings->SetPrintType(FitPrintMargin);
    }
    RefreshPreview();
}

// Applies a click on a scale button: ids 0 to 2 are print types as they stand, and 3 stands for
// custom scale. The percent box is enabled for that last one alone, and its handler relies on this
// to tell a user's entry from a displayed value.
void PrinterDialog::printScaleButtonsClicked(int id) {
    if (!m_settings) return;
    m_settings->severalPagesPerSheet = 0;
    checkBox_chosePaperByPage->show();
    if (id >= 0 && id <= 2) {
        doubleSpinBox_customScale->setEnabled(false);
        m_settings->SetPrintType(id);
    } else if (id == 3) {
        doubleSpinBox_customScale->setEnabled(true);
        m_settings->SetPrintType(CustomScale);
        m_settings->scaleFactor = m_customScalePercent / 100.0f;
        checkBox_chosePaperByPage->hide();
        m_settings->paperSizeByPage = false;
        const QSignalBlocker block(doubleSpinBox_customScale);
        doubleSpinBox_customScale->setValue(m_customScalePercent);
    }
    RefreshPreview();
}

void PrinterDialog::on_doubleSpinBox_customScale_valueChanged(double value) {
    // RefreshPreview shows the effective scale in this same box, so a value counts as the user's
    // own only while custom scale is the active choice.
    if (!m_settings || !doubleSpinBox_customScale->isEnabled() || !radioButton_customScale->isChecked()) return;
    // Both forms are kept: 37.5 is remembered as the percentage and goes into the record as 0.375.
    m_customScalePercent = static_cast<float>(value);
    m_settings->scaleFactor = static_cast<float>(value / 100.0);
    RefreshPreview();
}

void PrinterDialog::on_checkBox_chosePaperByPage_clicked(bool checked) {
    if (!m_settings) return;
    m_settings->paperSizeByPage = checked;
    RefreshPreview();
}

void PrinterDialog::on_checkBox_autoRotate_clicked(bool checked) {
    if (!m_settings) return;
    m_settings->autoRotate = checked;
    RefreshPreview();
}

void PrinterDialog::on_checkBox_autoCenter_clicked(bool checked) {
    if (!m_settings) return;
    m_settings->autoCenter = checked;
    RefreshPreview();
}

void PrinterDialog::on_pushButton_prevPage_pressed() {
    if (!m_settings) return;
    const int step = m_settings->SlotsPerSheet(2);
    // The first slot and the sheet move together, so that the slot stays the sheet's number times
    // the slots per sheet. With four pages a sheet, going back from sheet 2 at slot 8 leads to
    // sheet 1 at slot 4.
    m_settings->previewFirstSlot = std::max(0, m_settings->previewFirstSlot - step);
    m_settings->previewSheet = std::max(0, m_settings->previewSheet - 1);
    RefreshPreview();
}

void PrinterDialog::on_pushButton_nextPage_pressed() {
    if (!m_settings || !m_engine) return;
    const int step = m_settings->SlotsPerSheet(2);
    const int sheets = m_engine->SheetCount();
    // Sheets count from 0, so the last one is reached when the number plus one equals the count.
    // The test comes before either value moves, which keeps the pair in step.
    if (m_settings->previewSheet + 1 >= sheets) return;
    m_settings->previewFirstSlot += step;
    m_settings->previewSheet += 1;
    RefreshPreview();
}

void PrinterDialog::on_horizontalSlider_valueChanged(int value) {
    // RefreshPreview moves the slider itself; without the mute that would lead back here and start
    // another refresh.
    if (!m_reactToChanges || !m_settings) return;
    m_settings->previewSheet = value;
    m_settings->previewFirstSlot = value * m_settings->SlotsPerSheet(2);
    RefreshPreview();
}

// The one path from changed settings to a new picture. Sheets and slot geometry come first,
// because the paper is matched to a slot's page. The paper comes before the preview's size, which
// is computed from its measurements. Drawing and navigation then use the finished state. Without
// slots it returns early and leaves the display as it is, and before m_ready is set it does
// nothing.
void PrinterDialog::RefreshPreview() {
    if (!m_ready || !m_engine || !m_settings || m_engine->SlotCount() == 0) return;
    m_engine->PrepareSheets();
    m_engine->LoadSlotGeometry();
    UpdatePreviewPaper();
    m_engine->ApplyAutoRotate();
    UpdatePreviewSize();
    m_preview->Refresh(true);
    UpdateNavigation();

    int index = m_settings->previewFirstSlot;
    const PrintPageSlot* slot = m_engine->Slot(index);
    // A sheet can begin with an empty slot, which has no size or scale to show, so the labels
    // describe the next slot if there is one.
    if (slot && slot->IsBlank() && m_engine->Slot(index + 1)) slot = m_engine->Slot(++index);
    const float scale = m_engine->SlotPrintScale(index);
    const QString text = QString::asprintf("%.2f", static_cast<double>(scale) * 100.0);
    if (m_settings->printType >= ActualSize && m_settings->printType <= CustomScale) {
        // Shows the scale in effect, 94.23 for a factor of 0.9423. Blocking the signal keeps this
        // figure from being taken for a percentage the user typed, which would replace the
        // remembered one.
        const QSignalBlocker block(doubleSpinBox_customScale);
        doubleSpinBox_customScale->setValue(text.toDouble());
        label_zoomScale->setText(text + QStringLiteral("%"));
    }
    const int sheets = m_engine->SheetCount();
    label_pagesInfo->setText(Tr("第%1页 / %2页").arg(m_settings->previewSheet + 1).arg(sheets));
    // Unit 0 is points, 1 is inches and 2 is centimetres, as the formula for the case without an
    // application shows. A page 595 points wide gives 595 * 2.54 / 72 = 20.99 and is shown as
    // 21.0.
    auto centimetres = [this](float value, int from) {
        const float converted = m_app ? m_app->ConvertUnit(value, from, 2)
                                      : (from == 0 ? value * 2.54f / 72.0f : value * 2.54f);
        return FormatCentimetres(converted);
    };
    if (slot) label_docSize->setText(Tr("%1 X %2 厘米").arg(centimetres(slot->widthPt, 0), centimetres(slot->heightPt, 0)));
    // Dividing paper pixels by the resolution gives inches, so the label waits until the printer
    // has been measured.
    if (m_settings->printerDpiX > 0 && m_settings->printerDpiY > 0)
        label_paperSize->setText(
            Tr("%1 X %2 厘米")
                .arg(centimetres(static_cast<float>(m_settings->paperWidth) / static_cast<float>(m_settings->printerDpiX), 1),
                     centimetres(static_cast<float>(m_settings->paperHeight) / static_cast<float>(m_settings->printerDpiY),
                                 1)));
    // A smaller range can also move the slider's value, so both calls need the mute. The slider
    // counts sheets, from 0 to the last.
    FlagScope mute(m_reactToChanges, false);
    horizontalSlider->setRange(0, std::max(0, sheets - 1));
    horizontalSlider->setValue(m_settings->previewSheet);
}

void PrinterDialog::UpdatePreviewPaper() {
    CQD_PrinterControl* printers = m_engine->GetPrinterControl();
    const QString name = printers ? printers->PrinterName() : QString();
    // Unless the paper follows the page, the measurements already in the record stand.
    if (name.isEmpty() || !m_settings->ChoosesPaperByPage()) return;
    int paper = 9;
    if (PrintPageSlot* slot = m_engine->Slot(m_settings->previewFirstSlot)) {
        // Falls back to code 9, A4, when no paper matches the page shown first on the sheet.
        const int matched = m_engine->MatchPaperSize(name, slot);
        if (matched > 0) paper = matched;
    }
    int current = 0;
    // The paper code read into current is not used; a successful answer is merely the condition
    // for opening the printer with the matched paper. Measuring afterwards puts that paper into
    // the record for the preview.
    if (printers->PaperSize(name, current, false) && printers->CreatePrinterDC(name, paper))
        printers->QueryDeviceMetrics(*m_settings);
}

void PrinterDialog::UpdatePreviewSize() {
    float zoom = 1.0f;
    // An A4 sheet of 4960 x 7015 pixels at 600 dpi is 793 x 1122 on a 96 dpi screen and gets a
    // zoom of about 0.303.
    const QSize size = PreviewSizeFor(m_settings->PaperWidthOnScreen(), m_settings->PaperHeightOnScreen(), &zoom);
    // Stored for PreviewGapPx and PreviewEdgePx, so gaps and margins shrink with the page.
    m_settings->previewZoom = zoom;
    // An unmeasured printer gives an empty size, and the widget then keeps the one it has.
    if (!size.isEmpty()) m_preview->resize(size);
    m_preview->update();
}

// Sets the controls from the record after each refresh, so what a handler enabled in passing is
// settled here. A job of one slot has nowhere to move and nothing to reverse.
void PrinterDialog::UpdateNavigation() {
    checkBox_collate->setEnabled(checkBox_collate->isCheckable() && edit_printCopies->value() > 1);
    const int slotCount = m_engine->SlotCount();
    if (slotCount > 1) {
        // The current-page mode prints one page, so its order cannot be turned round.
        reversePages->setEnabled(m_settings->rangeMode != 1);
        horizontalSlider->setEnabled(true);
        pushButton_prevPage->setEnabled(m_settings->previewFirstSlot > 0);
        // Compares with the first slot of the last sheet: three sheets of one page end at slot 2,
        // so the button works at slots 0 and 1.
        pushButton_nextPage->setEnabled(m_settings->previewFirstSlot <
                                        (m_engine->SheetCount() - 1) * m_settings->SlotsPerSheet(2));
    } else {
        reversePages->setEnabled(false);
        horizontalSlider->setEnabled(false);
        pushButton_prevPage->setEnabled(false);
        pushButton_nextPage->setEnabled(false);
    }
}
