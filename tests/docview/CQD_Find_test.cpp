// Find next and previous from the ribbon's find box in the reader's real
// main window: the matches of real documents in order with the wrap around
// the document, the options, the restart rules, the progress window's
// Cancel, and the enable rules of the find commands.
#include <gtest/gtest.h>

#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

#include "app/IQD_UIMgr.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonItem.h"
#include "docview/IQD_OFD_Provider.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/find/CQD_PDF_FindEngine.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "tests/docview/FindWindowFixture.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using findtest::Corpus;
using findtest::FindWindowTest;
using findtest::MessageAnswerer;

// Shown when a search has been through the document without a single hit.
const QString kNoMatch = QString::fromUtf8("已完成对文档搜索，没有匹配项。");
// Shown when the search has come round to its end after at least one match.
const QString kNoMore = QString::fromUtf8("已完成对文档搜索，没有更多匹配项。");

// Where one call stopped: the page with the selection and its first
// rectangle, or the message shown.
struct Stop {
    // A page of -1 means that no page has a selection, and an empty message that none appeared.
    // Both can be set at once, because the last match stays selected when the end is reported.
    int page = -1;
    XK::CFX_RectF first;
    QString message;
};

class FindNextTest : public FindWindowTest {
protected:
    // One press of Enter (Shift+Enter backwards) in the find box.
    Stop Press(bool backward = false) {
        // The answerer keeps the texts of earlier presses too, so the count from before tells
        // whether this press added one.
        const int before = static_cast<int>(m_answers.texts.size());
        Enter(backward);
        Stop stop;
        if (m_answers.texts.size() > before) stop.message = m_answers.texts.last();
        const std::vector<int> pages = SelectedPages();
        // A match is selected on one page at a time. More than one selected page means that an old
        // selection was left behind, and the else branch reports it.
        if (pages.size() == 1) {
            stop.page = pages.front();
            stop.first = Selection(stop.page).front();
            EXPECT_TRUE(SelectionInView(stop.page)) << "page " << stop.page;
        } else {
            EXPECT_TRUE(pages.empty()) << "selections on " << pages.size() << " pages";
        }
        return stop;
    }
    // "ofd" stands on pages 1 and 4 alone, at indexes 0 and 3, and in lower case. A search from
    // index 2 therefore stops at 3 and then wraps to 0. "of" stands on all five pages.
    QString FiveTextPages() {
        XK::test::PageLines pages(5);
        for (int i = 0; i < 5; ++i) pages[i] = {"page " + std::to_string(i + 1) + " of five", "plain text here"};
        pages[0].push_back("an ofd line");
        pages[3].push_back("another ofd line");
        return WriteFile("five.ofd", XK::test::MakeTextPackage(pages));
    }
    // A failed ASSERT leaves just this helper, not the test that called it.
    void GoToPage(int index) {
        ActiveFrame()->GoToDestination(index);
        ASSERT_EQ(ActiveFrame()->GetCurrentPageIndex(), index);
    }
    // Looks the option up by object name in the filter button's menu. It gives null when the item,
    // its button, the menu or the entry is absent, so tests assert the result before the first
    // use.
    QAction* FilterItem(const char* name) {
        CQD_RibbonItem* item = m_app->GetUIMgr()->GetRibbonBar()->FindItem("Ribbon_Item_Find_Filter");
        if (!item || !item->GetToolButton() || !item->GetToolButton()->menu()) return nullptr;
        for (QAction* action : item->GetToolButton()->menu()->actions())
            if (action->objectName() == QLatin1String(name)) return action;
        return nullptr;
    }

    MessageAnswerer m_answers;
};

// Reading order with a tolerance of one unit, so tops that differ slightly still count as one
// line. With tops 100.4 and 100 the first test fails, the second sees the same line, and the left
// edges decide.
bool Before(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return a.top < b.top - 1 || (a.top < b.top + 1 && a.left < b.left);
}

