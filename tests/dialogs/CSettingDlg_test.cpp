// The preferences dialog on the reader's real main window: what it loads,
// what OK writes (each key with its type), the colour rule, restoring the
// defaults, what it applies to an open document window, and its three
// openers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/CQD_RegistryManager.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/AppCommands.h"
#include "dialogs/CSettingDlg.h"
#include "dialogs/PreferenceValues.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

// Opens the preferences dialog over a real reader window, works its controls by object name, and
// compares the "prefersetting" group in the settings store before and after. Stored values flow
// into the controls when a dialog is built, and OK writes them back and applies them to the
// application, the window and an open document. Colour keys follow a rule of their own: they are
// written when the colour choice has changed. Most tests use the in-memory settings of the
// fixture, while the last one goes through a real INI file. Within a test, settings and window
// state carry over between table cases, so loops reset what they depend on.
const QString kGroup = QStringLiteral("prefersetting");

// The dialog's controls by their object names.
class SettingForm {
public:
    // Keeps a plain pointer and looks each control up anew, so the form must not be used after its
    // dialog is gone.
    explicit SettingForm(QWidget* dialog) : m_dialog(dialog) {}
    QListWidget* listWidget() const { return Get<QListWidget>("listWidget"); }
    QStackedWidget* stackedWidget() const { return Get<QStackedWidget>("stackedWidget"); }
    QComboBox* comboBox_pageLayout() const { return Get<QComboBox>("comboBox_pageLayout"); }
    QComboBox* comboBox_navPanel() const { return Get<QComboBox>("comboBox_navPanel"); }
    QComboBox* comboBox_zoommode() const { return Get<QComboBox>("comboBox_zoommode"); }
    QDoubleSpinBox* doubleSpinBox_zoomto() const { return Get<QDoubleSpinBox>("doubleSpinBox_zoomto"); }
    QCheckBox* checkBox_autosave() const { return Get<QCheckBox>("checkBox_autosave"); }
    QSpinBox* spinBox_autosavetime() const { return Get<QSpinBox>("spinBox_autosavetime"); }
    QCheckBox* checkBox_OFDA() const { return Get<QCheckBox>("checkBox_OFDA"); }
    QRadioButton* radio_windows() const { return Get<QRadioButton>("radio_windows"); }
    QRadioButton* radio_customcolor() const { return Get<QRadioButton>("radio_customcolor"); }
    QPushButton* pushButton_pagebgcolor() const { return Get<QPushButton>("pushButton_pagebgcolor"); }
    QCheckBox* checkBox_textcolorcase() const { return Get<QCheckBox>("checkBox_textcolorcase"); }
    QCheckBox* checkBox_openmedia() const { return Get<QCheckBox>("checkBox_openmedia"); }
    QCheckBox* checkBox_openattachment() const { return Get<QCheckBox>("checkBox_openattachment"); }
    QCheckBox* checkBox_openlink() const { return Get<QCheckBox>("checkBox_openlink"); }
    QCheckBox* checkBox_setgrey() const { return Get<QCheckBox>("checkBox_setgrey"); }
    QCheckBox* checkBox_coverup_show() const { return Get<QCheckBox>("checkBox_coverup_show"); }
    QCheckBox* checkBox_coverup_print() const { return Get<QCheckBox>("checkBox_coverup_print"); }
    QRadioButton* radioButton_snapshottofile() const { return Get<QRadioButton>("radioButton_snapshottofile"); }
    QRadioButton* radioButton_snapshottoclipboard() const { return Get<QRadioButton>("radioButton_snapshottoclipboard"); }
    QLineEdit* lineEdit_username() const { return Get<QLineEdit>("lineEdit_username"); }
    QPushButton* pushButton_ok() const { return Get<QPushButton>("pushButton_ok"); }
    QPushButton* pushButton_cancel() const { return Get<QPushButton>("pushButton_cancel"); }
    QPushButton* pushButton_restore() const { return Get<QPushButton>("pushButton_restore"); }
    QCheckBox* checkBox_hideStatusbar() const { return Get<QCheckBox>("checkBox_hideStatusbar"); }
    QCheckBox* checkBox_fullScreen() const { return Get<QCheckBox>("checkBox_fullScreen"); }
    QCheckBox* checkBox_hideToolbar() const { return Get<QCheckBox>("checkBox_hideToolbar"); }
    QWidget* page_view() const { return Get<QWidget>("page_view"); }
    QWidget* page_colorsetting() const { return Get<QWidget>("page_colorsetting"); }

private:
    template <class T>
    T* Get(const char* name) const {
        T* widget = m_dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QWidget* m_dialog;
};

class SettingDialogTest : public apptest::ReaderWindowTest {
protected:
    // Reads the stored variant directly, under "group/key", so its type can be checked too. An
    // absent key gives an invalid variant, which converts to 0 or false; use HasStored to tell the
    // two apart.
    QVariant Stored(const char* key) { return m_settings->values.value(kGroup + "/" + key); }
    bool HasStored(const char* key) { return m_settings->values.contains(kGroup + "/" + key); }
    // The slash is part of the prefix, so a group whose name merely starts with the same letters
    // is not counted.
    int PreferenceCount() {
        int n = 0;
        for (auto it = m_settings->values.cbegin(); it != m_settings->values.cend(); ++it)
            if (it.key().startsWith(kGroup + "/")) ++n;
        return n;
    }
    // Check boxes and radio buttons take a click on their indicator, not on
    // the empty part of a wide button.
    static void Click(QAbstractButton* button) {
        const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        // A null QPoint makes QTest click the widget's centre, which suits push buttons. For an
        // indicator the point is 8 pixels from the left edge at half height.
        QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(8, button->height() / 2) : QPoint());
    }
};

