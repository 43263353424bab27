// The "外观" tab of the page-object property dialog through the reader's
// window: for texts the font (an embedded one marked "(嵌入)"), the size
// (above 0 only), the text mode and the colours; for paths the line width
// (0.1 at least), the line types and the colours. Each change applies to
// every selected object in one undo step, fields the objects differ in stay
// empty, an undo while the dialog shows the objects shows the old values,
// and what was changed is in the saved package and in its drawing. The
// colour chooser is the module's seam. Also: the dialog follows a click
// that clears the selection and the activation of another document.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/GeometryHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "app/CQD_MainWindow.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_PageObject.h"
#include "docview/richedit/CQD_FontMap.h"
#include "docview/richedit/CQD_RichEdit.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/IFileStream.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/property/CQD_PageObjectPropertyMgr.h"
#include "pageobj/property/CQD_PageObjectPropertyWidget.h"
#include "tests/pageobj/support/PageObjectWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using pageobjtest::PageObjectWindow;

const QString kModule = QStringLiteral("OFD_PageObjectOperate");

// Texts 910 (blue, y 35) and 911 (green, y 43), Size 5; 912 (y 51) names a
// glyph of its font; rectangles at y 60: 920 (filled red, no stroke), 921 (stroked, width 1, dashes
// 3.84 2.88) and 922 (stroked, dashes 1 2 3 4).
std::string AppearancePackage(const std::string& fontName = "Noto Serif CJK SC") {
    XK::test::TextPackageExtras extras;
    extras.fontName = fontName;
    auto text = [](int id, const char* y, const char* fill, const char* tail) {
        return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"20 " + y +
               " 60 8\" Font=\"2\" Size=\"5\"><ofd:FillColor Value=\"" + fill + "\"/>" + tail +
               "<ofd:TextCode X=\"0\" Y=\"5\">Word</ofd:TextCode></ofd:TextObject>";
    };
    auto rect = [](int id, const char* box, const char* attributes, const char* colors) {
        return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + box + "\" " + attributes + ">" +
               colors + "<ofd:AbbreviatedData>M 0 0 L 30 0 L 30 20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>";
    };
    extras.objects =
        text(910, "35", "0 0 255", "") + text(911, "43", "0 128 0", "") +
        text(912, "51", "0 0 0", "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\" GlyphCount=\"1\">"
                                  "<ofd:Glyphs>5</ofd:Glyphs></ofd:CGTransform>") +
        rect(920, "20 60 30 20", "Fill=\"true\" Stroke=\"false\"", "<ofd:FillColor Value=\"200 40 40\"/>") +
        rect(921, "60 60 30 20", "Fill=\"true\" LineWidth=\"1\" DashPattern=\"3.84 2.88\"",
             "<ofd:FillColor Value=\"200 40 40\"/><ofd:StrokeColor Value=\"0 0 0\"/>") +
        rect(922, "100 60 30 20", "LineWidth=\"1\" DashPattern=\"1 2 3 4\"", "<ofd:StrokeColor Value=\"0 0 0\"/>");
    return XK::test::MakeTextPackage({{"Alpha line", "Beta line"}}, extras);
}