TEST_F(FindNextTest, StepsThroughARealDocumentPageByPageWithTheWrapAround) {
    const QString file = Corpus("ofd/ofdrw/ofdrw-sign/src/test/resources/doc1File.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(file));
    ASSERT_EQ(ActiveView()->GetDocument()->GetPageCount(), 11);
    Type(QString::fromUtf8("巫山"));

    // Starting on page 3, the matches come on pages 5 and 7, then the search wraps to page 1 with
    // two matches, and the fifth press reports the end.
    GoToPage(2);
    const Stop p5 = Press();
    EXPECT_EQ(p5.page, 4);
    EXPECT_EQ(Press().page, 6);
    const Stop first = Press();
    EXPECT_EQ(first.page, 0);
    const Stop second = Press();
    EXPECT_EQ(second.page, 0);
    EXPECT_TRUE(Before(first.first, second.first));
    const Stop end = Press();
    EXPECT_EQ(end.message, kNoMore);
    EXPECT_EQ(end.page, 0);  // the last match stays selected
    // One message in five presses: the four that found a match showed none, not even at the wrap.
    EXPECT_TRUE(m_answers.texts.size() == 1);
    // The next call starts over from the current page.
    const Stop again = Press();
    EXPECT_TRUE(again.message.isEmpty());
    EXPECT_EQ(again.page, ActiveFrame()->GetCurrentPageIndex());

    // The same text is no change: backwards from here, the search goes on
    // from the first match of page 1, to page 7.
    Type(QString::fromUtf8("巫山"));
    EXPECT_EQ(Press(true).page, 6);
    // Backwards from page 3 afresh: the second match of page 1 first.
    m_answers.texts.clear();
    // The broadcast makes the engine drop its place in the document, so the next press starts from
    // the page that GoToPage selects rather than from the last match.
    m_app->GetProviderMgr()->GetOFDProvider()->BroadcastPageContentChanged(ActiveView()->GetDocument());
    GoToPage(2);
    const Stop back2 = Press(true);
    EXPECT_EQ(back2.page, 0);
    EXPECT_EQ(back2.first.top, second.first.top);
    EXPECT_EQ(back2.first.left, second.first.left);
    const Stop back1 = Press(true);
    EXPECT_EQ(back1.page, 0);
    EXPECT_EQ(back1.first.left, first.first.left);
    // From here the backward search wraps to the end of the document. Its stops are those of the
    // forward run in reverse: page 1 twice, then 7, then 5, then the end.
    EXPECT_EQ(Press(true).page, 6);
    EXPECT_EQ(Press(true).page, 4);
    EXPECT_EQ(Press(true).message, kNoMore);
}

TEST_F(FindNextTest, WholeWordIsOffForAnIdeographicPatternOverSeveralTextCodes) {
    const QString file = Corpus("ofd/ofdrw/ofdrw-reader/src/test/resources/multiKeywordInTextCode.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(file));
    Type(QString::fromUtf8("打发"));
    QAction* wholeWord = FilterItem("Ribbon_Item_Find_WholeWord");
    ASSERT_NE(wholeWord, nullptr);
    wholeWord->trigger();
    // Match case is on from the start, and the trigger adds whole word to it.
    EXPECT_EQ(OfdEngine()->GetFindFlags(), kFindMatchCase | kFindWholeWord);
    // The default passed is 0, so a 3 must come from the stored setting, which holds both flags in
    // one number.
    EXPECT_EQ(m_settings->Value("Findparam", 0, "Find").toInt(), 3);
    int matches = 0;
    // The limit of 20 turns a search that never ends into a failed count instead of a hang. Seven
    // presses find a match and the eighth brings the message.
    for (int i = 0; i < 20; ++i) {
        const Stop stop = Press();
        if (!stop.message.isEmpty()) {
            EXPECT_EQ(stop.message, kNoMore);
            break;
        }
        ASSERT_GE(stop.page, 0);
        ++matches;
    }
    EXPECT_EQ(matches, 7);
}

TEST_F(FindNextTest, MatchCaseIsOnByDefaultAndANoMatchClearsEverySelection) {
    ASSERT_TRUE(Open(FiveTextPages()));
    // This selection on page 2 does not come from a search. It is there to show that a search
    // without a hit clears pages it did not mark itself.
    ActiveView()->GetPageView(1)->SetTextSelection({{10, 10, 20, 5}});
    // The document has the word in lower case alone, so with match case on the capitals cannot
    // match.
    Type("OFD");
    EXPECT_EQ(OfdEngine()->GetFindFlags(), kFindMatchCase);
    const Stop stop = Press();
    EXPECT_EQ(stop.message, kNoMatch);
    EXPECT_EQ(stop.page, -1);
    // Without match case the same text is found.
    QAction* matchCase = FilterItem("Ribbon_Item_Find_CaseSensitivity");
    ASSERT_NE(matchCase, nullptr);
    matchCase->trigger();
    EXPECT_EQ(OfdEngine()->GetFindFlags(), 0u);
    // The changed option starts the search over, and from the first page the first hit is on that
    // page.
    EXPECT_EQ(Press().page, 0);
}

TEST_F(FindNextTest, ChangesBetweenTwoCallsStartTheSearchOverFromTheCurrentPage) {
    ASSERT_TRUE(Open(FiveTextPages()));
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    CQD_OFD_Document* document = ActiveView()->GetDocument();
    struct Case {
        const char* name;
        // The change to make between two presses; each one has to send the search back to the
        // current page.
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"text", [this] { Type("of"); }},
        {"option", [this] { FilterItem("Ribbon_Item_Find_WholeWord")->trigger(); }},
        {"content", [provider, document] { provider->BroadcastPageContentChanged(document); }},
        {"pages", [provider, document] { provider->BroadcastPagesChanging(document); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh start. Typing "ofd" again would not give one, because the same
        // text is no change.
        OfdEngine()->ForgetDocument(document);
        Type("ofd");
        GoToPage(2);
        ASSERT_EQ(Press().page, 3);
        ASSERT_EQ(ActiveFrame()->GetCurrentPageIndex(), 3);
        c.change();
        // Without the change the next call would go on to page 1.
        EXPECT_EQ(Press().page, 3);
        // The option case leaves whole word on, so the flags go back to the default before the
        // next case.
        OfdEngine()->SetFindFlags(kFindMatchCase);
    }
    // Unchanged, the search goes on.
    OfdEngine()->ForgetDocument(document);
    Type("ofd");
    GoToPage(2);
    ASSERT_EQ(Press().page, 3);
    // The counterpart to the cases above: with nothing changed in between, the search passes on
    // from page 4 and wraps to page 1.
    EXPECT_EQ(Press().page, 0);
}

TEST_F(FindNextTest, CancelInTheProgressWindowStopsSilentlyAndTheNextCallGoesOn) {
    ASSERT_TRUE(Open(FiveTextPages()));
    Type("ofd");
    // Pages 2 and 3 contain no match, so the search is still running when the time is up.
    GoToPage(1);
    // The clock passes one second after the first page.
    int reads = 0;
    // The first two reads give 0 and the later ones 5000, so the progress window appears at a
    // fixed point however fast the machine is. The counter is a local captured by reference, so
    // this clock must not outlive the test.
    OfdEngine()->SetClock([&reads] { return ++reads <= 2 ? qint64(0) : qint64(5000); });
    QProgressDialog* progress = OfdEngine()->GetProgressDialog();
    ASSERT_NE(progress, nullptr);
    bool enabledWhileSearching = true;
    bool shown = false;
    QObject::connect(progress, &QProgressDialog::canceled, [] {});
    // The search runs inside Press(), so the test can look at the progress window just from within
    // its show event. Returning false lets the event go on to the window.
    class ShowWatch : public QObject {
    public:
        std::function<void()> onShow;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show && onShow) onShow();
            return false;
        }
    } watch;
    watch.onShow = [&] {
        shown = true;
        EXPECT_EQ(progress->labelText(), QString::fromUtf8("查找中..."));
        EXPECT_EQ(progress->windowTitle(), QString::fromUtf8("Kelvane阅读器"));
        EXPECT_EQ(progress->size(), QSize(250, 100));
        EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
        enabledWhileSearching = FindIsCommandEnabled(m_app.get(), kCmdFindNext);
        // The click is queued rather than made at once, so the show event finishes first and
        // Cancel arrives when the search next handles events.
        for (QPushButton* button : progress->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("取消"))
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    };
    progress->installEventFilter(&watch);
    const Stop stop = Press();
    progress->removeEventFilter(&watch);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(enabledWhileSearching);
    // Cancelling shows neither message, since the search reached no result.
    EXPECT_TRUE(stop.message.isEmpty());
    EXPECT_EQ(stop.page, -1);
    EXPECT_FALSE(progress->isVisible());
    const FindState* state = OfdEngine()->GetFindState(ActiveView()->GetDocument());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->status, kFindCancelled);
    // Index 1 has been searched, so the state holds index 2 as the place to go on from.
    EXPECT_EQ(state->page, 2);
    // The next call goes on from page 3, not from the current page 5.
    OfdEngine()->SetClock([] { return qint64(0); });
    // Page 5 is chosen to tell the two behaviours apart: starting over from there would wrap to
    // the match on page 1, while going on from page 3 finds the one on page 4.
    GoToPage(4);
    EXPECT_EQ(Press().page, 3);
}

