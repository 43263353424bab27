// A double click with the tool "PageObjects" on a text object opens the
// in-place edit over it, through the reader's window on the built page of
// PageObjectWindow: the edit shows the object's text, its commit replaces
// the object in one undo step, and the undo brings the original back as
// it was.
#include <gtest/gtest.h>

#include <QTest>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/textedit/CQD_Edit.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"
#include "pageobj/tools/CQD_PageObjectToolHandler.h"
#include "tests/pageobj/support/PageObjectWindow.h"

namespace {

using pageobjtest::PageObjectWindow;

QString TextOf(XK::CGraphicObject* object) {
    if (!object || object->GetObjectKind() != XK::kObjectText) return {};
    auto* text = static_cast<XK::CTextObject*>(object);
    std::wstring out;
    for (int i = 0; i < text->GetTextCodeGroupCount(); ++i)
        if (XK::CTextCode* code = text->GetTextCodeGroup(i)->GetTextCode()) out += code->GetText();
    return QString::fromStdWString(out);
}

QStringList LayerTexts(XK::CPage* page) {
    QStringList out;
    XK::CLayer* layer = page ? page->GetLayer(0) : nullptr;
    for (int i = 0; layer && i < layer->GetObjectCount(); ++i)
        if (XK::CGraphicObject* object = layer->GetObject(i); object && object->GetObjectKind() == XK::kObjectText)
            out.append(TextOf(object));
    return out;
}

class DoubleClickEditTest : public PageObjectWindow {
protected:
    CQD_PageObjectToolHandler* Tool() { return Module()->GetPageObjectTool(); }
    CQD_Edit* Edit() { return Tool()->GetEditor()->GetEdit(); }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    void DoubleClick(const QPoint& at) {
        QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, View()->mapTo(m_window.get(), at));
        Paint();
    }
};

TEST_F(DoubleClickEditTest, AnEditReplacesTheObjectAndItsUndoBringsItBack) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    const std::string original = PageObjectXml(Object(1000000));
    ASSERT_FALSE(original.empty());
    const size_t steps = UndoSteps();
    DoubleClick(Device(30, 23));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("Alpha line"));
    EXPECT_FALSE(Edit()->WasEmpty());
    EXPECT_TRUE(m_app->GetProviderMgr()->GetOFDProvider()->IsTextEditing());
    // Moving the pointer away drags nothing.
    Move(Device(100, 50));
    Move(Device(120, 55));
    EXPECT_FLOAT_EQ(Model(1000001)->GetBoundary().y, 26.0f);
    // "Alpha" replaced by "Gamma", then a click outside.
    Edit()->SetSelection(0, 5);
    Edit()->InsertText(QStringLiteral("Gamma"));
    Click(Device(195, 45));
    EXPECT_EQ(Edit(), nullptr);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(Model(1000000), nullptr);
    EXPECT_EQ(LayerTexts(PageView()->GetSdkPage()), (QStringList{QStringLiteral("Beta line"), QStringLiteral("Gamma line")}));
    // Undo: the original, exactly, at its place; redo: the new text again.
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_NE(Model(1000000), nullptr);
    EXPECT_EQ(PageObjectXml(Object(1000000)), original);
    EXPECT_EQ(LayerTexts(PageView()->GetSdkPage()), (QStringList{QStringLiteral("Alpha line"), QStringLiteral("Beta line")}));
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Model(1000000), nullptr);
    EXPECT_EQ(LayerTexts(PageView()->GetSdkPage()), (QStringList{QStringLiteral("Beta line"), QStringLiteral("Gamma line")}));
}

TEST_F(DoubleClickEditTest, OnlyUprightOrQuarterTurnedTextOpens) {
    struct Case {
        float a, b, c, d;
        bool opens;
    };
    for (const Case& c : {Case{1, 0, 0, 1, true}, Case{2, 0, 0, 3, true}, Case{0, -1, 1, 0, true},
                          Case{0.7f, 0.7f, -0.7f, 0.7f, false}, Case{-1, 0, 0, 1, false}, Case{1, 0.5f, 0, 1, false}})
        EXPECT_EQ(CQD_PageObjectToolHandler::IsEditableCtm(c.a, c.b, c.c, c.d), c.opens) << c.a << " " << c.b;
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    // A double click on a path opens nothing.
    DoubleClick(Centre(901));
    EXPECT_EQ(Edit(), nullptr);
}

}  // namespace
