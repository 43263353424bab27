/*
 * Moves preference values between the store, the dialog's controls and the running program.
 * LoadPages reads the store and Show fills the controls; Values is the reverse of Show, so a new
 * preference has to be added to both. OK takes one snapshot with Values, writes it, hands it to
 * Apply and closes. The two colours live in members because their buttons merely display them.
 * m_loadedCoverupShow and m_refreshView carry over from loading and restoring to Apply, which uses
 * them to decide whether the active view is redrawn.
 */
#include "dialogs/CSettingDlg.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QListWidget>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/WidgetStyles.h"
#include "app/helpers/ColorHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "ui_CSettingDlg.h"

namespace {

// Free functions have no tr() of their own, so the class name is given as the context. Page names
// and list rows both pass through here, which keeps them comparable after translation.
QString Tr(const char* text) { return QCoreApplication::translate("CSettingDlg", text); }

// The stack's pages by their names, in stack order.
const char* const kPageNames[] = {"文档", "阅读", "颜色", "信任", "签章", "套打", "通用"};
// The rows of the page list: the pages "文档" and "套打" have none.
const char* const kRows[] = {"阅读", "颜色", "信任", "签章", "通用"};

// The position in each of these three lists is the value that is stored and applied, so reordering
// entries changes the meaning of saved settings. For example, page layout 2 is "双页".
const char* const kNavPanels[] = {"仅显示页面",         "显示大纲面板和页面", "显示缩略图面板和页面", "显示标引面板和页面",
                                  "显示图层面板和页面", "显示附件面板和页面", "显示书签面板和页面"};
const char* const kPageLayouts[] = {"单页", "单页连续", "双页", "双页连续", "双页(单独显示封面)", "双页连续(单独显示封面)"};
const char* const kZoomModes[] = {"默认", "适合高度", "适合宽度", "适合可视区域"};

}  // namespace

CSettingDlg::CSettingDlg(IQD_App* app, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CSettingDlg>()),
      m_app(app),
      m_store(app ? app->GetRegistryManager() : nullptr),
      m_chooseColour([this](const QColor& current) {
          return QColorDialog::getColor(current, nullptr, QString(), QColorDialog::DontUseNativeDialog);
      }) {
    // The form must exist before anything touches m_ui. The combo boxes are then filled before
    // LoadPages, because Show selects entries by index and an index into an empty box selects
    // nothing.
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (const char* text : kNavPanels) m_ui->comboBox_navPanel->addItem(Tr(text));
    for (const char* text : kPageLayouts) m_ui->comboBox_pageLayout->addItem(Tr(text));
    m_ui->comboBox_navPanel->setCurrentIndex(0);
    m_ui->comboBox_pageLayout->setCurrentIndex(0);
    for (const char* text : kZoomModes) m_ui->comboBox_zoommode->addItem(Tr(text));
    LoadPages();
    // Connected before the rows are added and row 0 is selected, so that this first selection
    // already brings up its page.
    connect(m_ui->listWidget, &QListWidget::currentRowChanged, this, &CSettingDlg::on_setCurrentStackedWidget);
    for (const char* row : kRows) m_ui->listWidget->addItem(Tr(row));
    m_ui->listWidget->setCurrentRow(0);
    ApplyItemViewStyles({m_ui->lineEdit_username, m_ui->spinBox_autosavetime, m_ui->listWidget});
}

// Defined here, where Ui::CSettingDlg is a complete type; the unique_ptr could not delete it from
// the header, which has only a forward declaration.
CSettingDlg::~CSettingDlg() = default;

// The page follows through the list's currentRowChanged signal, so the stack needs no separate
// call.
void CSettingDlg::SetCurrentRow(int row) { m_ui->listWidget->setCurrentRow(row); }

// Matches by text because list rows and stack pages are numbered differently: "颜色" is row 1 but
// page 2, and "通用" is row 4 but page 6. A row whose name is not in kPageNames leaves the current
// page showing.
void CSettingDlg::on_setCurrentStackedWidget(int /*row*/) {
    const QListWidgetItem* item = m_ui->listWidget->currentItem();
    if (!item) return;
    for (int i = 0; i < static_cast<int>(std::size(kPageNames)); ++i) {
        if (item->text() == Tr(kPageNames[i])) {
            m_ui->stackedWidget->setCurrentIndex(i);
            return;
        }
    }
}

void CSettingDlg::LoadPages() {
    // Without a store the controls keep what the form and the constructor gave them.
    if (!m_store) return;
    const PreferenceValues values = LoadPreferenceValues(*m_store, m_app ? m_app->GetUserName() : QString());
    // Kept as the baseline that Apply compares with to see whether the cover-up setting was
    // changed.
    m_loadedCoverupShow = values.coverupShow;
    Show(values);
}