TEST_F(FindNextTest, AWindowClosedWhileTheProgressWindowShowsEndsTheLoopUntouched) {
    ASSERT_TRUE(Open(FiveTextPages()));
    Type("ofd");
    GoToPage(1);
    // Each read moves the clock on by 600, so the third is 1200 later than the first and the
    // search runs past one second after a few reads.
    OfdEngine()->SetClock([] {
        static qint64 now = 0;
        return now += 600;
    });
    QProgressDialog* progress = OfdEngine()->GetProgressDialog();
    class ShowWatch : public QObject {
    public:
        std::function<void()> onShow;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show && onShow) onShow();
            return false;
        }
    } watch;
    // The pointer is taken while the document is open, and after the closing it serves just to ask
    // the engine for a state.
    IQD_Base_Document* document = ActiveView()->GetDocument();
    watch.onShow = [&] {
        // A second call while the loop runs is refused.
        EXPECT_TRUE(FindOnCommand(m_app.get(), kCmdFindNext));
        // The refused call must not disturb the search already under way, so its status is still
        // searching.
        EXPECT_EQ(OfdEngine()->GetFindStatus(document), kFindSearching);
        // Closing is queued so that it happens while the search loop handles events, not inside
        // the show event of its own progress window.
        QMetaObject::invokeMethod(m_window.get(), [this] { m_window->CloseAllChildFrames(); }, Qt::QueuedConnection);
    };
    progress->installEventFilter(&watch);
    // Enter() is used instead of Press() because Press() reads the selections afterwards, and by
    // then no document is open.
    Enter();
    progress->removeEventFilter(&watch);
    EXPECT_EQ(m_window->GetChildFrameCount(), 0);
    // The closed document leaves no state behind, and the loop ends without a message.
    EXPECT_EQ(OfdEngine()->GetFindState(document), nullptr);
    EXPECT_TRUE(m_answers.texts.isEmpty());
}