class PropertyAppearanceTest : public PageObjectWindow {
protected:
    void SetUp() override {
        PageObjectWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The chooser answers m_answer and notes what it started from.
        Module()->Seams().chooseColor = [this](const QColor& initial, QWidget*) {
            m_asked.push_back(initial);
            return m_answer;
        };
    }
    void TearDown() override {
        if (Module() && Module()->GetPropertyMgr()) Module()->GetPropertyMgr()->HidePropertyWidget();
        PageObjectWindow::TearDown();
    }
    CQD_PageObjectPropertyWidget* Dialog() { return Module()->GetPropertyMgr()->GetWidget(); }
    template <typename T>
    T* Child(const char* name) {
        T* child = Dialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QLineEdit* Field(const char* name) { return Child<QLineEdit>(name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    QComboBox* Combo(const char* name) { return Child<QComboBox>(name); }
    // The colour a button shows; invalid for the undecided state.
    QColor Shown(const char* name) { return Button(name)->property("krShownColor").value<QColor>(); }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    XK::CResources* Resources() { return Document()->GetSdkDocument()->GetResources(); }
    XK::CTextObject* Text(uint32_t id) { return static_cast<XK::CTextObject*>(Model(id)); }
    XK::CPathObject* Path(uint32_t id) { return static_cast<XK::CPathObject*>(Model(id)); }
    // Selects the objects in the document, as the tool does, and opens the
    // dialog by its command.
    void OpenFor(const std::vector<uint32_t>& ids) {
        Document()->ClearPageObjectSelection();
        for (uint32_t id : ids) {
            IQD_PageObject* object = Object(id);
            ASSERT_NE(object, nullptr) << id;
            Document()->AddSelectedPageObject(object);
        }
        Document()->SetCurrentPageObject(Object(ids.back()));
        ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11214));
        ASSERT_TRUE(Dialog()->isVisible());
        ASSERT_EQ(Dialog()->GetPageObjects().size(), ids.size());
    }
    // What a user's choice in a combo box does.
    static void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static uint32_t Rgb(XK::CColor* color) { return color ? color->GetRGB(true) & 0xFFFFFF : 0xFFFFFFFFu; }

    QColor m_answer;
    std::vector<QColor> m_asked;
};

TEST_F(PropertyAppearanceTest, TheTextPageShowsWhatTheTextsShare) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({910, 911});
    EXPECT_EQ(Child<QStackedWidget>("stackedWidget_2")->currentIndex(), 0);
    QFontComboBox* font = Child<QFontComboBox>("fontComboBox");
    EXPECT_TRUE(font->isEnabled());
    EXPECT_EQ(font->currentText(), QStringLiteral("Noto Serif CJK SC"));
    EXPECT_EQ(Field("lineEdit_fontsize")->text(), QStringLiteral("5.00"));
    EXPECT_EQ(Combo("comboBox_textmode")->currentIndex(), 0);
    EXPECT_EQ(Combo("comboBox_textmode")->itemText(3), QStringLiteral("非填充非描边文本"));
    // Two fill colours: undecided, yet enabled; the stroke is not used.
    EXPECT_FALSE(Shown("pushButton_fillcolor").isValid());
    EXPECT_TRUE(Button("pushButton_fillcolor")->isEnabled());
    EXPECT_FALSE(Button("pushButton_strokecolor")->isEnabled());
    EXPECT_EQ(Field("lineEdit_textalpha")->text(), QStringLiteral("100"));
    // One text shows its colour.
    OpenFor({910});
    EXPECT_EQ(Shown("pushButton_fillcolor"), QColor(0, 0, 255));
    // A text that names glyphs keeps its font: the box is off.
    OpenFor({910, 912});
    EXPECT_FALSE(font->isEnabled());
    // Texts of two sizes leave the size empty; loading changed nothing.
    Text(912)->SetSize(7);
    OpenFor({910, 912});
    EXPECT_EQ(Field("lineEdit_fontsize")->text(), QString());
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(PropertyAppearanceTest, OnlyASizeAboveZeroIsApplied) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({910, 911});
    QLineEdit* size = Field("lineEdit_fontsize");
    for (const QString& refused : {QString(), QStringLiteral("-3.00"), QStringLiteral("0.00")}) {
        size->setText(refused);
        EXPECT_EQ(size->text(), refused);
        EXPECT_FLOAT_EQ(Text(910)->GetSize(), 5.0f) << refused.toStdString();
        EXPECT_FLOAT_EQ(Text(911)->GetSize(), 5.0f) << refused.toStdString();
    }
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_FALSE(Document()->IsModified());
    size->setText(QStringLiteral("6.50"));
    EXPECT_FLOAT_EQ(Text(910)->GetSize(), 6.5f);
    EXPECT_FLOAT_EQ(Text(911)->GetSize(), 6.5f);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_TRUE(Document()->IsModified());
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(Text(910)->GetSize(), 5.0f);
    EXPECT_EQ(Field("lineEdit_fontsize")->text(), QStringLiteral("5.00"));
}