void CSettingDlg::Show(const PreferenceValues& v) {
    Ui::CSettingDlg& ui = *m_ui;
    // The document page.
    ui.checkBox_autosave->setChecked(v.autoSave);
    ui.spinBox_autosavetime->setValue(v.autoSaveMinutes);
    // Set directly because setChecked does not emit clicked, the signal that
    // on_checkBox_autosave_clicked is named for.
    ui.spinBox_autosavetime->setEnabled(v.autoSave);
    ui.checkBox_namesapce->setChecked(v.checkNameSpace);
    ui.checkBox_OFDA->setChecked(v.checkOfdA);
    ui.checkBox_EmbedFont->setChecked(v.saveAsEmbedFont);
    ui.checkBox_Linearize->setChecked(v.saveAsLinearize);
    // Reading.
    ui.comboBox_navPanel->setCurrentIndex(v.navPanel);
    ui.comboBox_pageLayout->setCurrentIndex(v.pageLayout);
    ui.checkBox_fullScreen->setChecked(v.fullScreen);
    ui.checkBox_hideToolbar->setChecked(v.hideToolBar);
    ui.checkBox_hideStatusbar->setChecked(v.hideStatusBar);
    ui.comboBox_zoommode->setCurrentIndex(v.zoomMode);
    ui.doubleSpinBox_zoomto->setValue(v.zoomTo);
    // Set here as well as in the slot, since choosing the index that is already current emits no
    // change signal. The percentage applies to entry 0 alone.
    ui.doubleSpinBox_zoomto->setVisible(v.zoomMode == 0);
    ui.checkBox_recordHistory->setChecked(v.recordHistory);
    // Colours.
    m_pageBgColor = v.pageBgColor;
    m_textColor = v.textColor;
    ShowSwatch(ui.pushButton_pagebgcolor, m_pageBgColor);
    ShowSwatch(ui.pushButton_textcolor, m_textColor);
    ui.checkBox_textcolorcase->setChecked(v.onlyForWB);
    (v.useAppColor ? ui.radio_windows : ui.radio_customcolor)->setChecked(true);
    // Called by hand because a radio button that already has the wanted state emits no toggled
    // signal, and the colour controls would then keep their old enabled state.
    on_radio_customcolor_toggled(!v.useAppColor);
    // Trust, seals, cover-up.
    ui.checkBox_openmedia->setChecked(v.openMediaAsk);
    ui.checkBox_openattachment->setChecked(v.openFAAsk);
    ui.checkBox_openlink->setChecked(v.openLinkAsk);
    ui.checkBox_openverify->setChecked(v.openVerify);
    ui.checkBox_clickverify->setChecked(v.clickVerify);
    ui.checkBox_setgrey->setChecked(v.setGrey);
    ui.checkBox_coverup_show->setChecked(v.coverupShow);
    ui.checkBox_coverup_print->setChecked(v.coverupPrint);
    // Common.
    (v.snapshotToFile ? ui.radioButton_snapshottofile : ui.radioButton_snapshottoclipboard)->setChecked(true);
    ui.lineEdit_username->setText(v.userName);
}

// Reads the controls of the pages without a list row too, so OK writes their loaded values back
// instead of defaults.
PreferenceValues CSettingDlg::Values() const {
    const Ui::CSettingDlg& ui = *m_ui;
    PreferenceValues v;
    v.checkNameSpace = ui.checkBox_namesapce->isChecked();
    v.checkOfdA = ui.checkBox_OFDA->isChecked();
    v.autoSave = ui.checkBox_autosave->isChecked();
    v.autoSaveMinutes = ui.spinBox_autosavetime->value();
    v.saveAsEmbedFont = ui.checkBox_EmbedFont->isChecked();
    v.saveAsLinearize = ui.checkBox_Linearize->isChecked();
    v.navPanel = ui.comboBox_navPanel->currentIndex();
    v.pageLayout = ui.comboBox_pageLayout->currentIndex();
    v.fullScreen = ui.checkBox_fullScreen->isChecked();
    v.hideToolBar = ui.checkBox_hideToolbar->isChecked();
    v.hideStatusBar = ui.checkBox_hideStatusbar->isChecked();
    v.zoomMode = ui.comboBox_zoommode->currentIndex();
    v.zoomTo = static_cast<float>(ui.doubleSpinBox_zoomto->value());
    v.recordHistory = ui.checkBox_recordHistory->isChecked();
    v.useAppColor = ui.radio_windows->isChecked();
    // Taken from the members, as the buttons hold the colour merely as style sheet text.
    v.pageBgColor = m_pageBgColor;
    v.textColor = m_textColor;
    v.onlyForWB = ui.checkBox_textcolorcase->isChecked();
    v.openMediaAsk = ui.checkBox_openmedia->isChecked();
    v.openFAAsk = ui.checkBox_openattachment->isChecked();
    v.openLinkAsk = ui.checkBox_openlink->isChecked();
    v.openVerify = ui.checkBox_openverify->isChecked();
    v.clickVerify = ui.checkBox_clickverify->isChecked();
    v.setGrey = ui.checkBox_setgrey->isChecked();
    v.coverupShow = ui.checkBox_coverup_show->isChecked();
    v.coverupPrint = ui.checkBox_coverup_print->isChecked();
    v.snapshotToFile = ui.radioButton_snapshottofile->isChecked();
    v.userName = ui.lineEdit_username->text();
    return v;
}