TEST_F(FindNextTest, AClosedDocumentDropsItsFindState) {
    ASSERT_TRUE(Open(FiveTextPages()));
    Type("ofd");
    ASSERT_EQ(Press().page, 0);
    IQD_Base_Document* document = ActiveView()->GetDocument();
    // Makes sure that there is a state to lose, or the null check after closing would prove
    // nothing.
    ASSERT_NE(OfdEngine()->GetFindState(document), nullptr);
    m_window->CloseAllChildFrames();
    EXPECT_EQ(OfdEngine()->GetFindState(document), nullptr);
    // A document opened afterwards, maybe at the same address, starts afresh.
    ASSERT_TRUE(Open(FiveTextPages()));
    EXPECT_EQ(OfdEngine()->GetFindState(ActiveView()->GetDocument()), nullptr);
    Type("ofd");
    EXPECT_EQ(Press().page, 0);
}

TEST_F(FindNextTest, EnableRulesOfTheFindCommands) {
    IQD_App* app = m_app.get();
    // No document: only the panel command.
    EXPECT_TRUE(FindIsCommandEnabled(app, kCmdFindFullSearch));
    for (int id : {kCmdFindEdit, kCmdFindFilter, kCmdFindPrev, kCmdFindNext})
        EXPECT_FALSE(FindIsCommandEnabled(app, id)) << id;
    EXPECT_FALSE(FindIsCommandEnabled(app, 11176));
    // No module is made to answer.
    EXPECT_EQ(CQD_Find_Instance::Find(app), nullptr);
    ASSERT_TRUE(Open(FiveTextPages()));
    // The find box is enabled some time after the document opens, so the test waits for it instead
    // of checking at once.
    ASSERT_TRUE(findtest::WaitFor([this] { return Box()->isEnabled(); }));
    EXPECT_TRUE(FindIsCommandEnabled(app, kCmdFindEdit));
    EXPECT_TRUE(FindIsCommandEnabled(app, kCmdFindFilter));
    // An open document alone is not enough: next and previous also need a text in the box.
    EXPECT_FALSE(FindIsCommandEnabled(app, kCmdFindPrev));
    EXPECT_FALSE(FindIsCommandEnabled(app, kCmdFindNext));
    // Enter in the empty box does nothing.
    MessageAnswerer answers;
    Enter();
    EXPECT_TRUE(answers.texts.isEmpty());
    EXPECT_TRUE(SelectedPages().empty());
    Type("ofd");
    EXPECT_TRUE(FindIsCommandEnabled(app, kCmdFindPrev));
    EXPECT_TRUE(FindIsCommandEnabled(app, kCmdFindNext));
    EXPECT_TRUE(FindIsCommandEnabled(app, kCmdFindFullSearch));
}