TEST_F(PropertyAppearanceTest, TheTextModeSwitchesFillAndStroke) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({910, 911});
    QComboBox* mode = Combo("comboBox_textmode");
    Choose(mode, 1);  // stroke only
    for (uint32_t id : {910u, 911u}) {
        EXPECT_FALSE(Text(id)->IsFill()) << id;
        EXPECT_TRUE(Text(id)->IsStroke()) << id;
        EXPECT_EQ(Rgb(Text(id)->GetStrokeColor(false)), 0u) << id;  // black
    }
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_FALSE(Button("pushButton_fillcolor")->isEnabled());
    EXPECT_TRUE(Button("pushButton_strokecolor")->isEnabled());
    EXPECT_EQ(Shown("pushButton_strokecolor"), QColor(Qt::black));
    Choose(mode, 3);  // neither
    EXPECT_FALSE(Text(910)->IsFill());
    EXPECT_FALSE(Text(910)->IsStroke());
    EXPECT_FALSE(Button("pushButton_fillcolor")->isEnabled());
    EXPECT_FALSE(Button("pushButton_strokecolor")->isEnabled());
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(Text(910)->IsFill());
    EXPECT_FALSE(Text(910)->IsStroke());
    EXPECT_EQ(mode->currentIndex(), 0);
}

TEST_F(PropertyAppearanceTest, AColourIsChosenForAllAndUndoShowsTheOldOne) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({910, 911});
    // Cancelled: nothing changes.
    m_answer = QColor();
    Button("pushButton_fillcolor")->click();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_EQ(Rgb(Text(910)->GetFillColor(false)), 0x0000FFu);
    // The undecided button takes the colour for both in one step.
    m_answer = QColor(250, 10, 20);
    Button("pushButton_fillcolor")->click();
    EXPECT_EQ(Rgb(Text(910)->GetFillColor(false)), 0xFA0A14u);
    EXPECT_EQ(Rgb(Text(911)->GetFillColor(false)), 0xFA0A14u);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(Shown("pushButton_fillcolor"), m_answer);
    // The same colour again is no change.
    Button("pushButton_fillcolor")->click();
    EXPECT_EQ(m_asked.back(), m_answer);
    EXPECT_EQ(UndoSteps(), 1u);
    // Undo while the dialog is open: the old colour shows (two of them,
    // so undecided; one alone shows its own).
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Rgb(Text(910)->GetFillColor(false)), 0x0000FFu);
    EXPECT_EQ(Rgb(Text(911)->GetFillColor(false)), 0x008000u);
    EXPECT_FALSE(Shown("pushButton_fillcolor").isValid());
    OpenFor({911});
    EXPECT_EQ(Shown("pushButton_fillcolor"), QColor(0, 128, 0));
}

TEST_F(PropertyAppearanceTest, AFontChangeKeepsTheCharsetAndStyle) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    auto former = std::dynamic_pointer_cast<XK::CFont>(Resources()->GetResourceByID(2));
    ASSERT_NE(former, nullptr);
    former->AddStyle(XK::kFontBold | XK::kFontItalic);
    former->SetCharset(1);
    OpenFor({910, 911});
    QFontComboBox* box = Child<QFontComboBox>("fontComboBox");
    ASSERT_GT(box->count(), 1);
    int other = box->findText(QStringLiteral("DejaVu Sans"));
    if (other < 0 || other == box->currentIndex()) other = box->currentIndex() == 0 ? 1 : 0;
    const QString chosen = box->itemText(other);
    box->setCurrentIndex(other);
    EXPECT_EQ(UndoSteps(), 1u);
    const uint32_t id = Text(910)->GetFontID();
    EXPECT_NE(id, 2u);
    EXPECT_EQ(Text(911)->GetFontID(), id);
    auto font = std::dynamic_pointer_cast<XK::CFont>(Resources()->GetResourceByID(id));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(QString::fromStdWString(font->GetFontName()), chosen);
    EXPECT_EQ(QString::fromStdWString(font->GetFamilyName()), chosen);
    EXPECT_EQ(font->GetCharset(), 1);
    EXPECT_EQ(font->GetStyle(), static_cast<uint32_t>(XK::kFontBold | XK::kFontItalic));
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Text(910)->GetFontID(), 2u);
    EXPECT_EQ(box->currentText(), QStringLiteral("Noto Serif CJK SC"));
    // The same name and style again takes the resource made before.
    box->setCurrentIndex(other);
    EXPECT_EQ(Text(910)->GetFontID(), id);
}