TEST_F(SettingDialogTest, AnAbsentGroupShowsTheDefaults) {
    CSettingDlg dialog(m_app.get(), m_window.get());
    // Needed for the visibility checks: isVisible is false for every child of a dialog that is not
    // shown.
    dialog.show();
    SettingForm ui(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "偏好设置");
    EXPECT_EQ(dialog.size(), QSize(609, 370));
    EXPECT_EQ(ui.listWidget()->count(), 5);
    EXPECT_EQ(ui.stackedWidget()->currentWidget(), ui.page_view());  // row 0 "阅读"
    EXPECT_EQ(ui.comboBox_pageLayout()->currentIndex(), 1);         // the dialog's own default
    EXPECT_EQ(ui.comboBox_pageLayout()->currentText(), "单页连续");
    EXPECT_EQ(ui.comboBox_navPanel()->currentIndex(), 0);
    EXPECT_EQ(ui.comboBox_zoommode()->currentIndex(), 0);
    EXPECT_TRUE(ui.doubleSpinBox_zoomto()->isVisible());
    EXPECT_DOUBLE_EQ(ui.doubleSpinBox_zoomto()->value(), 100.0);
    EXPECT_FALSE(ui.checkBox_autosave()->isChecked());
    EXPECT_EQ(ui.spinBox_autosavetime()->value(), 3);
    // The minutes can be edited only while auto-save is ticked, and by default it is not.
    EXPECT_FALSE(ui.spinBox_autosavetime()->isEnabled());
    EXPECT_TRUE(ui.checkBox_OFDA()->isChecked());
    EXPECT_TRUE(ui.radio_windows()->isChecked());
    // Swatch and text colour box belong to the custom colours, so they are locked while the
    // program's colours are chosen.
    EXPECT_FALSE(ui.pushButton_pagebgcolor()->isEnabled());
    EXPECT_FALSE(ui.checkBox_textcolorcase()->isEnabled());
    EXPECT_TRUE(ui.checkBox_openmedia()->isChecked() && ui.checkBox_openattachment()->isChecked() &&
                ui.checkBox_openlink()->isChecked());
    EXPECT_TRUE(ui.checkBox_setgrey()->isChecked());
    EXPECT_TRUE(ui.checkBox_coverup_show()->isChecked() && ui.checkBox_coverup_print()->isChecked());
    EXPECT_TRUE(ui.radioButton_snapshottofile()->isChecked());
    // With no stored name the field shows the application's current user name.
    EXPECT_EQ(ui.lineEdit_username()->text(), m_app->GetUserName());
    EXPECT_EQ(PreferenceCount(), 0);  // loading writes nothing
}