void CSettingDlg::ShowSwatch(QWidget* swatch, uint32_t colour) {
    const QColor c = ColorFromBgr(colour);
    swatch->setStyleSheet(QStringLiteral("QPushButton{background-color: rgb(%1, %2, %3);border: 1px solid gray;}")
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue()));
}

// The reference is to one of the colour members, so a choice counts for Values at once but reaches
// the store only with OK. A cancelled chooser returns an invalid colour; that, or the same colour
// again, changes nothing.
void CSettingDlg::ChooseColour(QWidget* swatch, uint32_t& colour) {
    // The chooser can be replaced by an empty function, and calling one would throw.
    if (!m_chooseColour) return;
    const QColor chosen = m_chooseColour(ColorFromBgr(colour));
    if (!chosen.isValid() || BgrOf(chosen) == colour) return;
    colour = BgrOf(chosen);
    ShowSwatch(swatch, colour);
}

void CSettingDlg::on_pushButton_pagebgcolor_clicked() { ChooseColour(m_ui->pushButton_pagebgcolor, m_pageBgColor); }

void CSettingDlg::on_pushButton_textcolor_clicked() { ChooseColour(m_ui->pushButton_textcolor, m_textColor); }

void CSettingDlg::on_radio_customcolor_toggled(bool checked) {
    m_ui->pushButton_pagebgcolor->setEnabled(checked);
    m_ui->pushButton_textcolor->setEnabled(checked);
    m_ui->checkBox_textcolorcase->setEnabled(checked);
}

void CSettingDlg::on_checkBox_autosave_clicked(bool checked) { m_ui->spinBox_autosavetime->setEnabled(checked); }

void CSettingDlg::on_comboBox_zoommode_currentIndexChanged(int index) {
    m_ui->doubleSpinBox_zoomto->setVisible(index == 0);
}

void CSettingDlg::on_pushButton_restore_clicked() {
    // Must be read before LoadPages, which sets the radio buttons anew. If custom colours were
    // selected, the view may be drawn with them, so Apply is told to refresh it.
    const bool programColours = m_ui->radio_windows->isChecked();
    if (m_store) RemovePreferenceGroup(*m_store);
    LoadPages();
    if (!programColours) m_refreshView = true;
}

void CSettingDlg::on_pushButton_cancel_clicked() { reject(); }

void CSettingDlg::on_pushButton_ok_clicked() {
    // One snapshot serves both steps, so what is stored and what is applied cannot differ. Writing
    // comes first, so the store is up to date when Apply makes calls that receive no values, such
    // as StartAutoSaveTimer.
    const PreferenceValues values = Values();
    if (m_store) WritePreferenceValues(*m_store, values);
    Apply(values);
    accept();
}

void CSettingDlg::Apply(const PreferenceValues& v) {
    if (!m_app) return;
    // With no main frame the window settings are skipped, but the user name at the end is still
    // set.
    if (IQD_MainFrame* frame = m_app->GetMainFrame()) {
        frame->StartAutoSaveTimer();
        frame->ApplyNavPanel(v.navPanel);
        frame->ApplyPageLayout(v.pageLayout);
        // Unticked boxes leave full screen, the ribbon and the status bars
        // as they are.
        if (v.fullScreen && frame->GetChildFrameCount() > 0) m_app->EnterFullScreen();
        if (v.hideToolBar) m_app->MinimizeRibbon();
        if (v.hideStatusBar) {
            for (int i = 0; i < frame->GetChildFrameCount(); ++i) {
                IQD_ChildFrame* child = frame->GetChildFrame(i);
                if (QWidget* bar = child ? child->GetStatusBarWidget() : nullptr) bar->hide();
            }
        }
        // The dialog holds a percentage and the frame gets a factor: 150 becomes 1.5.
        frame->ApplyZoom(v.zoomMode, v.zoomTo / 100.0f);
    }
    // The cover-up rectangles' visibility or restored colours show at once
    // in the active OFD view.
    IQD_Base_Document* document = m_app->GetActiveDocument();
    // Redraws only for a changed cover-up setting or after a restore that replaced custom colours,
    // and only when the active document is OFD.
    if ((v.coverupShow != m_loadedCoverupShow || m_refreshView) && document && document->IsOfdDocument()) {
        m_refreshView = false;
        document->UpdateView(true);
        IQD_MainFrame* frame = m_app->GetMainFrame();
        IQD_ChildFrame* active = frame ? frame->GetActiveChildFrame() : nullptr;
        if (QWidget* view = active ? active->GetDisplayView() : nullptr) view->update();
    }
    m_app->SetUserName(v.userName);
}