// A font the document carries and the machine lacks is named with the mark.
TEST_F(PropertyAppearanceTest, AnEmbeddedFontIsMarked) {
    std::string face;
    {
        CQD_RichEdit probe(nullptr);
        const CQD_FontMapEntry* entry = probe.GetFontMap()->AddFontByName(QStringLiteral("Times New Roman"));
        ASSERT_NE(entry, nullptr);
        face = entry->faceFile;
    }
    QFile file(QString::fromStdString(face));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << face;
    const QByteArray program = file.readAll();
    ASSERT_TRUE(OpenBytes(AppearancePackage("KR Embedded Face")));
    auto font = std::dynamic_pointer_cast<XK::CFont>(Resources()->GetResourceByID(2));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->SetFontFileData(XK::CreateMemoryStreamCopy(program.constData(), static_cast<size_t>(program.size())),
                                      true));
    OpenFor({910});
    QFontComboBox* box = Child<QFontComboBox>("fontComboBox");
    EXPECT_EQ(box->currentText(), QStringLiteral("KR Embedded Face(嵌入)"));
    // The box's list made again (a font registered with the application)
    // moves its index without a choice: nothing is applied.
    emit box->currentIndexChanged(box->currentIndex());
    EXPECT_EQ(Text(910)->GetFontID(), 2u);
    EXPECT_EQ(UndoSteps(), 0u);
    // Without the program: the name alone.
    ASSERT_TRUE(font->RemoveFontFile());
    OpenFor({911});
    EXPECT_EQ(box->currentText(), QStringLiteral("KR Embedded Face"));
}

TEST_F(PropertyAppearanceTest, ThePathPageShowsWidthsAndLineTypes) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({921});
    EXPECT_EQ(Child<QStackedWidget>("stackedWidget_2")->currentIndex(), 1);
    EXPECT_EQ(Field("lineEdit_linewidth")->text(), QStringLiteral("1.00"));
    QComboBox* type = Combo("comboBox_linetype");
    EXPECT_EQ(type->count(), 7);
    EXPECT_EQ(type->iconSize(), QSize(150, 1));
    EXPECT_EQ(type->currentIndex(), 2);  // 3.84 2.88
    EXPECT_EQ(Shown("pushButton_pathfillcolor"), QColor(200, 40, 40));
    EXPECT_EQ(Shown("pushButton_pathstrokecolor"), QColor(0, 0, 0));
    OpenFor({922});
    EXPECT_EQ(type->currentIndex(), -1);  // an unlisted pattern
    OpenFor({920});
    EXPECT_EQ(type->currentIndex(), 0);  // solid
    OpenFor({920, 921});
    EXPECT_EQ(type->currentIndex(), -1);
    EXPECT_EQ(Field("lineEdit_linewidth")->text(), QString());
    EXPECT_EQ(Shown("pushButton_pathfillcolor"), QColor(200, 40, 40));
    EXPECT_FALSE(Shown("pushButton_pathstrokecolor").isValid());

    // Each line type sets its pattern on both, in one step each.
    for (int index : {1, 2, 3, 4, 5, 6, 0}) {
        const size_t steps = UndoSteps();
        Choose(type, index);
        const std::vector<float> want = index == 0 ? std::vector<float>{} : GetPageDashPattern(index);
        for (uint32_t id : {920u, 921u}) EXPECT_EQ(Path(id)->GetDashPattern(false), want) << index << " " << id;
        EXPECT_EQ(UndoSteps(), steps + 1) << index;
    }
    EXPECT_EQ(GetPageDashPattern(1), (std::vector<float>{0.96f, 0.96f}));
}