TEST_F(SettingDialogTest, StoredValuesShowAsStored) {
    m_settings->SetValue("PageLayout", 4, kGroup);
    m_settings->SetValue("ZoomMode", 2, kGroup);
    // The same setting may be held as an integer, a boolean or text, so loading has to accept each
    // form; 0 here means custom colours.
    m_settings->SetValue("bUseAppColor", 0, kGroup);  // the background menu's integer
    // Colours are stored with red in the lowest byte: 0xCCEDC7 is red 0xC7 = 199, green 0xED =
    // 237, blue 0xCC = 204.
    m_settings->SetValue("PageBgColor", 0xCCEDC7u, kGroup);
    m_settings->SetValue("bAutoSave", "true", kGroup);  // as an INI store gives it back
    m_settings->SetValue("AutoSaveTime", 500, kGroup);  // outside the range: the default
    // There is no such panel entry, so the box falls back to index 0 rather than to an empty
    // selection.
    m_settings->SetValue("NavPanel", 9, kGroup);
    CSettingDlg dialog(m_app.get(), m_window.get());
    dialog.show();
    SettingForm ui(&dialog);
    EXPECT_EQ(ui.comboBox_pageLayout()->currentIndex(), 4);
    EXPECT_EQ(ui.comboBox_zoommode()->currentIndex(), 2);
    EXPECT_FALSE(ui.doubleSpinBox_zoomto()->isVisible());
    EXPECT_TRUE(ui.radio_customcolor()->isChecked());
    EXPECT_TRUE(ui.pushButton_pagebgcolor()->isEnabled());
    EXPECT_TRUE(ui.checkBox_autosave()->isChecked());
    EXPECT_TRUE(ui.spinBox_autosavetime()->isEnabled());
    // The stored 500 is replaced by the default 3 and not cut to the nearest limit.
    EXPECT_EQ(ui.spinBox_autosavetime()->value(), 3);
    EXPECT_EQ(ui.comboBox_navPanel()->currentIndex(), 0);
    // The swatch shows the stored colour, rgb(199, 237, 204).
    dialog.SetCurrentRow(1);
    EXPECT_EQ(ui.stackedWidget()->currentWidget(), ui.page_colorsetting());
    const QImage swatch = ui.pushButton_pagebgcolor()->grab().toImage();
    // Samples the middle pixel of the rendered button, so the check covers what is painted and not
    // a stored value.
    EXPECT_EQ(QColor(swatch.pixel(swatch.width() / 2, swatch.height() / 2)), QColor(199, 237, 204));
}

