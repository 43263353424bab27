// The page-object property dialog "页面对象属性" through the reader's
// window on the built page of PageObjectWindow: opened by "属性(&I)" for the
// selection, its fields show what the objects share, and each change is
// applied to all of them with one undo step; a box without extent on an
// axis refuses a size; opacity by field and by a slider drag.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_PageObject.h"
#include "ofd/page/CGraphicUnit.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/property/CQD_PageObjectPropertyMgr.h"
#include "pageobj/property/CQD_PageObjectPropertyWidget.h"
#include "tests/pageobj/support/PageObjectWindow.h"

namespace {

using pageobjtest::PageObjectWindow;

const QString kModule = QStringLiteral("OFD_PageObjectOperate");

class PropertyDialogTest : public PageObjectWindow {
protected:
    CQD_PageObjectPropertyWidget* Dialog() { return Module()->GetPropertyMgr()->GetWidget(); }
    QLineEdit* Field(const char* name) { return Dialog()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QSlider* Slider(const char* name) { return Dialog()->findChild<QSlider*>(QString::fromLatin1(name)); }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    // Selects the objects with the tool and opens the dialog by its command.
    void OpenFor(const std::vector<uint32_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) Click(Centre(ids[i]), i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
        ASSERT_EQ(SelectedIds(), ids);
        ASSERT_TRUE(DispatchUiIsEnabled(m_app.get(), kModule, 11214));
        ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11214));
        ASSERT_TRUE(Dialog()->isVisible());
    }
    void TearDown() override {
        if (Module() && Module()->GetPropertyMgr()) Module()->GetPropertyMgr()->HidePropertyWidget();
        PageObjectWindow::TearDown();
    }
};

TEST_F(PropertyDialogTest, FieldsShowWhatTheObjectsShareAndAChangeMovesAllInOneStep) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11214));
    OpenFor({901, 902});
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("页面对象属性"));
    EXPECT_EQ(Field("lineEdit_posX")->text(), QString());
    EXPECT_EQ(Field("lineEdit_posY")->text(), QStringLiteral("60.00"));
    EXPECT_EQ(Field("lineEdit_width")->text(), QStringLiteral("30.00"));
    EXPECT_EQ(Field("lineEdit_height")->text(), QStringLiteral("20.00"));
    // Loading changed nothing.
    const size_t steps = UndoSteps();
    EXPECT_FALSE(Document()->IsModified());

    Field("lineEdit_posX")->setText(QStringLiteral("15"));
    EXPECT_FLOAT_EQ(Model(901)->GetBoundary().x, 15.0f);
    EXPECT_FLOAT_EQ(Model(902)->GetBoundary().x, 15.0f);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_TRUE(Document()->IsModified());
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(Model(901)->GetBoundary().x, 20.0f);
    EXPECT_FLOAT_EQ(Model(902)->GetBoundary().x, 60.0f);

    // An emptied field moves them to 0.
    Field("lineEdit_posX")->setText(QStringLiteral("1"));
    Field("lineEdit_posX")->clear();
    EXPECT_FLOAT_EQ(Model(901)->GetBoundary().x, 0.0f);
    EXPECT_FLOAT_EQ(Model(902)->GetBoundary().x, 0.0f);
}

TEST_F(PropertyDialogTest, SizesScaleTheContentAndStayOnThePage) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    OpenFor({901});
    const std::string original = PageObjectXml(Object(901));
    // A width above W - x is replaced by W - x, which is applied.
    Field("lineEdit_width")->setText(QStringLiteral("500"));
    EXPECT_EQ(Field("lineEdit_width")->text(), QStringLiteral("190"));
    EXPECT_NEAR(Model(901)->GetBoundary().width, 190.0f, 1e-3);
    EXPECT_NEAR(Model(901)->GetCTM().a, 190.0f / 30.0f, 1e-4);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(PageObjectXml(Object(901)), original);
    // A height scales vertically; one undo restores Boundary and CTM.
    Dialog()->SetPageObjects({Object(901)});
    Field("lineEdit_height")->setText(QStringLiteral("40"));
    EXPECT_NEAR(Model(901)->GetBoundary().height, 40.0f, 1e-3);
    EXPECT_NEAR(Model(901)->GetCTM().d, 2.0f, 1e-4);
    EXPECT_NEAR(Model(901)->GetCTM().a, 1.0f, 1e-4);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(PageObjectXml(Object(901)), original);
}