TEST_F(FindNextTest, APdfDocumentStepsThroughItsPagesFinders) {
    const QString file = Corpus("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(file));
    IQD_Base_Document* document = m_app->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetDocType(), 3);
    Type(QString::fromUtf8("神甫"));
    CQD_FindEngine* engine = Module()->GetEngine();
    // With a PDF document active, the module hands out its PDF engine, so the calls below go to
    // that one.
    ASSERT_EQ(engine, static_cast<CQD_FindEngine*>(Module()->GetPDFEngine()));
    QString last;
    int onPage5 = 0;
    // The document has 29 matches, so the 30th press must bring the message. The limit of 40 keeps
    // a faulty search from running on for ever.
    for (int call = 1; call <= 40; ++call) {
        const int before = static_cast<int>(m_answers.texts.size());
        Enter();
        if (m_answers.texts.size() > before) {
            last = m_answers.texts.last();
            EXPECT_EQ(call, 30);
            break;
        }
        std::vector<XK::CFX_RectF> rects;
        // The matches are all on page 5, index 4, so that page must have a selection after each
        // press that brings no message.
        document->GetPageView(4)->GetTextSelectionRects(rects);
        EXPECT_FALSE(rects.empty()) << "call " << call;
        if (!rects.empty()) ++onPage5;
    }
    EXPECT_EQ(onPage5, 29);
    EXPECT_EQ(last, kNoMore);

    // The page view drops its text page between two calls: that page is
    // begun again, and nothing freed is touched.
    engine->ForgetDocument(document);
    Enter();
    auto* page = dynamic_cast<IQD_PDF_PageView*>(document->GetPageView(4));
    ASSERT_NE(page, nullptr);
    std::vector<XK::CFX_RectF> first;
    page->GetTextSelectionRects(first);
    ASSERT_FALSE(first.empty());
    Enter();
    // Here the second match is selected. The reload takes away the text page that the finder was
    // working on, so the next press begins the page again and returns to the first match.
    page->ReloadAnnotList();
    Enter();
    std::vector<XK::CFX_RectF> again;
    page->GetTextSelectionRects(again);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().left, first.front().left);
    EXPECT_EQ(again.front().top, first.front().top);
}

TEST_F(FindNextTest, TheOptionsOfTheFindBoxAreKeptApartForOfdAndPdf) {
    const QString file = Corpus("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(file));
    Type("x");
    QAction* matchCase = FilterItem("Ribbon_Item_Find_CaseSensitivity");
    ASSERT_NE(matchCase, nullptr);
    matchCase->trigger();
    EXPECT_EQ(Module()->GetPDFEngine()->GetFindFlags(), 0u);
    // The trigger changed the engine of the active PDF document; the OFD engine still has its
    // default.
    EXPECT_EQ(Module()->GetOFDEngine()->GetFindFlags(), kFindMatchCase);
    // The default passed is 1, so reading 0 shows that the new value was really stored.
    EXPECT_EQ(m_settings->Value("Findparam", 1, "Find").toInt(), 0);
}

// Drives the engine directly with fakes instead of the main window, since the case needs a
// document that has no pages.
TEST(FindEngine, ADocumentWithoutPagesEndsAtOnceWithTheNoMatchMessage) {
    apptest::FakeApp app;
    apptest::FakeDocument empty(&app, 2);
    empty.pageCount = 0;
    app.activeDocument = &empty;
    CQD_OFD_FindEngine engine(&app);
    engine.SetSearchText(QStringLiteral("ofd"));
    MessageAnswerer answers;
    engine.FindNext(0);
    EXPECT_EQ(answers.texts, QStringList{kNoMatch});
    EXPECT_EQ(engine.GetFindStatus(&empty), kFindNoMatch);
    // And again: a new start, the same end.
    engine.FindNext(1);
    // The first end does not block the second call: it searches again and shows a message of its
    // own.
    EXPECT_EQ(answers.texts.size(), 2);
}

}  // namespace