TEST_F(SettingDialogTest, OkWritesEveryKeyWithItsTypeAndLeavesTheColoursAlone) {
    CSettingDlg dialog(m_app.get(), m_window.get());
    dialog.show();
    SettingForm ui(&dialog);
    Click(ui.checkBox_autosave());
    EXPECT_TRUE(ui.spinBox_autosavetime()->isEnabled());
    ui.spinBox_autosavetime()->setValue(7);
    ui.comboBox_navPanel()->setCurrentIndex(2);
    ui.comboBox_zoommode()->setCurrentIndex(1);
    EXPECT_FALSE(ui.doubleSpinBox_zoomto()->isVisible());
    // The zoom box is hidden in this mode, yet its value is set: it must reach the store as 150
    // all the same.
    ui.doubleSpinBox_zoomto()->setValue(150.0);
    // Ticked by default, so one click turns it off and the expected value is false.
    Click(ui.checkBox_setgrey());
    Click(ui.radioButton_snapshottoclipboard());
    ui.lineEdit_username()->setText("审阅人");
    Click(ui.pushButton_ok());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    struct Expected {
        const char* key;
        QMetaType::Type type;
        QVariant value;
    };
    const Expected expected[] = {
        {"bCheckNameSpace", QMetaType::Bool, false}, {"bCheckOFDA", QMetaType::Bool, true},
        {"bAutoSave", QMetaType::Bool, true},        {"AutoSaveTime", QMetaType::Int, 7},
        {"bSaveasEmbedFont", QMetaType::Bool, false}, {"bSaveasLinearize", QMetaType::Bool, false},
        {"NavPanel", QMetaType::Int, 2},             {"PageLayout", QMetaType::Int, 1},
        {"FullScreen", QMetaType::Bool, false},      {"HideToolBar", QMetaType::Bool, false},
        {"HideStatusBar", QMetaType::Bool, false},   {"ZoomMode", QMetaType::Int, 1},
        // Written whatever the mode.
        {"ZoomTo", QMetaType::Float, 150.0f},        {"RecordHistory", QMetaType::Bool, false},
        {"bOpenMediaAsk", QMetaType::Bool, true},    {"bOpenFAAsk", QMetaType::Bool, true},
        {"bOpenLinkAsk", QMetaType::Bool, true},     {"bOpenVerify", QMetaType::Bool, false},
        {"bClickVerify", QMetaType::Bool, false},    {"bSetGrey", QMetaType::Bool, false},
        {"bCoverupPrint_Show", QMetaType::Bool, true}, {"bCoverupPrint_Print", QMetaType::Bool, true},
        {"bSnapshotToFile", QMetaType::Bool, false}, {"qsUserName", QMetaType::QString, QString("审阅人")},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        ASSERT_TRUE(HasStored(e.key));
        // The type is checked on its own because comparing variants converts between numeric
        // types: a double 150 would equal the float 150, and an integer 1 would equal true.
        EXPECT_EQ(Stored(e.key).typeId(), e.type);
        EXPECT_EQ(Stored(e.key), e.value);
    }
    // No colour control was touched, so none of the five colour keys may appear, not even with
    // default values.
    for (const char* colourKey : {"bUseAppColor", "ColorMode", "PageBgColor", "TextColor", "bOnlyForWB"})
        EXPECT_FALSE(HasStored(colourKey)) << colourKey;
    // Together with the loop above this proves the set is exact: all expected keys are there and
    // no other key was added to the group.
    EXPECT_EQ(PreferenceCount(), static_cast<int>(std::size(expected)));
    // Applied at once: the auto-save timer runs every 7 minutes, the name is
    // the application's.
    ASSERT_NE(m_window->AutoSaveTimer(), nullptr);
    // The interval is in milliseconds: 7 minutes are 420000.
    EXPECT_EQ(m_window->AutoSaveTimer()->interval(), 7 * 60000);
    EXPECT_EQ(m_app->GetUserName(), "审阅人");
}