// The horizontal line 907 has no height: a height is refused, the field
// goes back and nothing is recorded.
TEST_F(PropertyDialogTest, ASizeOnAnAxisWithoutExtentIsRefused) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Dialog()->SetPageObjects({Object(907)});
    Dialog()->show();
    const size_t steps = UndoSteps();
    EXPECT_EQ(Field("lineEdit_height")->text(), QStringLiteral("0.00"));
    Field("lineEdit_height")->setText(QStringLiteral("5"));
    EXPECT_EQ(Field("lineEdit_height")->text(), QStringLiteral("0.00"));
    EXPECT_FLOAT_EQ(Model(907)->GetBoundary().height, 0.0f);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(PropertyDialogTest, OpacityByFieldAndBySliderDrag) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    OpenFor({903});
    auto* appearance = Dialog()->findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"));
    EXPECT_EQ(appearance->currentIndex(), 1);  // the path page
    EXPECT_EQ(Field("lineEdit_pathalpha")->text(), QStringLiteral("100"));
    Field("lineEdit_pathalpha")->setText(QStringLiteral("50"));
    EXPECT_EQ(Object(903)->GetAlpha(), 127);
    EXPECT_EQ(Slider("horizontalSlider_pathalpha")->value(), 50);
    Dialog()->SetPageObjects({Object(903)});
    EXPECT_EQ(Field("lineEdit_pathalpha")->text(), QStringLiteral("50"));
    // The undo of the change while the dialog shows the object: the old
    // value shows again.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Object(903)->GetAlpha(), 255);
    EXPECT_EQ(Field("lineEdit_pathalpha")->text(), QStringLiteral("100"));

    // A drag from 100 to 20 over three objects: they follow it, and its
    // release is one step of three items from the press's state.
    Dialog()->SetPageObjects({Object(901), Object(902), Object(903)});
    const size_t steps = UndoSteps();
    QSlider* slider = Slider("horizontalSlider_pathalpha");
    slider->setSliderDown(true);
    slider->setValue(60);
    slider->setValue(20);
    EXPECT_EQ(Object(902)->GetAlpha(), 51);
    EXPECT_EQ(UndoSteps(), steps);
    slider->setSliderDown(false);
    EXPECT_EQ(UndoSteps(), steps + 1);
    for (uint32_t id : {901u, 902u, 903u}) EXPECT_EQ(Object(id)->GetAlpha(), 51) << id;
    ASSERT_TRUE(Undo()->Undo(Document()));
    for (uint32_t id : {901u, 902u, 903u}) EXPECT_EQ(Object(id)->GetAlpha(), 255) << id;
}

// An opacity step draws again only the objects' boxes: what the view shows
// then is what a whole redraw shows.
TEST_F(PropertyDialogTest, AnOpacityStepDrawsWhatAWholeRedrawDraws) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    OpenFor({901, 903});
    const QImage before = Grab();
    Field("lineEdit_pathalpha")->setText(QStringLiteral("30"));
    Paint();
    const QImage stepped = Grab();
    EXPECT_NE(stepped, before);
    Document()->UpdateView(true);
    Paint();
    EXPECT_EQ(stepped, Grab());
}

TEST_F(PropertyDialogTest, AMixedSelectionHidesTheAppearanceTabAndAnEmptyListShowsTheEmptyPage) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    OpenFor({901, 908});
    auto* tabs = Dialog()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    EXPECT_TRUE(tabs->isTabEnabled(0));
    EXPECT_FALSE(tabs->isTabEnabled(1));
    auto* pages = Dialog()->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    EXPECT_EQ(pages->currentIndex(), 0);
    // The visible dialog given no object shows its empty page.
    Module()->GetPropertyMgr()->OpenPageObjectPropertyWidget({});
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(Dialog()->isVisible());
    // "关闭" hides it.
    Dialog()->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_FALSE(Module()->GetPropertyMgr()->IsPropertyWidgetVisible());
}

}  // namespace
