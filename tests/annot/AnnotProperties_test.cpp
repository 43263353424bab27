// The property dialog "标注属性" offscreen over annotations in the window,
// and the tool defaults of the settings group "Annot".
#include <gtest/gtest.h>

#include <clocale>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "annot/AnnotDefaults.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotPropertyMgr.h"
#include "annot/CQD_AnnotPropertyWidget.h"
#include "annot/CQD_BA_Instance.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "tests/annot/support/AnnotWindow.h"
#include "tests/app/AppFakes.h"
#include "tests/support/Locale.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>

namespace annottest {
namespace {

// A tool of the list that re-reads its style, counting.
struct StyledTool : IQD_ToolHandler {
    // The name equals the annotation subtype the dialog edits, which is how the tool and the
    // defaults stored under "Annot/Rectangle" belong together.
    QString GetName() override { return QStringLiteral("Rectangle"); }
    void ReloadStyle() override { ++reloads; }
    int reloads = 0;
};

// Each test gets a filled rectangle on page 0 and the module's property dialog, and works the
// dialog through its child widgets, found by object name. Results are read from the annotation's
// XML, the undo manager or the recorded settings. The dialog is fetched in SetUp but shows nothing
// until Show is called.
class PropertiesTest : public AnnotWindow {
protected:
    void SetUp() override {
        AnnotWindow::SetUp();
        ASSERT_TRUE(Open(KR_SAMPLE_HELLO));
        AddHandler(QStringLiteral("Rectangle"));
        AddHandler(QStringLiteral("Polygon"));
        AddHandler(QStringLiteral("Stamp"));
        AddHandler(QStringLiteral("FAAction"));
        rect = AddFilled(QStringLiteral("Rectangle"), 20);
        ASSERT_NE(rect, nullptr);
        dialog = Module()->GetPropertyMgr()->GetWidget();
    }
    // Annotations made here differ only in subtype and position. With a height of 20, the tops 20,
    // 60 and 100 used in the tests keep them apart, so a click hits just one. No alpha is given,
    // which the dialog shows as 100 percent.
    IQD_Annot* AddFilled(const QString& subtype, float top) {
        return AddAnnotXml(
            0, AnnotElement(QStringLiteral("Type=\"Path\" Subtype=\"%1\" Creator=\"me\" "
                                           "LastModDate=\"2024-01-01T00:00:00\"")
                                .arg(subtype),
                            QStringLiteral("<ofd:Remark>r</ofd:Remark><ofd:Appearance Boundary=\"20 %1 30 20\">"
                                           "<ofd:PathObject Boundary=\"0 0 30 20\" LineWidth=\"0.5\" Fill=\"true\" "
                                           "DashPattern=\"3.84 2.88\"><ofd:FillColor Value=\"0 0 255\"/>"
                                           "<ofd:StrokeColor Value=\"255 0 0\"/><ofd:AbbreviatedData>M 0 0 L 30 0 "
                                           "L 30 20 C</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance>")
                                .arg(top)));
    }
    template <typename T>
    T* Child(const char* name) {
        // A name that matches no child of this type is reported by name and null is returned.
        // Renaming a widget in the dialog therefore means changing the names used here.
        T* found = dialog->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void Show(IQD_Annot* annot) { Module()->GetPropertyMgr()->ShowAnnotProperties(annot); }
    // Counts the steps by undoing until nothing is left, then redoes the same number, so the
    // document ends as it was and a test can go on. An Undo after this call takes back the newest
    // step.
    int Steps() {
        int n = 0;
        while (Undo()->CanUndo(Document())) {
            Undo()->Undo(Document());
            ++n;
        }
        for (int i = 0; i < n; ++i) Undo()->Redo(Document());
        return n;
    }
    // The colour in the middle of a colour button as it shows on screen.
    QColor Swatch(const char* name) {
        // Grabs the button as painted, so a colour that is stored but not displayed fails the
        // test. The result is an invalid colour if the button is missing.
        QPushButton* button = Child<QPushButton>(name);
        if (!button) return {};
        const QImage shown = button->grab().toImage();
        return shown.pixelColor(shown.rect().center());
    }
    IQD_Annot* rect = nullptr;
    CQD_AnnotPropertyWidget* dialog = nullptr;
};

// Both swatches show their colours, and a colour chosen shows at once.
TEST_F(PropertiesTest, TheColourSwatchesShowTheColours) {
    Show(rect);
    EXPECT_EQ(Swatch("pushButton_strokecolor"), QColor(255, 0, 0));
    EXPECT_EQ(Swatch("pushButton_fillcolor"), QColor(0, 0, 255));
    // The answer the colour chooser will give; it has to be set before the click that opens the
    // chooser.
    m_colorAnswer = QColor(0, 0, 255);
    Child<QPushButton>("pushButton_strokecolor")->click();
    EXPECT_EQ(Swatch("pushButton_strokecolor"), QColor(0, 0, 255));
    m_colorAnswer = QColor(0, 128, 0);
    Child<QPushButton>("pushButton_fillcolor")->click();
    EXPECT_EQ(Swatch("pushButton_fillcolor"), QColor(0, 128, 0));
}

TEST_F(PropertiesTest, LoadingShowsTheValuesAndRecordsNothing) {
    Show(rect);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(374, 276));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("标注属性"));
    EXPECT_EQ(Child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>("doubleSpinBox")->value(), 0.5);
    // The dash pattern 3.84 2.88 of the XML is the one behind entry 2 of the seven line styles.
    EXPECT_EQ(Child<QComboBox>("comboBox")->currentIndex(), 2);
    EXPECT_EQ(Child<QComboBox>("comboBox")->count(), 7);
    EXPECT_EQ(Child<QSpinBox>("spinBox_2")->value(), 100);
    EXPECT_EQ(Child<QLineEdit>("lineEdit_author")->text(), QStringLiteral("me"));
    EXPECT_EQ(Child<QLineEdit>("lineEdit_remark")->text(), QStringLiteral("r"));
    EXPECT_EQ(Child<QLabel>("label_type")->text(), QStringLiteral("矩形"));
    EXPECT_EQ(Child<QLabel>("label_modtime")->text(), QStringLiteral("2024-01-01T00:00:00"));  // as read
    EXPECT_EQ(Swatch("pushButton_fillcolor"), QColor(0, 0, 255));
    EXPECT_EQ(Swatch("pushButton_strokecolor"), QColor(255, 0, 0));
    // Setting a spin box or a text field emits the same change signals as a user's edit. Loading
    // must keep those from being recorded, or merely opening the dialog would add undo steps and
    // stored defaults.
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    EXPECT_TRUE(m_settings->ChildKeys("Annot/Rectangle").isEmpty());
    EXPECT_FALSE(Child<QCheckBox>("checkBox")->isChecked());
}

TEST_F(PropertiesTest, EveryEditIsOneStepThatRestoresTheExactText) {
    Show(rect);
    m_colorAnswer = QColor(0, 128, 0);
    // Seven edits, one for each editable property. Both colour buttons take the green set above.
    const std::function<void()> edits[] = {
        [&] { Child<QDoubleSpinBox>("doubleSpinBox")->setValue(1.2); },
        [&] {
            QComboBox* box = Child<QComboBox>("comboBox");
            // Setting the index from code does not emit activated, which Qt keeps for a choice by
            // the user, so the signal is sent by hand.
            box->setCurrentIndex(4);
            emit box->activated(4);
        },
        [&] { Child<QPushButton>("pushButton_strokecolor")->click(); },
        [&] { Child<QPushButton>("pushButton_fillcolor")->click(); },
        [&] { Child<QSpinBox>("spinBox_2")->setValue(30); },
        [&] { Child<QLineEdit>("lineEdit_author")->setText("you"); },
        [&] { Child<QLineEdit>("lineEdit_remark")->setText("note"); },
    };
    for (const auto& edit : edits) {
        const std::string before = AnnotXml(rect->GetXKAnnot());
        edit();
        const std::string after = AnnotXml(rect->GetXKAnnot());
        // An edit that changed nothing would make the undo comparison below pass for no reason, so
        // the test stops here. Each pass ends on Redo, which leaves all seven steps in place for
        // the count after the loop.
        ASSERT_NE(before, after);
        Undo()->Undo(Document());
        EXPECT_EQ(AnnotXml(rect->GetXKAnnot()), before);
        Undo()->Redo(Document());
        EXPECT_EQ(AnnotXml(rect->GetXKAnnot()), after);
    }
    EXPECT_EQ(Steps(), 7);
    // An unchanged colour or text, and a cancelled chooser, record nothing.
    Show(rect);
    m_colorAnswer = QColor(0, 128, 0);
    Child<QPushButton>("pushButton_strokecolor")->click();
    // An invalid colour is what Qt's chooser returns when it is cancelled.
    m_colorAnswer = QColor();
    Child<QPushButton>("pushButton_fillcolor")->click();
    Child<QLineEdit>("lineEdit_author")->setText("you");
    EXPECT_EQ(Steps(), 7);
}

TEST_F(PropertiesTest, ASliderDragIsOneStepBackToWhereItStarted) {
    Show(rect);
    QSlider* slider = Child<QSlider>("horizontalSlider");
    const std::string start = AnnotXml(rect->GetXKAnnot());
    // Marks the start of a drag. Until the release, the values reach the annotation at once, as
    // the loop checks, but they must end up as one undo step whose starting point is the text from
    // before the press.
    slider->setSliderDown(true);
    for (int v = 100; v >= 40; v -= 10) {
        slider->setValue(v);
        EXPECT_EQ(rect->GetAlpha(), PercentToAlpha(v));
    }
    slider->setSliderDown(false);
    EXPECT_EQ(Steps(), 1);
    Undo()->Undo(Document());
    EXPECT_EQ(AnnotXml(rect->GetXKAnnot()), start);
    // The percentage conversions.
    EXPECT_EQ(PercentToAlpha(50), 127);
    EXPECT_EQ(PercentToAlpha(1), 2);
    EXPECT_EQ(PercentToAlpha(0), 0);
    EXPECT_EQ(PercentToAlpha(100), 255);
    // Going to alpha cuts the fraction off, while coming back rounds: 50 percent is 127.5 and
    // becomes 127, and 127 of 255 is 49.8 percent, shown as 50. Without the rounding the value
    // would drop to 49 when the dialog is reopened.
    EXPECT_EQ(AlphaToPercent(127), 50);
}

TEST_F(PropertiesTest, AnUnmatchedDashListKeepsTheEntryAndControlsFollowTheSubtype) {
    QComboBox* box = Child<QComboBox>("comboBox");
    Show(rect);
    ASSERT_EQ(box->currentIndex(), 2);
    // No entry of the box has these lengths, so its index stays where the previous Show put it.
    // The entry displayed is then not the annotation's pattern, and loading must not write it
    // back.
    rect->SetDashPattern({1.0f, 5.0f});
    Show(rect);
    EXPECT_EQ(box->currentIndex(), 2);

    // For a stamp some groups of controls are hidden, not just disabled, while the opacity can
    // still be edited. The polygon below is the other case: its controls stay visible but
    // read-only.
    IQD_Annot* stamp = AddFilled(QStringLiteral("Stamp"), 60);
    Show(stamp);
    EXPECT_FALSE(Child<QWidget>("widget_2")->isVisible());
    EXPECT_FALSE(Child<QWidget>("widget_4")->isVisible());
    EXPECT_TRUE(Child<QWidget>("widget_5")->isVisible());
    EXPECT_TRUE(Child<QSpinBox>("spinBox_2")->isEnabled());

    IQD_Annot* polygon = AddFilled(QStringLiteral("Polygon"), 100);
    Show(polygon);
    EXPECT_TRUE(Child<QWidget>("widget_2")->isVisible());
    for (const char* name : {"doubleSpinBox", "comboBox", "pushButton_fillcolor", "spinBox_2", "lineEdit_author"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(Child<QCheckBox>("checkBox")->isEnabled());

    // Without the permission the annotation's values can no longer be edited. The tick box stays
    // enabled, as it writes tool defaults to the settings and leaves the document alone.
    Document()->RestrictPermissions(kPermissionAnnot);
    Show(rect);
    EXPECT_FALSE(Child<QDoubleSpinBox>("doubleSpinBox")->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>("checkBox")->isEnabled());
}

TEST_F(PropertiesTest, SetAsDefaultWritesTheSubtypesKeysInOrderAndReloadsTheTool) {
    auto* tool = new StyledTool;
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    provider->RegisterToolHandler(tool);
    provider->SetCurrentTool(QStringLiteral("Rectangle"));
    Show(rect);
    // Emptied after Show and just before the click, so the lists compared below hold only what
    // ticking the box writes.
    m_settings->values.clear();
    m_writes.clear();
    Child<QCheckBox>("checkBox")->click();
    EXPECT_EQ(m_writes, (QStringList{"Annot/Rectangle/LineStyle", "Annot/Rectangle/LineWidth",
                                     "Annot/Rectangle/FillColor", "Annot/Rectangle/bFillColor",
                                     "Annot/Rectangle/LineColor", "Annot/Rectangle/Alpha", "Annot/Rectangle/Creator",
                                     "Annot/Rectangle/Remark"}));
    const QVariantMap& v = m_settings->values;
    EXPECT_EQ(v.value("Annot/Rectangle/LineStyle").toInt(), 2);
    EXPECT_EQ(v.value("Annot/Rectangle/LineWidth").toDouble(), 0.5);
    // Colours are packed with red in the low byte and blue in the third: blue gives 255 × 65536
    // and the red line colour plain 255.
    EXPECT_EQ(v.value("Annot/Rectangle/FillColor").toUInt(), 255u * 65536u);
    EXPECT_TRUE(v.contains("Annot/Rectangle/bFillColor"));
    EXPECT_EQ(v.value("Annot/Rectangle/LineColor").toUInt(), 255u);
    EXPECT_EQ(v.value("Annot/Rectangle/Alpha").toInt(), 255);
    EXPECT_EQ(v.value("Annot/Rectangle/Creator").toString(), QStringLiteral("me"));
    EXPECT_EQ(v.value("Annot/Rectangle/Remark").toString(), QStringLiteral("r"));
    // Eight keys were written but the tool re-reads its style once, after the whole set.
    EXPECT_EQ(tool->reloads, 1);
    // While ticked, an edit writes its own field.
    Child<QDoubleSpinBox>("doubleSpinBox")->setValue(0.3);
    // Compared as text, because the float 0.3 widened to a double would be stored with a tail of
    // further digits. The map is held by reference, so it shows the new value.
    EXPECT_EQ(v.value("Annot/Rectangle/LineWidth").toString(), QStringLiteral("0.3"));
    EXPECT_EQ(tool->reloads, 2);
    // From an annotation without fill, the fill default is turned off.
    IQD_Annot* plain = AddBox(0, {20, 100, 30, 20}, QStringLiteral("Rectangle"));
    Show(plain);
    Child<QCheckBox>("checkBox")->click();
    // The key is removed and not set to false: the reader takes its mere presence as a filled
    // shape, whatever the value.
    EXPECT_FALSE(v.contains("Annot/Rectangle/bFillColor"));
    provider->SetCurrentTool(QStringLiteral("Hand"));
}

TEST_F(PropertiesTest, AStrokeColourOfAnAttachmentIconSetsItsFillToo) {
    IQD_Annot* icon = AddFilled(QStringLiteral("FAAction"), 60);
    Show(icon);
    m_colorAnswer = QColor(10, 200, 30);
    // Its controls are read-only (no known subtype); the slot itself.
    EXPECT_FALSE(Child<QPushButton>("pushButton_strokecolor")->isEnabled());
    // A click on a disabled button does nothing in Qt, so the slot is called by name. The call
    // returns false if no slot has that name, which ASSERT_TRUE catches after a renaming.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "on_pushButton_strokecolor_clicked"));
    bool has = false;
    EXPECT_EQ(icon->GetFillColor(has), QColor(10, 200, 30));
    EXPECT_EQ(icon->GetStrokeColor(has), QColor(10, 200, 30));
}

TEST_F(PropertiesTest, TheDialogForgetsAnAnnotationThatGoesAndEditsItsOwnDocument) {
    QStackedWidget* pages = Child<QStackedWidget>("stackedWidget");
    Show(rect);
    // Selects the rectangle so that the Delete key applies to it. The dialog must then drop its
    // pointer and turn to page 1, the one without an annotation.
    Click(BoxRect(PageView(0), rect).center());
    Key(Qt::Key_Delete);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(dialog->GetAnnot(), nullptr);
    // Undone away: the re-created annotation is shown, then undone again.
    Undo()->Undo(Document());
    // Undo builds a new object, so rect must not be used from here on. The restored annotation is
    // taken from the end of the page's list.
    IQD_Annot* back = PageView(0)->GetAnnotObjects().back();
    Show(back);
    Undo()->Redo(Document());
    EXPECT_EQ(pages->currentIndex(), 1);
    Undo()->Undo(Document());
    back = PageView(0)->GetAnnotObjects().back();
    Show(back);
    // Its document deactivates, then closes.
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    // Deactivating the document is enough to make the dialog let go; the annotation still exists,
    // so it can be shown again right after.
    provider->BroadcastDocumentDeactivated(Document());
    EXPECT_EQ(pages->currentIndex(), 1);
    Show(back);
    // Kept because Document() returns the newly opened one after the next Open.
    CQD_OFD_Document* first = Document();
    // A second window (another document than the open sample): edits still
    // go to the annotation's own document.
    ASSERT_TRUE(Open(SampleFile("text.ofd")));
    ASSERT_NE(Document(), first);
    Show(back);
    Child<QLineEdit>("lineEdit_author")->setText("other");
    // The step must land on the undo stack of the annotation's document although another is
    // active. Otherwise Undo in the active document would change a page the user is not looking
    // at.
    EXPECT_TRUE(Undo()->CanUndo(first));
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    m_window->CloseAllChildFrames();
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST(AnnotDefaults, ReadersGetTheirDefaultsAndTheValuesWritten) {
    apptest::MemoryRegistry store;
    const AnnotToolStyle rectangle = ReadAnnotToolStyle(&store, "Rectangle");
    // Nothing has been stored yet, so these are the built-in defaults. They depend on the subtype,
    // as the line and fill colours of the next three show.
    EXPECT_FLOAT_EQ(rectangle.LineWidth, 0.3f);
    EXPECT_EQ(rectangle.Alpha, 255);
    EXPECT_EQ(rectangle.LineColor, 255);
    EXPECT_FALSE(rectangle.bFillColor);
    EXPECT_EQ(rectangle.LineStyle, 0);
    EXPECT_EQ(ReadAnnotToolStyle(&store, "Underline").LineColor, 4306792);
    EXPECT_EQ(ReadAnnotToolStyle(&store, "Strikeout").LineColor, 4473593);
    EXPECT_EQ(ReadAnnotToolStyle(&store, "Highlight").FillColor, 191487);
    // The presence of the key is what turns the fill on, so any text will do.
    store.SetValue("Rectangle/bFillColor", QString("anything"), "Annot");
    EXPECT_TRUE(ReadAnnotToolStyle(&store, "Rectangle").bFillColor);
    WriteAnnotDefault(&store, "Rectangle", "LineColor", PackAnnotColor(Qt::black));
    // The fallback passed here is 1, so the 0 proves that black was stored and not taken for a
    // missing value.
    EXPECT_EQ(store.Value("Rectangle/LineColor", 1, "Annot").toInt(), 0);
    EXPECT_EQ(ReadAnnotToolStyle(&store, "Rectangle").LineColor, 0);
}

TEST(AnnotDefaults, ALineWidthIsStoredAsItsShortTextUnderAnyLocale) {
    const QString file = QDir::temp().filePath("annot_defaults_test.ini");
    // A file left by an earlier run could otherwise supply the line this test looks for.
    QFile::remove(file);
    {
        XK::CScopedLocale restore;
        // Skips the test where the system lacks a locale with a decimal comma, since nothing could
        // go wrong there to be noticed.
        if (!XK::UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no de_DE.UTF-8";
        const QLocale before;
        // Qt has its own default locale besides the C library's, so both are switched. The old one
        // is put back at the end of the block, as it applies to the whole process.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QSettings settings(file, QSettings::IniFormat);
        // The store's value as the INI file holds it.
        apptest::MemoryRegistry store;
        WriteAnnotDefault(&store, "Line", "LineWidth", 0.3f);
        // The value is passed on just as the store holds it, so the file shows the type and text
        // that WriteAnnotDefault chose.
        settings.setValue("Annot/Line/LineWidth", store.Value("Line/LineWidth", {}, "Annot"));
        settings.sync();
        EXPECT_FLOAT_EQ(ReadAnnotToolStyle(&store, "Line").LineWidth, 0.3f);
        EXPECT_FLOAT_EQ(settings.value("Annot/Line/LineWidth").toFloat(), 0.3f);
        QLocale::setDefault(before);
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The line break right after 0.3 is part of the check: it rules out both a decimal comma and a
    // longer form such as 0.30000001.
    EXPECT_TRUE(in.readAll().contains("LineWidth=0.3\n"));
    QFile::remove(file);
}

}  // namespace
}  // namespace annottest