TEST_F(SettingDialogTest, ColourKeysFollowTheChoice) {
    struct Case {
        const char* name;
        bool storedCustom;       // custom colours stored before
        bool chooseCustom;       // the radio chosen at the end
        bool pickRed;            // the background swatch set to red
        bool wantWritten;
        int wantMode;
    };
    // Mode 3 stands for custom colours and 0 for the program's. What counts is the state at OK:
    // red picked and then given up for the program's colours writes nothing, while leaving stored
    // custom colours writes mode 0.
    const Case cases[] = {
        {"program colours kept", false, false, false, false, 0},
        {"custom chosen, red background", false, true, true, true, 3},
        {"custom, swatch changed, back to program colours", false, false, true, false, 0},
        {"custom kept, nothing changed", true, true, false, false, 0},
        {"custom kept, red background", true, true, true, true, 3},
        {"custom to program colours", true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings object is shared by all cases, so keys written by the previous one must go
        // before the next is set up.
        m_settings->values.clear();
        if (c.storedCustom) {
            m_settings->SetValue("bUseAppColor", false, kGroup);
            m_settings->SetValue("PageBgColor", 0xCCEDC7u, kGroup);
            // A marker more than a setting: the expected writes store 0 or 3, so a 2 found after
            // OK shows that the colour keys were left alone.
            m_settings->SetValue("ColorMode", 2, kGroup);
        }
        CSettingDlg dialog(m_app.get(), m_window.get());
        // Answers in place of the colour dialog, which would otherwise wait for a user.
        dialog.SetColourChooser([](const QColor&) { return QColor(255, 0, 0); });
        // The colour page must be in front for its buttons to take clicks.
        dialog.SetCurrentRow(1);
        dialog.show();
        SettingForm ui(&dialog);
        if (c.pickRed) {
            // The swatch is enabled under custom colours only, so that radio button is clicked
            // first even in the case that ends on the program's colours.
            Click(ui.radio_customcolor());
            Click(ui.pushButton_pagebgcolor());
            const QImage swatch = ui.pushButton_pagebgcolor()->grab().toImage();
            EXPECT_EQ(QColor(swatch.pixel(swatch.width() / 2, swatch.height() / 2)), QColor(255, 0, 0));
        }
        // Clicking a radio button that is already chosen changes nothing, so "custom kept" really
        // is an unchanged choice.
        Click(c.chooseCustom ? ui.radio_customcolor() : ui.radio_windows());
        Click(ui.pushButton_ok());
        // With custom colours stored beforehand the key always exists, so its value must tell;
        // otherwise its mere presence does.
        const bool written = c.storedCustom ? Stored("ColorMode").toInt() != 2 : HasStored("ColorMode");
        EXPECT_EQ(written, c.wantWritten);
        if (!c.wantWritten) continue;
        EXPECT_EQ(Stored("ColorMode"), QVariant(c.wantMode));
        EXPECT_EQ(Stored("bUseAppColor"), QVariant(c.wantMode == 0));
        EXPECT_EQ(Stored("bUseAppColor").typeId(), QMetaType::Bool);
        EXPECT_EQ(Stored("PageBgColor").typeId(), QMetaType::UInt);
        // Red is 0x0000FF because red sits in the lowest byte. When the stored custom colours are
        // given up without a new pick, the old background 0xCCEDC7 is written again and so is kept
        // for later.
        const uint wantBackground = c.pickRed ? 0x0000FFu : (c.storedCustom ? 0xCCEDC7u : 0xFFFFFFu);
        EXPECT_EQ(Stored("PageBgColor").toUInt(), wantBackground);
        EXPECT_EQ(Stored("TextColor"), QVariant(0u));
        EXPECT_EQ(Stored("bOnlyForWB"), QVariant(false));
    }
}

TEST_F(SettingDialogTest, RestoringDefaultsRemovesTheGroupAndCancelKeepsItRemoved) {
    m_settings->SetValue("PageLayout", 3, kGroup);
    // Shows that restoring removes the whole group and not just the keys the dialog has controls
    // for.
    m_settings->SetValue("bShowSnapShotMsg", false, kGroup);  // not on the dialog
    m_settings->SetValue("bSetGrey", false, kGroup);
    m_settings->SetValue("RecentFileList", QStringList{"/x.ofd"}, "RecentUse");
    CSettingDlg dialog(m_app.get(), m_window.get());
    dialog.show();
    SettingForm ui(&dialog);
    EXPECT_EQ(ui.comboBox_pageLayout()->currentIndex(), 3);
    EXPECT_FALSE(ui.checkBox_setgrey()->isChecked());
    Click(ui.pushButton_restore());
    // The group is gone at the click on restore, without waiting for OK.
    EXPECT_EQ(PreferenceCount(), 0);
    // Other groups, such as the recent files, must survive.
    EXPECT_TRUE(m_settings->values.contains("RecentUse/RecentFileList"));
    EXPECT_EQ(ui.comboBox_pageLayout()->currentIndex(), 1);
    EXPECT_TRUE(ui.checkBox_setgrey()->isChecked());
    Click(ui.pushButton_cancel());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel does not put the removed values back.
    EXPECT_EQ(PreferenceCount(), 0);
}

TEST_F(SettingDialogTest, OkAppliesLayoutZoomAndStatusBarsToAnOpenWindow) {
    m_settings->SetValue("PageLayout", 1, kGroup);
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(krtest::SampleFile("pages.ofd"))))
        << m_messages.join('\n').toStdString();
    IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
    ASSERT_NE(frame, nullptr);
    // The dialog's index and the frame's layout mode are numbered differently: index 1 is mode 2,
    // and index 2, chosen below, is mode 1. Passing one for the other would select the wrong
    // layout.
    EXPECT_EQ(frame->GetLayoutMode(), 2);  // "PageLayout" 1: one page, continuous
    QWidget* statusBar = frame->GetStatusBarWidget();
    ASSERT_NE(statusBar, nullptr);
    EXPECT_TRUE(statusBar->isVisible());

    CSettingDlg dialog(m_app.get(), m_window.get());
    dialog.show();
    SettingForm ui(&dialog);
    EXPECT_EQ(ui.comboBox_pageLayout()->currentIndex(), 1);
    ui.comboBox_pageLayout()->setCurrentIndex(2);  // two pages
    ui.comboBox_zoommode()->setCurrentIndex(3);    // the whole page
    Click(ui.checkBox_hideStatusbar());
    Click(ui.pushButton_ok());
    EXPECT_EQ(frame->GetLayoutMode(), 1);
    // Zoom modes are translated as well: entry 3 of the box becomes mode 5 in the frame.
    EXPECT_EQ(frame->GetZoomMode(), 5);
    EXPECT_FALSE(statusBar->isVisible());

    // Unticked, the box shows no hidden status bar again.
    CSettingDlg again(m_app.get(), m_window.get());
    again.show();
    // The new dialog loads the stored tick, so this click removes it.
    Click(SettingForm(&again).checkBox_hideStatusbar());
    Click(SettingForm(&again).pushButton_ok());
    EXPECT_FALSE(statusBar->isVisible());
}