TEST_F(PropertyAppearanceTest, ALineWidthIsAtLeastATenth) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({921, 922});
    QLineEdit* width = Field("lineEdit_linewidth");
    width->setText(QStringLiteral("0"));
    EXPECT_EQ(width->text(), QStringLiteral("0.1"));
    EXPECT_FLOAT_EQ(Path(921)->GetLineWidth(false), 0.1f);
    EXPECT_FLOAT_EQ(Path(922)->GetLineWidth(false), 0.1f);
    EXPECT_EQ(UndoSteps(), 1u);
    width->setText(QStringLiteral("80"));
    EXPECT_EQ(width->text(), QStringLiteral("50"));
    EXPECT_FLOAT_EQ(Path(921)->GetLineWidth(false), 50.0f);
    width->setText(QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(Path(922)->GetLineWidth(false), 2.5f);
    EXPECT_EQ(UndoSteps(), 3u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(width->text(), QStringLiteral("50.00"));
}

// Changes are in the saved package and in its drawing.
TEST_F(PropertyAppearanceTest, ChangesSurviveSaveAndDraw) {
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    OpenFor({920});
    m_answer = QColor(0, 200, 0);
    Button("pushButton_pathfillcolor")->click();
    OpenFor({921});
    Field("lineEdit_pathalpha")->setText(QStringLiteral("50"));
    Choose(Combo("comboBox_linetype"), 0);
    OpenFor({922});
    Field("lineEdit_linewidth")->setText(QStringLiteral("2.5"));
    OpenFor({910});
    m_answer = QColor(255, 0, 0);
    Button("pushButton_fillcolor")->click();
    Field("lineEdit_fontsize")->setText(QStringLiteral("8.00"));
    OpenFor({911});
    QFontComboBox* box = Child<QFontComboBox>("fontComboBox");
    const int other = box->currentIndex() == 0 ? 1 : 0;
    const QString family = box->itemText(other);
    box->setCurrentIndex(other);
    Choose(Combo("comboBox_textmode"), 2);  // fill and stroke

    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("appearance.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* document = reopened->GetDocument(XK::DocRef{0, -1});
    XK::CPage* page = document->GetPage(0);
    auto* green = static_cast<XK::CPathObject*>(pageobjtest::FindUnit(page, 920));
    auto* faded = static_cast<XK::CPathObject*>(pageobjtest::FindUnit(page, 921));
    auto* text = static_cast<XK::CTextObject*>(pageobjtest::FindUnit(page, 910));
    ASSERT_TRUE(green && faded && text);
    EXPECT_EQ(Rgb(green->GetFillColor(false)), 0x00C800u);
    EXPECT_EQ(faded->GetAlpha(), 127);
    EXPECT_TRUE(faded->GetDashPattern(false).empty());
    EXPECT_EQ(Rgb(text->GetFillColor(false)), 0xFF0000u);
    EXPECT_FLOAT_EQ(text->GetSize(), 8.0f);
    auto* wide = static_cast<XK::CPathObject*>(pageobjtest::FindUnit(page, 922));
    auto* restyled = static_cast<XK::CTextObject*>(pageobjtest::FindUnit(page, 911));
    ASSERT_TRUE(wide && restyled);
    EXPECT_FLOAT_EQ(wide->GetLineWidth(false), 2.5f);
    EXPECT_TRUE(restyled->IsFill());
    EXPECT_TRUE(restyled->IsStroke());
    EXPECT_EQ(Rgb(restyled->GetStrokeColor(false)), 0u);
    auto font = std::dynamic_pointer_cast<XK::CFont>(document->GetResources()->GetResourceByID(restyled->GetFontID()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(QString::fromStdWString(font->GetFontName()), family);

    const float scale = 4;
    const QImage image = RenderPage(document, 0, scale);
    ASSERT_FALSE(image.isNull());
    auto near = [](QRgb pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 12 && std::abs(qGreen(pixel) - g) <= 12 && std::abs(qBlue(pixel) - b) <= 12;
    };
    const QRgb inGreen = image.pixel(static_cast<int>(35 * scale), static_cast<int>(70 * scale));
    EXPECT_TRUE(near(inGreen, 0, 200, 0)) << std::hex << inGreen;
    // Red 200 40 40 at alpha 127 over white.
    const QRgb inFaded = image.pixel(static_cast<int>(75 * scale), static_cast<int>(70 * scale));
    EXPECT_TRUE(near(inFaded, 227, 147, 147)) << std::hex << inFaded;
    // Some pixel of the text is red now.
    bool red = false;
    for (int y = static_cast<int>(35 * scale); y < static_cast<int>(43 * scale) && !red; ++y)
        for (int x = static_cast<int>(20 * scale); x < static_cast<int>(50 * scale) && !red; ++x)
            red = near(image.pixel(x, y), 255, 0, 0);
    EXPECT_TRUE(red);
}

// A plain click beside every object clears the selection; the visible
// dialog shows its empty page, logging "-no pageobject" and no "-end".
TEST_F(PropertyAppearanceTest, AClickThatClearsTheSelectionShowsTheEmptyPage) {
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    QFile config(logDir.filePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[log]\nWriteLog=true\nOFD_General=true\n");
    config.close();
    ASSERT_TRUE(OpenBytes(AppearancePackage()));
    Click(Centre(920));
    ASSERT_EQ(SelectedIds(), std::vector<uint32_t>{920});
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11214));
    auto* pages = Child<QStackedWidget>("stackedWidget");
    EXPECT_EQ(pages->currentIndex(), 0);
    SetupLog(config.fileName(), logDir.filePath(QStringLiteral("reader.log")));
    Click(Device(170, 100));
    ShutdownLog();
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(Dialog()->GetPageObjects().empty());
    QFile log(logDir.filePath(QStringLiteral("reader.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("OpenPageObjectPropertyWidget-no pageobject")));
    EXPECT_FALSE(lines.contains(QStringLiteral("OpenPageObjectPropertyWidget-end")));
    // A click on an object shows it again.
    Click(Centre(921));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Dialog()->GetPageObjects().size(), 1u);
}

// The dialog follows the active document while it is shown.
TEST_F(PropertyAppearanceTest, AnotherDocumentActivatedShowsItsSelection) {
    ASSERT_TRUE(OpenBytes(AppearancePackage(), QStringLiteral("a.ofd")));
    CQD_OFD_Document* a = Document();
    CQD_OFD_ChildFrame* frameA = ActiveFrame();
    OpenFor({910});
    IQD_PageObject* text = Object(910);
    ASSERT_TRUE(OpenBytes(AppearancePackage(), QStringLiteral("b.ofd")));
    CQD_OFD_Document* b = Document();
    CQD_OFD_ChildFrame* frameB = ActiveFrame();
    ASSERT_NE(a, b);
    auto* pages = Child<QStackedWidget>("stackedWidget");
    auto* appearance = Child<QStackedWidget>("stackedWidget_2");
    // b has no selection: the empty page.
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(pages->currentIndex(), 1);
    OpenFor({920});
    EXPECT_EQ(appearance->currentIndex(), 1);
    IQD_PageObject* path = Object(920);
    m_window->ActivateChildFrame(frameA);
    Paint();
    ASSERT_EQ(Document(), a);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(appearance->currentIndex(), 0);
    EXPECT_EQ(Dialog()->GetPageObjects(), std::vector<IQD_PageObject*>{text});
    // Hidden, it shows nothing and keeps what it had.
    Module()->GetPropertyMgr()->HidePropertyWidget();
    m_window->ActivateChildFrame(frameB);
    Paint();
    ASSERT_EQ(Document(), b);
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(Dialog()->GetPageObjects(), std::vector<IQD_PageObject*>{text});
    EXPECT_NE(path, nullptr);
}

// The corpus: an electronic invoice of texts in fonts the machine lacks,
// filled paths and an image, opened from a copy.
TEST_F(PropertyAppearanceTest, AnInvoiceFromTheCorpus) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/csfapiao1.ofd";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus file missing";
    QFile source(QString::fromStdString(file.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    ASSERT_TRUE(OpenBytes(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), QStringLiteral("fapiao.ofd")));

    // Two texts of one font and size at different places.
    OpenFor({81, 82});
    EXPECT_EQ(Child<QFontComboBox>("fontComboBox")->currentText(), QStringLiteral("STSong-Light"));
    EXPECT_EQ(Field("lineEdit_fontsize")->text(), QStringLiteral("9.00"));
    EXPECT_EQ(Field("lineEdit_posX")->text(), QString());
    EXPECT_EQ(Field("lineEdit_height")->text(), QStringLiteral("2.21"));
    Field("lineEdit_posX")->setText(QStringLiteral("30"));
    EXPECT_FLOAT_EQ(Text(81)->GetBoundary().x, 30.0f);
    EXPECT_FLOAT_EQ(Text(82)->GetBoundary().x, 30.0f);
    EXPECT_EQ(UndoSteps(), 1u);
    // A text and the image: no appearance tab.
    OpenFor({81, 93});
    EXPECT_FALSE(Child<QTabWidget>("tabWidget")->isTabEnabled(1));

    // The title's two brown rules become blue; the image goes half
    // transparent.
    const float scale = 4;
    const QImage before = RenderPage(Document()->GetSdkDocument(), 0, scale);
    OpenFor({5, 68});
    EXPECT_EQ(Shown("pushButton_pathfillcolor"), QColor(156, 82, 35));
    m_answer = QColor(0, 0, 255);
    Button("pushButton_pathfillcolor")->click();
    OpenFor({93});
    EXPECT_EQ(Child<QStackedWidget>("stackedWidget_2")->currentIndex(), 2);
    Field("lineEdit_imagealpha")->setText(QStringLiteral("50"));

    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("fapiao-saved.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* document = reopened->GetDocument(XK::DocRef{0, -1});
    XK::CPage* page = document->GetPage(0);
    auto* rule = static_cast<XK::CPathObject*>(pageobjtest::FindUnit(page, 5));
    auto* second = static_cast<XK::CPathObject*>(pageobjtest::FindUnit(page, 68));
    XK::CGraphicUnit* image = pageobjtest::FindUnit(page, 93);
    auto* moved = static_cast<XK::CTextObject*>(pageobjtest::FindUnit(page, 82));
    ASSERT_TRUE(rule && second && image && moved);
    EXPECT_EQ(Rgb(rule->GetFillColor(false)), 0x0000FFu);
    EXPECT_EQ(Rgb(second->GetFillColor(false)), 0x0000FFu);
    EXPECT_EQ(image->GetAlpha(), 127);
    EXPECT_FLOAT_EQ(moved->GetBoundary().x, 30.0f);
    // Where the rules were drawn brown it is blue now.
    const QImage after = RenderPage(document, 0, scale);
    ASSERT_EQ(after.size(), before.size());
    int brown = 0, turned = 0;
    for (int y = static_cast<int>(16.9 * scale); y < static_cast<int>(21.8 * scale); ++y) {
        for (int x = static_cast<int>(66.2 * scale); x < static_cast<int>(143 * scale); ++x) {
            const QColor was(before.pixel(x, y)), now(after.pixel(x, y));
            if (std::abs(was.red() - 156) > 10 || std::abs(was.green() - 82) > 10 || std::abs(was.blue() - 35) > 10)
                continue;
            ++brown;
            turned += now.blue() > 200 && now.red() < 40 && now.green() < 40 ? 1 : 0;
        }
    }
    EXPECT_GT(brown, 20);
    EXPECT_EQ(turned, brown);
}

}  // namespace
