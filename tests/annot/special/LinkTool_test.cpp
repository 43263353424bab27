// The link tool and its dialogs in the reader's window: the address
// validator, the checks of OK and of the browse button, the position
// preview and the destination it gives on cropped and turned pages, a link
// made end to end on the generated text page (dialog, stored form, save, the hand
// tool following it, undo and redo), the kinds of action, and foreign links
// the reader does not wrap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/special/link/CQD_Link.h"
#include "annot/special/link/CQD_LinkToolHandler.h"
#include "annot/special/link/LinkSelectPosDlg.h"
#include "annot/special/link/ViewDocDlg.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "tests/annot/graphic/DrawingWindow.h"
#include "tests/annot/special/RecordingActions.h"
#include "tests/app/AppTestSupport.h"

namespace annottest {
namespace {

// Types text into the widget one character at a time, as key events that
// carry the character (any script), so the line edit's validator sees each.
void Type(QWidget* widget, const QString& text) {
    // The text of a key event is what a line edit inserts, so the key code can stay unknown.
    // sendEvent is synchronous: the validator has judged one character before the next is sent.
    // The loop walks UTF-16 units, so a character outside the basic plane would arrive as two
    // halves.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A child of a form by its object name; the test fails without it.
template <typename Widget>
Widget* Find(QWidget& form, const char* name) {
    // The search goes through nested children too. ASSERT cannot be used in a function that
    // returns a value, so a missing child is recorded as a failure and still comes back as null.
    auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Used by the foreign link test, which skips itself when the corpus file cannot be found.
inline constexpr const char* kAnoCorpus = "ofd/ofdrw/ofdrw-converter/src/test/resources/ano.ofd";

// Drives the dialog in two ways: directly, through Dialog(), for the checks of its own fields, and
// through a drag with the tool, where the runner set by Script() stands in for the user.
class LinkToolTest : public DrawingWindow {
protected:
    // The order matters. The runner is static and its lambda captures this fixture, so it goes
    // first. The provider then gets its old action manager back while the recorder still exists
    // and before the base class takes the window down. Without RecordActions() there is no
    // recorder, and the provider is left as it is.
    void TearDown() override {
        LinkSelectPosDlg::SetDialogRunner({});
        if (m_provider && m_recorder) m_provider->SetActionMgr(m_previousActions);
        DrawingWindow::TearDown();
    }
    // A dialog for the active document, its slots reached as a user does.
    std::unique_ptr<LinkSelectPosDlg> Dialog() {
        // Shown, not executed, so the test keeps control and can read result() or isVisible()
        // right after a click. It has no parent; the returned pointer owns it.
        auto dialog = std::make_unique<LinkSelectPosDlg>(m_app.get(), nullptr);
        dialog->show();
        return dialog;
    }
    // The OK slot has finished when mouseClick returns. A refused OK leaves the dialog visible, an
    // accepted one sets its result.
    static void Ok(LinkSelectPosDlg& d) { QTest::mouseClick(Find<QPushButton>(d, "pushButton_ok"), Qt::LeftButton); }
    // A click goes to the centre of the widget by default, which in a wide radio button can lie
    // beyond its indicator and text and then does nothing. Point (5, 5) hits the indicator.
    static void Choose(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
    // The chosen file of the browse button.
    void Browse(LinkSelectPosDlg& d, const QString& path) {
        // The answer must be in place before the click, because the browse slot runs inside
        // mouseClick.
        m_openAnswer = path;
        QTest::mouseClick(Find<QToolButton>(d, "toolButton_browser"), Qt::LeftButton);
    }
    // The file is closed when the function returns, so the bytes are on disk before a dialog looks
    // at them. An existing file of the same name is overwritten.
    QString MakeFile(const QString& name, const QByteArray& bytes = "content") {
        const QString path = TempPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Every dialog the tool opens is answered by script, which fills it.
    void Script(std::function<void(LinkSelectPosDlg&)> fill) {
        // fill is captured by value because the runner outlives this call and serves each later
        // drag until it is replaced. A dialog of another class is counted too, but rejected.
        LinkSelectPosDlg::SetDialogRunner([this, fill](QDialog& dialog) {
            ++m_dialogs;
            if (auto* link = dynamic_cast<LinkSelectPosDlg*>(&dialog)) {
                link->show();
                fill(*link);
                return link->result();
            }
            // The cast gives both returns of the lambda the type int; an enum here would break the
            // deduction of its return type.
            return static_cast<int>(QDialog::Rejected);
        });
    }
    // The old manager is read before it is replaced, so that TearDown can restore it. The provider
    // gets a bare pointer; the fixture keeps ownership of the recorder.
    void RecordActions() {
        m_recorder = std::make_unique<RecordingActions>();
        m_previousActions = m_provider->GetActionMgr();
        m_provider->SetActionMgr(m_recorder.get());
    }
    // A link dragged with the tool at 100 % from a to b (page millimetres).
    IQD_Annot* DragLink(const QPoint& from, const QPoint& to) {
        // The tool is selected anew for each drag, so a test may switch to another tool between
        // two links.
        DispatchUiTrigger(m_app.get(), "OFD_LinkAnnot", 10515);
        const size_t before = PageView(0)->GetAnnotObjects().size();
        Drag(from, to);
        // Null covers both a drag too short to open the dialog and a dialog that ended without a
        // link; m_dialogs tells the two apart. A new link is expected at the end of the page's
        // list.
        if (PageView(0)->GetAnnotObjects().size() != before + 1) return nullptr;
        return PageView(0)->GetAnnotObjects().back();
    }
    // The action hangs on the path object inside the appearance, not on the annotation itself.
    // Null means no actions or more than one, so a test that gets a pointer also knows the action
    // is the only one.
    static XK::CAction* FirstAction(IQD_Annot* annot) {
        auto* path = static_cast<XK::CPathObject*>(annot->GetAppearance()->GetObject(0));
        XK::CActions* actions = path->GetActions();
        return actions && actions->GetCount() == 1 ? actions->GetAction(0) : nullptr;
    }

    // Dialogs opened since the test began; a new Script() call does not reset it.
    int m_dialogs = 0;
    std::unique_ptr<RecordingActions> m_recorder;
    // Not owned; meaningful only after RecordActions().
    IQD_OFD_ActionMgr* m_previousActions = nullptr;
};

TEST_F(LinkToolTest, UrlValidator) {
    for (const char* typed : {"www.abc.com", "https://a.b.c/x?y=1&z=%20#t", "ftp://host", "http://例子.com"}) {
        auto d = Dialog();
        // The text has to be typed, since setText goes past the validator. Equal text afterwards
        // proves that no character was dropped, so each beginning of the address, such as "w" or
        // "http:", must count as unfinished and not as wrong.
        Type(Find<QLineEdit>(*d, "lineEdit_Url"), QString::fromUtf8(typed));
        EXPECT_EQ(Find<QLineEdit>(*d, "lineEdit_Url")->text(), QString::fromUtf8(typed));
        Ok(*d);
        EXPECT_EQ(d->result(), QDialog::Accepted) << typed;
        EXPECT_EQ(d->GetUrl(), QString::fromUtf8(typed));
        // No radio button was touched: 0 is the kind a new dialog starts with, the address.
        EXPECT_EQ(d->GetActionKind(), 0);
    }
    EXPECT_TRUE(m_messages.isEmpty());
    // Chinese word characters count as \w only with Unicode properties.
    const QRegularExpression plain(QRegularExpression::anchoredPattern(LinkSelectPosDlg::UrlPattern()),
                                   QRegularExpression::CaseInsensitiveOption);
    // Same pattern, anchored and without regard to case, but without the Unicode option. Its
    // failure here shows that the acceptance on the next line depends on that option.
    EXPECT_FALSE(plain.match(QString::fromUtf8("http://例子.com")).hasMatch());
    EXPECT_TRUE(LinkSelectPosDlg::IsUrlAccepted(QString::fromUtf8("http://例子.com")));

    // Texts that cannot match are refused on OK (set, since they cannot be
    // typed); an empty address has its own message.
    for (const char* text : {"abc.com", "mailto:a"}) {
        auto d = Dialog();
        Find<QLineEdit>(*d, "lineEdit_Url")->setText(QString::fromLatin1(text));
        Ok(*d);
        // A refused OK must leave the dialog open so that the text can be corrected.
        EXPECT_TRUE(d->isVisible());
        // With no message at all, value() gives an empty string and the test fails in the normal
        // way, where last() on an empty list would not be allowed.
        EXPECT_EQ(m_messages.value(m_messages.size() - 1), QString::fromUtf8("url地址不正确，请重新输入正确的url地址"));
    }
    auto empty = Dialog();
    Ok(*empty);
    EXPECT_EQ(m_messages.last(), QString::fromUtf8("请输入要打开的url地址"));
    // "," and "@" cannot be typed.
    auto d = Dialog();
    // A good beginning comes first, then each bad character alone, so the unchanged text at the
    // end shows that both were refused in a place where a letter would still fit.
    Type(Find<QLineEdit>(*d, "lineEdit_Url"), QStringLiteral("www.a"));
    Type(Find<QLineEdit>(*d, "lineEdit_Url"), QStringLiteral(","));
    Type(Find<QLineEdit>(*d, "lineEdit_Url"), QStringLiteral("@"));
    EXPECT_EQ(Find<QLineEdit>(*d, "lineEdit_Url")->text(), QStringLiteral("www.a"));
}

TEST_F(LinkToolTest, OkPerKindAndBrowse) {
    struct Case {
        const char* button;
        const char* message;
    };
    // One row for each kind that needs a choice of its own, with the message that OK gives while
    // nothing has been chosen.
    const Case cases[] = {{"radioButton_gotoview", "请选择跳转位置"},
                          {"radioButton_addvideo", "请选择要打开的音频或视频文件"},
                          {"radioButton_addfileattach", "请选择要打开的附件文件"}};
    for (const Case& c : cases) {
        auto d = Dialog();
        Choose(Find<QRadioButton>(*d, c.button));
        Ok(*d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_messages.last(), QString::fromUtf8(c.message));
    }
    m_messages.clear();
    auto d = Dialog();
    Choose(Find<QRadioButton>(*d, "radioButton_addfileattach"));
    // The fields follow the chosen kind: an attachment takes no address, so only the browse button
    // is open to the user.
    EXPECT_FALSE(Find<QLineEdit>(*d, "lineEdit_Url")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(*d, "toolButton_browser")->isEnabled());
    Browse(*d, TempPath(QStringLiteral("missing.pdf")));
    EXPECT_EQ(m_messages.last(), QString::fromUtf8("文件不存在，请检查。"));
    // The suffix is compared without regard to case: X.EXE is refused, and the message names it in
    // small letters.
    Browse(*d, MakeFile(QStringLiteral("X.EXE")));
    EXPECT_EQ(m_messages.last(), QString::fromUtf8("不能添加\"exe\"格式的文件为附件。"));
    // The launchers of both systems, and programs known by their content.
    for (const char* suffix : {"bat", "cmd", "com", "scr", "msi", "ps1", "hta", "pif", "wsf", "jar", "appimage", "sh",
                               "desktop"}) {
        // Cleared on each pass, so that value(0) is the message of this file and not of the one
        // before.
        m_messages.clear();
        // The file is written as tool.BAT, for example, while the message must say "bat".
        Browse(*d, MakeFile(QStringLiteral("tool.") + QString::fromLatin1(suffix).toUpper()));
        EXPECT_EQ(m_messages.value(0), QString::fromUtf8("不能添加\"%1\"格式的文件为附件。").arg(QLatin1String(suffix)));
        EXPECT_TRUE(Find<QLineEdit>(*d, "lineEdit_filepath")->text().isEmpty());
    }
    // These files have no suffix, so only their first bytes can give them away. The literal is
    // split after \x7f because the E of ELF is a hex digit and would be read as part of the
    // escape. The length 7 counts 7f, E, L, F and three more bytes.
    for (const QByteArray& content : {QByteArray("#!/bin/sh\necho hi\n"), QByteArray("\x7f" "ELF\x02\x01\x01", 7)}) {
        m_messages.clear();
        Browse(*d, MakeFile(QStringLiteral("program"), content + QByteArray(64, '\0')));
        // Exactly one message: the refusal must not be followed by a second complaint about the
        // same file.
        EXPECT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(Find<QLineEdit>(*d, "lineEdit_filepath")->text().isEmpty());
    }
    m_messages.clear();
    const QString report = MakeFile(QStringLiteral("report.PDF"), "%PDF-1.4\n");
    Browse(*d, report);
    // The first accepted file in this dialog. It also fills the field for the next step, which
    // needs something to clear.
    EXPECT_EQ(Find<QLineEdit>(*d, "lineEdit_filepath")->text(), QDir::toNativeSeparators(report));
    // A text file as sound or video: nothing, silently.
    Choose(Find<QRadioButton>(*d, "radioButton_addvideo"));
    // Changing the kind drops the file chosen before; otherwise the PDF could be taken on as sound
    // or video.
    EXPECT_TRUE(Find<QLineEdit>(*d, "lineEdit_filepath")->text().isEmpty());
    Browse(*d, MakeFile(QStringLiteral("a.txt")));
    EXPECT_TRUE(Find<QLineEdit>(*d, "lineEdit_filepath")->text().isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());
}

// The position dialog over generated documents.
class LinkPreviewTest : public AnnotWindow {};

// Each row makes a package of equal pages and opens the preview on it. The expected sizes keep the
// page's ratio: 381 / 1.4142 = 269.4, so 269 by 381 upright, and 331 / 1.4142 = 234.05, so 331 by
// 234 lying. An upright page turned by 90 must give the same size as a lying one.
TEST_F(LinkPreviewTest, ScrollStepsAndPreviewSizes) {
    struct Case {
        int pages;
        const char* box;
        const char* rotate;
        int step;
        QSize preview;
    };
    // A4: 595.3 x 841.9 points, ratio 1.4142.
    const Case cases[] = {{50, "0 0 210 297", "", 10, {269, 381}},
                          {10, "0 0 210 297", "", 1, {269, 381}},
                          {1, "0 0 297 210", "", 1, {331, 234}},
                          {1, "0 0 210 297", "90", 1, {331, 234}}};
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each package its own name, gen0.ofd to gen3.ofd, so no row writes over
        // a file of another.
        const QString path = TempPath(QStringLiteral("gen%1.ofd").arg(n++));
        apptest::WritePackage(path, std::vector<apptest::TestPage>(static_cast<size_t>(c.pages), {c.box, c.rotate}));
        ASSERT_TRUE(Open(path));
        {
        // The inner block ends the dialog's life before the frame of the document it shows is
        // closed.
        ViewDocDlg dialog(m_app.get(), nullptr);
        EXPECT_EQ(Find<QScrollBar>(dialog, "VScrollBar")->pageStep(), c.step);
        EXPECT_EQ(Find<QScrollBar>(dialog, "VScrollBar")->singleStep(), c.step);
        EXPECT_EQ(Find<QSpinBox>(dialog, "spinBox")->maximum(), c.pages);
        dialog.show();
        // The size, the image rectangle and the marker are read after a real paint, so the window
        // must be exposed first; repaint() then paints at once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.repaint();
        EXPECT_EQ(dialog.GetPreviewSize(), c.preview) << c.box << " " << c.rotate;
        // Accepted without a click: the marker pulled into the image.
        const QRect image = dialog.GetImageRect();
        EXPECT_EQ(dialog.GetMarker(), image.topLeft() + QPoint(10, 10));
        // Kept while the page stays; a page change renders again.
        const int renders = dialog.GetRenderCount();
        // The count is taken after the first paint, so an unchanged number means the next paint
        // used the bitmap already there.
        dialog.repaint();
        EXPECT_EQ(dialog.GetRenderCount(), renders);
        if (c.pages > 1) {
            // The spin box and the scroll bar count pages from 1, GetPageIndex() from 0: a value
            // of 2 gives index 1. Documents of one page have nothing to turn to.
            Find<QSpinBox>(dialog, "spinBox")->setValue(2);
            EXPECT_EQ(Find<QScrollBar>(dialog, "VScrollBar")->value(), 2);
            EXPECT_EQ(dialog.GetPageIndex(), 1);
            dialog.repaint();
            EXPECT_EQ(dialog.GetRenderCount(), renders + 1);
        }
        }
        // The next row opens another document, so this frame is closed and its pending events are
        // handled first.
        ActiveFrame()->close();
        QApplication::processEvents();
    }
}

// Picks page point p of page 0 in the preview: where the bitmap shows it
// (through the display matrix), mapped into the image rectangle.
QPoint PreviewPointOf(const ViewDocDlg& dialog, const QPointF& p) {
    // The matrix takes page coordinates to bitmap pixels, turning and cropping included; the
    // bitmap is then scaled to the image rectangle. With a bitmap 600 wide shown 300 wide at left
    // 20, bitmap x 200 becomes 20 + 200 * 0.5 = 120. Adding 0.5 rounds to the nearest pixel. The
    // dialog must have been painted before, or there is no bitmap to measure.
    const XK::CFX_Matrix& m = dialog.GetDisplayMatrix();
    const double bx = m.a * p.x() + m.c * p.y() + m.e, by = m.b * p.x() + m.d * p.y() + m.f;
    const QRect image = dialog.GetImageRect();
    const double sx = static_cast<double>(image.width()) / dialog.GetBitmap()->GetWidth();
    const double sy = static_cast<double>(image.height()) / dialog.GetBitmap()->GetHeight();
    return QPoint(static_cast<int>(image.left() + bx * sx + 0.5), static_cast<int>(image.top() + by * sy + 0.5));
}

// Runs the way from the link dialog to the preview and back: a page point is turned into a click,
// and the destination the dialog reports is compared with that point.
class LinkDestinationTest : public DrawingWindow {
protected:
    // The destination picked at p on page 0, and what the PhysicalBox-only
    // conversion makes of the same click.
    void Pick(const QPointF& p, QPointF& picked, QPointF& physicalOnly) {
        // The runner is called from within the click on pushButton_Setpos below. It captures the
        // arguments of Pick by reference, so it must be removed before Pick returns.
        LinkSelectPosDlg::SetDialogRunner([&](QDialog& dialog) {
            auto* view = dynamic_cast<ViewDocDlg*>(&dialog);
            if (!view) return static_cast<int>(QDialog::Rejected);
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
            // The display matrix and the bitmap used by PreviewPointOf come from rendering, so a
            // paint has to come first.
            view->repaint();
            const QPoint at = PreviewPointOf(*view, p);
            QTest::mouseClick(view, Qt::LeftButton, {}, at);
            view->repaint();
            // The marker must sit on the very pixel clicked, or the comparison of the two
            // conversions would not be about the same click.
            EXPECT_EQ(view->GetMarker(), at);
            const QRect image = view->GetImageRect();
            const XK::CFX_RectF physical = Document()->GetSdkDocument()->GetPage(0)->GetBox(0);
            // A plain share of the box's size, with no origin and no turn. The right edge of a
            // QRect is left + width - 1, so right - left + 1 is the width.
            physicalOnly = QPointF(double(at.x() - image.left()) / (image.right() - image.left() + 1) * physical.width,
                                   double(at.y() - image.top()) / (image.bottom() - image.top() + 1) * physical.height);
            // This button closes the preview; its result goes back to the link dialog as if the
            // user had ended it.
            QTest::mouseClick(Find<QToolButton>(*view, "toolButton"), Qt::LeftButton);
            return view->result();
        });
        LinkSelectPosDlg dialog(m_app.get(), nullptr);
        dialog.show();
        Choose(Find<QRadioButton>(dialog, "radioButton_gotoview"));
        QTest::mouseClick(Find<QPushButton>(dialog, "pushButton_Setpos"), Qt::LeftButton);
        // The start value -2 is no page index, so the check below fails if GetDestination leaves
        // it untouched.
        int page = -2;
        float x = 0, y = 0;
        dialog.GetDestination(page, x, y);
        EXPECT_EQ(page, 0);
        picked = QPointF(x, y);
        // The label counts pages from 1 and cuts the coordinates to whole numbers: page 0 at
        // (60.2, 119.8) reads as page 1 at (60,119).
        EXPECT_EQ(Find<QLabel>(dialog, "label_pos")->text(), QString::fromUtf8("跳转位置：第1页，文档坐标(%1,%2)")
                                                        .arg(static_cast<int>(x))
                                                        .arg(static_cast<int>(y)));
        LinkSelectPosDlg::SetDialogRunner({});
    }
    static void Choose(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }
};

TEST_F(LinkDestinationTest, PickedPositionsOnCroppedAndTurnedPages) {
    XK::CPage* page = Document()->GetSdkDocument()->GetPage(0);
    ASSERT_NE(page, nullptr);
    const XK::CFX_RectF physical = page->GetBox(0);
    // Page coordinates keep their origin when the page is cropped: the visible part now runs from
    // 20 to 170 across and from 30 to 230 down, and p lies inside it.
    ASSERT_TRUE(page->SetBox(4, {20, 30, 150, 200}));
    const QPointF p(60, 120);
    QPointF picked, old;
    Pick(p, picked, old);
    // The tolerance comes from rounding to a pixel. An A4 page of 297 mm on 381 pixels has 0.78 mm
    // to the pixel, so half a pixel is 0.39 mm; lying, 297 / 331 gives 0.9 and 0.45 mm.
    EXPECT_NEAR(picked.x(), p.x(), 0.5);
    EXPECT_NEAR(picked.y(), p.y(), 0.5);
    // Turned a quarter (the crop box taken away again).
    ASSERT_TRUE(page->SetBox(4, physical));
    page->SetRotate(90);
    // Given in the coordinates of the unturned page: the display matrix turns it for the click,
    // and the dialog has to turn it back.
    const QPointF q(150, 60);
    Pick(q, picked, old);
    EXPECT_NEAR(picked.x(), q.x(), 0.5);
    EXPECT_NEAR(picked.y(), q.y(), 0.5);
}

// The counter-test to the one above. In the crop, x 60 lies at (60 - 20) / 150 = 0.267 of the
// width and y 120 at 0.45 of the height; on a page of 210 by 297 that share gives (56, 133.65),
// about 14 mm off.
TEST_F(LinkDestinationTest, PhysicalBoxOnlyConversionMissesOnACroppedPage) {
    XK::CPage* page = Document()->GetSdkDocument()->GetPage(0);
    ASSERT_TRUE(page->SetBox(4, {20, 30, 150, 200}));
    const QPointF p(60, 120);
    QPointF picked, old;
    Pick(p, picked, old);
    EXPECT_GT(std::hypot(old.x() - p.x(), old.y() - p.y()), 5.0);
    // 0.71 is the diagonal of the 0.5 mm allowed on each axis: sqrt(0.25 + 0.25) = 0.707.
    EXPECT_LT(std::hypot(picked.x() - p.x(), picked.y() - p.y()), 0.71);
}

TEST_F(LinkToolTest, EndToEndUrlLink) {
    RecordActions();
    // This script answers each drag of the test; a drag that opens no dialog never reaches it.
    Script([](LinkSelectPosDlg& d) {
        Type(Find<QLineEdit>(d, "lineEdit_Url"), QStringLiteral("https://example.org/"));
        QTest::mouseClick(Find<QPushButton>(d, "pushButton_ok"), Qt::LeftButton);
    });
    // 10 pixels open no dialog; 11 do.
    const QPoint a = At(40, 40);
    // The length is measured along the drag, not per axis: (6, 8) gives sqrt(36 + 64) = 10. The
    // next drag of (11, 0) is long enough although it has no height.
    EXPECT_EQ(DragLink(a, a + QPoint(6, 8)), nullptr);
    EXPECT_EQ(m_dialogs, 0);
    IQD_Annot* link = DragLink(a, a + QPoint(11, 0));
    EXPECT_EQ(m_dialogs, 1);
    ASSERT_NE(link, nullptr);
    // Takes the small link away again, so that the one drawn next from the same corner is the only
    // one there.
    Undo()->Undo(Document());
    const QPoint b = a + QPoint(120, 60);
    link = DragLink(a, b);
    ASSERT_NE(link, nullptr);
    // The tool stays current after a link is made; the click further down relies on this.
    EXPECT_EQ(m_provider->GetCurrentToolName(), QStringLiteral("Link"));
    XK::CAnnot* model = link->GetXKAnnot();
    EXPECT_EQ(model->GetType(), XK::kAnnotLink);
    EXPECT_EQ(model->GetSubtype(), L"Link");
    const XK::CFX_RectF r = PageView(0)->DeviceRectToPage(a.x(), a.y(), b.x(), b.y());
    const XK::CFX_RectF boundary = link->GetBoundary();
    // The boundary is 3 wider than the dragged rectangle on each side: one 40 wide and starting at
    // 20 is stored from 17 with a width of 46.
    EXPECT_NEAR(boundary.left, r.left - 3, 1e-3);
    EXPECT_NEAR(boundary.width, r.width + 6, 1e-3);
    ASSERT_EQ(link->GetAppearance()->GetObjectCount(), 1);
    auto* path = static_cast<XK::CPathObject*>(link->GetAppearance()->GetObject(0));
    // The path's own boundary is relative to the annotation, so it starts at 0 and fills it. The
    // outline inside starts at (3, 3), which is the dragged corner again, and its fifth point
    // closes the figure.
    const XK::OfdBox own = path->GetBoundary();
    EXPECT_EQ(own.x, 0);
    EXPECT_NEAR(own.width, boundary.width, 1e-4);
    const std::vector<XK::CPathPoint>& points = path->GetPathData()->GetPoints();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].x, 3);
    EXPECT_EQ(points[0].y, 3);
    EXPECT_EQ(points[4].type, XK::kPathClose);
    auto* uri = dynamic_cast<XK::CActionURI*>(FirstAction(link));
    ASSERT_NE(uri, nullptr);
    EXPECT_EQ(uri->GetEvent(), XK::kEventClick);
    EXPECT_EQ(uri->GetURI(), L"https://example.org/");
    EXPECT_TRUE(link->IsSelected());
    EXPECT_EQ(Document()->GetCurrentAnnot(), link);
    // The ID is kept because it is how the link is found again after saving, after undo and after
    // redo, when object pointers may no longer hold.
    const uint32_t id = model->GetID();

    // Saved and opened again: the same link.
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("link.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CAnnot* stored = FindAnnot(reopened->GetDocument({0, -1}), 0, id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetType(), XK::kAnnotLink);
    EXPECT_EQ(stored->GetSubtype(), L"Link");
    float sx = 0, sy = 0, sw = 0, sh = 0;
    stored->GetBoundary(sx, sy, sw, sh);
    EXPECT_NEAR(sx, boundary.left, 1e-3);
    EXPECT_NEAR(sh, boundary.height, 1e-3);
    auto* storedPath = static_cast<XK::CPathObject*>(stored->GetAppearance()->GetObject(0));
    ASSERT_EQ(storedPath->GetPathData()->GetPointCount(), 5u);
    auto* storedUri = dynamic_cast<XK::CActionURI*>(storedPath->GetActions()->GetAction(0));
    ASSERT_NE(storedUri, nullptr);
    EXPECT_EQ(storedUri->GetURI(), L"https://example.org/");
    EXPECT_EQ(storedUri->GetEvent(), XK::kEventClick);

    // With the link tool current the click is the handler's: nothing runs.
    const QPoint inside = (a + b) / 2;
    Click(inside);
    EXPECT_EQ(m_recorder->count, 0);
    // Under the hand the click runs the link's URI.
    DispatchUiTrigger(m_app.get(), "OFD_App", 10601);
    ASSERT_EQ(m_provider->GetCurrentToolName(), QStringLiteral("Hand"));
    Click(inside);
    ASSERT_EQ(m_recorder->uris.size(), 1u);
    EXPECT_EQ(m_recorder->uris[0], L"https://example.org/");

    // Undo removes it, redo puts it back with its ID.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_NE(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
}

TEST_F(LinkToolTest, CancelAndUnreadableFilesCreateNothing) {
    Script([](LinkSelectPosDlg& d) { QTest::mouseClick(Find<QPushButton>(d, "pushButton_cancel"), Qt::LeftButton); });
    const QPoint a = At(40, 40);
    EXPECT_EQ(DragLink(a, a + QPoint(80, 40)), nullptr);
    EXPECT_FALSE(Document()->IsModified());
    // A file gone between the dialog and the link: nothing is made.
    const QString gone = MakeFile(QStringLiteral("gone.mp3"));
    // The file has to exist while browsing, which checks for it, and is removed before OK is
    // pressed. Both values are captured by copy or as this, since the runner outlives the lambda's
    // scope.
    Script([this, gone](LinkSelectPosDlg& d) {
        QTest::mouseClick(Find<QRadioButton>(d, "radioButton_addvideo"), Qt::LeftButton, {}, QPoint(5, 5));
        m_openAnswer = gone;
        QTest::mouseClick(Find<QToolButton>(d, "toolButton_browser"), Qt::LeftButton);
        QFile::remove(gone);
        QTest::mouseClick(Find<QPushButton>(d, "pushButton_ok"), Qt::LeftButton);
    });
    m_messages.clear();
    EXPECT_EQ(DragLink(a, a + QPoint(80, 40)), nullptr);
    EXPECT_EQ(m_messages.value(0), QString::fromUtf8("文件不存在，请检查。"));
    // The failed attempt must leave no trace: neither an annotation nor a change to the document.
    EXPECT_FALSE(Document()->IsModified());
    XK::CResources* resources = Document()->GetSdkDocument()->GetResources();
    EXPECT_EQ(resources ? resources->GetResourceByID(0) : nullptr, nullptr);
}

TEST_F(LinkToolTest, MediaAndAttachmentKinds) {
    const QPoint a = At(40, 40);
    struct Case {
        const char* name;
        int type;
        const wchar_t* mediaType;
        const wchar_t* suffix;
    };
    // The suffix decides the kind of action, whatever the content: mp3 and wav become sound, ogg
    // becomes a movie. The first name has a capital suffix, and the stored one is expected in
    // small letters.
    const Case cases[] = {{"song.MP3", XK::kActionSound, L"Sound", L"mp3"},
                          {"clip.wav", XK::kActionSound, L"Sound", L"wav"},
                          {"film.ogg", XK::kActionMovie, L"Movie", L"ogg"}};
    int row = 0;
    for (const Case& c : cases) {
        // The rows start 60 pixels apart and each drag is 40 high, so no new link is dragged over
        // an earlier one.
        const QPoint at = a + QPoint(0, 60 * row++);
        // The name is part of the content, so a link that pointed to another row's media would
        // show in the comparison of bytes.
        const QByteArray bytes = QByteArray("bytes of ") + c.name;
        const QString file = MakeFile(QString::fromLatin1(c.name), bytes);
        Script([this, file](LinkSelectPosDlg& d) {
            QTest::mouseClick(Find<QRadioButton>(d, "radioButton_addvideo"), Qt::LeftButton, {}, QPoint(5, 5));
            m_openAnswer = file;
            QTest::mouseClick(Find<QToolButton>(d, "toolButton_browser"), Qt::LeftButton);
            QTest::mouseClick(Find<QPushButton>(d, "pushButton_ok"), Qt::LeftButton);
        });
        IQD_Annot* link = DragLink(at, at + QPoint(80, 40));
        ASSERT_NE(link, nullptr) << c.name;
        XK::CAction* action = FirstAction(link);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetType(), c.type) << c.name;
        const uint32_t id = c.type == XK::kActionSound ? dynamic_cast<XK::CActionSound*>(action)->GetResourceID()
                                                        : dynamic_cast<XK::CActionMovie*>(action)->GetResourceID();
        // The action holds only an ID; the file itself is a resource of the document. resource
        // keeps the object held while the bare pointer media is in use.
        auto resource = Document()->GetSdkDocument()->GetResources()->GetResourceByID(id);
        auto* media = dynamic_cast<XK::CMultimedia*>(resource.get());
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->GetMediaType(), c.mediaType);
        EXPECT_TRUE(QString::fromStdWString(media->GetMediaFileName()).endsWith(QString::fromWCharArray(c.suffix)))
            << QString::fromStdWString(media->GetMediaFileName()).toStdString();
        XK::CStreamRef stream = media->GetMediaFileStream();
        ASSERT_TRUE(stream);
        EXPECT_EQ(QByteArray::fromStdString(XK::test::StreamBytes(stream.Get())), bytes);
    }
}

// A link to an attachment changes two places, the page's annotations and the document's list of
// attachments, and both must move together through undo and redo.
TEST_F(LinkToolTest, AttachmentLinkIsOneUndoStep) {
    const QPoint a = At(40, 40);
    const QString report = MakeFile(QStringLiteral("report.PDF"), "%PDF-1.4\n%%EOF\n");
    Script([this, report](LinkSelectPosDlg& d) {
        QTest::mouseClick(Find<QRadioButton>(d, "radioButton_addfileattach"), Qt::LeftButton, {}, QPoint(5, 5));
        m_openAnswer = report;
        QTest::mouseClick(Find<QToolButton>(d, "toolButton_browser"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(d, "pushButton_ok"), Qt::LeftButton);
    });
    IQD_Annot* link = DragLink(a, a + QPoint(80, 40));
    ASSERT_NE(link, nullptr);
    auto* open = dynamic_cast<XK::CActionGotoA*>(FirstAction(link));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsNewWindow());
    XK::CAttachments* list = Document()->GetSdkDocument()->GetAttachments();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    XK::CAttachment* entry = list->GetAttachment(0);
    EXPECT_EQ(open->GetAttachID(), entry->GetID());
    // Name and format are the two halves of report.PDF. Here the suffix keeps its capitals, unlike
    // the names of media files.
    EXPECT_EQ(entry->GetFormat(), L"PDF");
    EXPECT_EQ(entry->GetName(), L"report");
    const uint32_t linkId = link->GetXKAnnot()->GetID();
    // One undo: link and attachment gone; a redo brings both, the action
    // pointing at the attachment put back.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(FindAnnot(Document()->GetSdkDocument(), 0, linkId), nullptr);
    EXPECT_EQ(Document()->GetSdkDocument()->GetAttachments()->GetCount(), 0);
    ASSERT_TRUE(Undo()->Redo(Document()));
    // Annotation, list and action are all fetched anew after the redo; pointers from before the
    // undo may be stale.
    XK::CAnnot* back = FindAnnot(Document()->GetSdkDocument(), 0, linkId);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(Document()->GetSdkDocument()->GetAttachments()->GetCount(), 1);
    auto* path = static_cast<XK::CPathObject*>(back->GetAppearance()->GetObject(0));
    auto* again = dynamic_cast<XK::CActionGotoA*>(path->GetActions()->GetAction(0));
    ASSERT_NE(again, nullptr);
    // Compared with the entry now in the list, not with the ID from before the undo, since what
    // counts is that the action finds its attachment.
    EXPECT_EQ(again->GetAttachID(), Document()->GetSdkDocument()->GetAttachments()->GetAttachment(0)->GetID());
}

TEST_F(LinkToolTest, FilledLinkStyle) {
    // The style is set before the drag, because the link takes it on when it is made.
    Style(QStringLiteral("Link"), 0.5f, true);
    Script([](LinkSelectPosDlg& d) {
        Find<QLineEdit>(d, "lineEdit_Url")->setText(QStringLiteral("www.example.org"));
        QTest::mouseClick(Find<QPushButton>(d, "pushButton_ok"), Qt::LeftButton);
    });
    const QPoint a = At(40, 40);
    IQD_Annot* link = DragLink(a, a + QPoint(80, 40));
    ASSERT_NE(link, nullptr);
    auto* path = static_cast<XK::CPathObject*>(link->GetAppearance()->GetObject(0));
    EXPECT_TRUE(path->IsFill());
    ASSERT_NE(path->GetFillColor(false), nullptr);
    EXPECT_EQ(path->GetFillColor(false)->GetRGB(true), 0x0000FFu);
    const QImage page = RenderPage(Document()->GetSdkDocument(), 0, 4.0f);
    // Point (40, 20) is the middle of the drag of 80 by 40, so the fill is sampled and not the
    // outline. The scale must be the same 4.0 the page was rendered with, or the point would fall
    // elsewhere in the image.
    EXPECT_TRUE(IsColour(Pixel(page, Document()->GetSdkDocument(), QPointF(PagePoint(0, a + QPoint(40, 20))), 4.0f),
                         QColor(0, 0, 255)));
}

class LinkGotoTest : public AnnotWindow {};

TEST_F(LinkGotoTest, GotoStoresTheTargetPageAndTheViewZoom) {
    ASSERT_TRUE(Open(SampleFile("hello.ofd")));
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    auto* tool = dynamic_cast<CQD_LinkToolHandler*>(provider->GetToolHandler(QStringLiteral("Link")));
    ASSERT_NE(tool, nullptr);
    // The zoom is set before the link is made, since the destination stores the zoom of the view
    // at that time.
    ActiveFrame()->SetZoom(0, 1.5f);
    Paint();
    LinkSelectPosDlg::SetDialogRunner([](QDialog& dialog) {
        auto* view = dynamic_cast<ViewDocDlg*>(&dialog);
        if (!view) return static_cast<int>(QDialog::Rejected);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        // The page is turned and painted before the click, so that the image rectangle belongs to
        // the second page.
        Find<QSpinBox>(*view, "spinBox")->setValue(2);
        view->repaint();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->GetImageRect().center());
        view->repaint();
        QTest::mouseClick(Find<QToolButton>(*view, "toolButton"), Qt::LeftButton);
        return view->result();
    });
    LinkSelectPosDlg dialog(m_app.get(), nullptr);
    dialog.show();
    QTest::mouseClick(Find<QRadioButton>(dialog, "radioButton_gotoview"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(Find<QPushButton>(dialog, "pushButton_Setpos"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(dialog, "pushButton_ok"), Qt::LeftButton);
    // Removed before the first ASSERT that could leave the test, because this fixture adds no
    // TearDown to do it.
    LinkSelectPosDlg::SetDialogRunner({});
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    provider->SetCurrentTool(QStringLiteral("Link"));
    // Called directly with a rectangle in page coordinates, without a drag. The dialog is already
    // closed but must still exist, as the link is made from the choices it holds.
    IQD_Annot* link = tool->CreateLink(PageView(0), {30, 30, 40, 20}, dialog);
    ASSERT_NE(link, nullptr);
    auto* go = dynamic_cast<XK::CActionGoto*>(
        static_cast<XK::CPathObject*>(link->GetAppearance()->GetObject(0))->GetActions()->GetAction(0));
    ASSERT_NE(go, nullptr);
    const XK::CDest dest = *go->GetDest();
    XK::CPage* target = Document()->GetSdkDocument()->GetPage(1);
    // The target is stored as the page's ID, not as its number: value 2 in the spin box is page
    // index 1.
    EXPECT_EQ(dest.GetPageID(), target->GetID());
    EXPECT_EQ(dest.GetType(), XK::kDestXYZ);
    EXPECT_FLOAT_EQ(dest.GetZoom(), PageView(0)->GetZoom());
    EXPECT_NEAR(dest.GetZoom(), 1.5f, 1e-4);
    XK::CFX_RectF box;
    target->GetVisibleBox(box);
    // The middle of the image is the middle of the visible box, counted from the box's own origin.
    // The tolerance of 1 leaves room for the whole pixel of the click.
    EXPECT_NEAR(dest.GetLeft(), box.left + box.width / 2, 1.0);
    EXPECT_NEAR(dest.GetTop(), box.top + box.height / 2, 1.0);
    provider->SetCurrentTool(QStringLiteral("Hand"));
}

TEST_F(LinkGotoTest, ForeignLinksAreLeftAloneAndFollowed) {
    const QString file = CorpusFile(kAnoCorpus);
    if (file.isEmpty()) GTEST_SKIP() << "the corpus is not there";
    ASSERT_TRUE(Open(file));
    XK::CDocument* model = Document()->GetSdkDocument();
    // Every page shown once: nothing is wrapped, nothing changes.
    XK::CAnnot* foreign = nullptr;
    int foreignPage = -1;
    for (int i = 0; i < model->GetPageCount(); ++i) {
        PageView(i)->ScrollToPoint(0, 0);
        Paint();
        XK::CAnnotations* index = model->GetAnnotations();
        // A document without annotations has no index and a page may have no list; both are passed
        // over by the loop condition.
        XK::CAnnots* list = index ? index->GetPageAnnots(i) : nullptr;
        for (int j = 0; list && j < list->GetAnnotCount(); ++j) {
            XK::CAnnot* annot = list->GetAnnot(j);
            if (annot->GetType() != XK::kAnnotLink) continue;
            // These links have the type of a link but the subtype "None", while the tool gives its
            // own links the subtype "Link".
            EXPECT_EQ(annot->GetSubtype(), L"None");
            EXPECT_EQ(PageView(i)->FindAnnotObject(annot), nullptr);
            if (!foreign) foreign = annot, foreignPage = i;
        }
    }
    // Without one link found, the loop would have checked nothing and the rest would have nothing
    // to click.
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(Document()->IsModified());
    // The hand follows its Goto.
    auto recorder = std::make_unique<RecordingActions>();
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    IQD_OFD_ActionMgr* previous = provider->GetActionMgr();
    provider->SetActionMgr(recorder.get());
    provider->SetCurrentTool(QStringLiteral("Hand"));
    // The loop ended on the last page, so the page with the link has to be brought back and
    // painted before its device position is asked for.
    PageView(foreignPage)->ScrollToPoint(0, 0);
    Paint();
    const XK::CFX_RectF b = [&] {
        float x, y, w, h;
        foreign->GetBoundary(x, y, w, h);
        return XK::CFX_RectF{x, y, w, h};
    }();
    Click(Device(foreignPage, b.left + b.width / 2, b.top + b.height / 2));
    // Put back at once after the click: the recorder is local, and the provider must not keep a
    // pointer to it beyond this test.
    provider->SetActionMgr(previous);
    EXPECT_GE(recorder->count, 1);
    EXPECT_FALSE(recorder->gotos.empty());
    // Following a link is reading, not editing, so the document must still count as unchanged.
    EXPECT_FALSE(Document()->IsModified());
}

}  // namespace
}  // namespace annottest