// "全屏" enters full screen only over a document window; "隐藏工具栏" folds
// the ribbon to its tabs. Unticked, neither leaves full screen nor unfolds
// the ribbon.
TEST_F(SettingDialogTest, OkAppliesFullScreenAndTheFoldedRibbon) {
    struct Case {
        const char* name;
        bool withDocument;
        bool fullScreen, hideToolbar;
        bool wantFullScreen, wantFolded;
    };
    // In the third case the setting is stored although nothing goes full screen, since there is no
    // document window. Folding the ribbon does not depend on a document.
    const Case cases[] = {
        {"nothing ticked", true, false, false, false, false},
        {"full screen over a document", true, true, false, true, false},
        {"full screen without a document", false, true, false, false, false},
        {"ribbon folded", false, false, true, false, true},
        {"ribbon folded over a document", true, false, true, false, true},
        {"both", true, true, true, true, true},
    };
    CQD_RibbonBar* ribbon = m_window->UIMgr()->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all cases, so documents, full screen and the folded ribbon are undone
        // before each of them.
        m_window->CloseAllChildFrames();
        m_app->ExitFullScreen();
        ribbon->Minimize(false);
        ASSERT_FALSE(m_window->isFullScreen());
        // Measured while the ribbon is known to be unfolded, as the yardstick for the folded
        // height below.
        const int unfoldedHeight = ribbon->sizeHint().height();
        if (c.withDocument)
            ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(krtest::SampleFile("pages.ofd"))))
                << m_messages.join('\n').toStdString();
        CSettingDlg dialog(m_app.get(), m_window.get());
        dialog.show();
        SettingForm ui(&dialog);
        // A click toggles, so this relies on the box starting unticked; the second dialog at the
        // end of the previous case leaves both settings stored as false.
        if (c.fullScreen) Click(ui.checkBox_fullScreen());
        if (c.hideToolbar) Click(ui.checkBox_hideToolbar());
        Click(ui.pushButton_ok());
        // The store records what was ticked, which may differ from what was applied.
        EXPECT_EQ(Stored("FullScreen"), QVariant(c.fullScreen));
        EXPECT_EQ(Stored("HideToolBar"), QVariant(c.hideToolbar));
        EXPECT_EQ(m_app->IsFullScreen(), c.wantFullScreen);
        EXPECT_EQ(m_window->isFullScreen(), c.wantFullScreen);
        // Full screen hides the ribbon altogether, whether it is folded or not.
        EXPECT_EQ(m_window->RibbonWidget()->isVisible(), !c.wantFullScreen);
        // Checked through the ribbon's own state, which still holds in the "both" case, where the
        // ribbon is folded and hidden at once.
        EXPECT_EQ(ribbon->IsMinimized(), c.wantFolded);
        // Folded, only the tab row is left.
        if (c.wantFolded) EXPECT_LT(ribbon->sizeHint().height(), unfoldedHeight / 2);

        // Confirmed again with both boxes unticked, the window stays as it is.
        CSettingDlg again(m_app.get(), m_window.get());
        again.show();
        SettingForm second(&again);
        // The boxes show the values just stored, so they are clicked only when ticked; a blind
        // click would tick them instead.
        if (second.checkBox_fullScreen()->isChecked()) Click(second.checkBox_fullScreen());
        if (second.checkBox_hideToolbar()->isChecked()) Click(second.checkBox_hideToolbar());
        Click(second.pushButton_ok());
        EXPECT_EQ(Stored("FullScreen"), QVariant(false));
        EXPECT_EQ(m_app->IsFullScreen(), c.wantFullScreen);
        EXPECT_EQ(ribbon->IsMinimized(), c.wantFolded);
    }
    // The last case ends in full screen, so the window is brought back before the fixture takes it
    // down.
    m_app->ExitFullScreen();
}

TEST_F(SettingDialogTest, CtrlKTheBackstageItemAndTheCustomBackgroundOpenIt) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* wantPage;
    };
    // The command for a custom background must open the dialog on the colour page, the two others
    // on the reading page.
    const Case cases[] = {
        {"Ctrl+K", [this] { QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier); }, "page_view"},
        {"10009", [this] { EXPECT_TRUE(AppOnCommand(m_app.get(), kCmdSettings)); }, "page_view"},
        {"10234", [this] { EXPECT_TRUE(AppOnCommand(m_app.get(), kCmdBackgroundCustom)); }, "page_colorsetting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so that a dialog that never appears leaves them empty and
        // fails the checks, instead of passing on the values of the case before.
        QString shownPage;
        QString title;
        // Has to be set up before the opener runs: a modal dialog keeps its opener from returning
        // until it is closed, and the reject in here closes it.
        apptest::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSettingDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            shownPage = SettingForm(dialog).stackedWidget()->currentWidget()->objectName();
            dialog->reject();
        });
        c.open();
        EXPECT_EQ(title, "偏好设置");
        EXPECT_EQ(shownPage, c.wantPage);
    }
    // All three dialogs were rejected, so opening and cancelling must have stored nothing.
    EXPECT_EQ(PreferenceCount(), 0);
}

// The values through the real store (an INI file, where booleans come back
// as text): every value written reads back as written.
TEST(PreferenceValues, RoundTripThroughTheIniStore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CQD_RegistryManager store(dir.filePath("settings.ini"));
    // Starts from the defaults and changes fields of each kind: booleans, integers, a float,
    // colours and text.
    PreferenceValues chosen;
    chosen.checkNameSpace = true;
    chosen.checkOfdA = false;
    chosen.autoSave = true;
    chosen.autoSaveMinutes = 42;
    chosen.navPanel = 6;
    chosen.pageLayout = 0;
    chosen.zoomMode = 3;
    // 8.33 has no exact binary form, which makes it a good probe for a number that passes through
    // text.
    chosen.zoomTo = 8.33f;
    chosen.useAppColor = false;
    chosen.pageBgColor = 0x0000FFu;
    chosen.textColor = 0x123456u;
    chosen.onlyForWB = true;
    chosen.openLinkAsk = false;
    chosen.coverupPrint = false;
    chosen.snapshotToFile = false;
    // Mixes Chinese characters with spaces, both of which the INI file has to preserve.
    chosen.userName = "名字 with spaces";
    // The result tells whether the colour keys were written. They are here, since custom colours
    // differ from what an empty store stands for.
    EXPECT_TRUE(WritePreferenceValues(store, chosen));
    // The mode is not set on the values directly; it follows from useAppColor being false, which
    // is stored as 3.
    EXPECT_EQ(store.Value("ColorMode", 0, kGroup).toInt(), 3);
    EXPECT_EQ(LoadPreferenceValues(store, chosen.userName), chosen);
    // The same choice again writes no colour key.
    EXPECT_FALSE(WritePreferenceValues(store, chosen));
    RemovePreferenceGroup(store);
    // An empty store must load as the plain defaults, with an empty user name passed in to match.
    EXPECT_EQ(LoadPreferenceValues(store, QString()), PreferenceValues());
    EXPECT_TRUE(store.ChildKeys(kGroup).isEmpty());
}

}  // namespace
