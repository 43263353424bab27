/*
 * Steps through the matches of the active document, one match per FindNext call, and keeps a
 * FindState per document in m_states so that the next call goes on from there. FindNext walks the
 * pages in a ring from the current one, leaves the search within a page to StepPage and ends on a
 * match, a cancel or a full round. Once a search is slow it lets Qt events run between pages, so a
 * cancel, a second call or the closing of the document can arrive in mid-loop; the state is shared
 * for that reason.
 */
#include "docview/find/CQD_FindEngine.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_RegistryManager.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_PageView.h"
#include "ofd/render/CTextSearch.h"

namespace {

const QString kFindGroup = QStringLiteral("Find");
const QString kFindKey = QStringLiteral("Findparam");
const QString kAdvFindKey = QStringLiteral("AdvFindparam");
// The progress window shows once a search has run this long.
constexpr qint64 kProgressAfterMs = 1000;

qint64 MonotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

}  // namespace

CQD_FindEngine::CQD_FindEngine(IQD_App* app, QObject* parent) : QObject(parent), m_app(app), m_clock(&MonotonicMs) {
    if (IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr) {
        m_findFlags = settings->Value(kFindKey, 1, kFindGroup).toUInt();
        m_advFindFlags = settings->Value(kAdvFindKey, 1, kFindGroup).toUInt();
    }
    QWidget* main = m_app ? m_app->GetMainWindow() : nullptr;
    m_progress = new QProgressDialog(tr("查找中..."), tr("取消"), 0, 100, main);
    m_progress->setWindowTitle(tr("Kelvane阅读器"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setWindowFlags(Qt::Dialog);
    m_progress->setFixedSize(250, 100);
    // With both off, reaching the maximum neither resets nor closes the window; FindNext hides it
    // itself.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    // The dialog would show itself after its minimum duration; the engine
    // shows it itself after one second of searching.
    m_progress->reset();
    m_progress->hide();
    connect(m_progress.data(), &QProgressDialog::canceled, this, &CQD_FindEngine::on_FindProgressBarCancel);
}

// The main window is the parent and may have deleted the progress window already; the guarded
// pointer is null then and delete does nothing.
CQD_FindEngine::~CQD_FindEngine() { delete m_progress.data(); }

// Only leaves a note: FindNext reads it at the start of its next round and ends the search there.
void CQD_FindEngine::on_FindProgressBarCancel() { m_cancel = true; }

void CQD_FindEngine::SetFindFlags(uint32_t flags) {
    m_findFlags = flags;
    SaveFlags();
}

void CQD_FindEngine::SetAdvFindFlags(uint32_t flags) {
    m_advFindFlags = flags;
    SaveFlags();
}

void CQD_FindEngine::SaveFlags() {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    if (!settings) return;
    settings->SetValue(kFindKey, m_findFlags, kFindGroup);
    settings->SetValue(kAdvFindKey, m_advFindFlags, kFindGroup);
}

int CQD_FindEngine::GetFindStatus(IQD_Base_Document* document) const {
    const FindState* state = GetFindState(document);
    return state ? state->status : kFindIdle;
}

const FindState* CQD_FindEngine::GetFindState(IQD_Base_Document* document) const {
    const auto it = m_states.find(document);
    return it == m_states.end() ? nullptr : it->second.get();
}

void CQD_FindEngine::MarkDocumentChanged(IQD_Base_Document* document) {
    const auto it = m_states.find(document);
    if (it != m_states.end()) it->second->documentChanged = true;
}

void CQD_FindEngine::ForgetDocument(IQD_Base_Document* document) {
    const auto it = m_states.find(document);
    if (it == m_states.end()) return;
    // FindNext may still hold this state further up the call stack; the mark tells it to return
    // without touching the document.
    it->second->dropped = true;
    m_states.erase(it);
}

// A flag is cleared by the call that reports it, so this is asked once per FindNext. Changed text
// or options restart the search without any flag.
bool CQD_FindEngine::NeedsRestart(FindState& state) {
    if (state.finished) {
        state.finished = false;
        return true;
    }
    if (state.documentChanged) {
        state.documentChanged = false;
        return true;
    }
    return state.text != m_searchText || state.options != m_findFlags;
}

void CQD_FindEngine::Message(const QString& text) {
    ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, text, kIconInformation);
}

void CQD_FindEngine::FindNext(int direction) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    const int count = document->GetPageCount();
    std::shared_ptr<FindState>& slot = m_states[document];
    if (!slot) slot = std::make_shared<FindState>();
    // The loop below lets events run; a second call meanwhile is refused.
    if (slot->status == kFindSearching) return;
    // Kept while events run: a document closed meanwhile drops its slot.
    const std::shared_ptr<FindState> state = slot;
    m_cancel = false;
    m_progress->setRange(0, std::max(count, 1));

    if (NeedsRestart(*state)) {
        state->text = m_searchText;
        state->wrapCount = 0;
        state->savedPage = -1;
        state->savedMatch = -1;
        // Page -1 means no position yet; the start page is then taken from the current view below.
        state->page = -1;
        state->matchIndex = -1;
        ResetPage(*state);
    }
    if (direction != state->direction) {
        m_directionChanged = true;
        state->text = m_searchText;
        state->wrapCount = 0;
        // Remembers the place where the direction turned. The full-round test below compares
        // against it; -1 for both means there was none.
        state->savedPage = state->page;
        state->savedMatch = state->matchIndex;
    }
    state->direction = direction;
    // Without pages there is no current page to start from.
    if (count <= 0) {
        state->finished = true;
        state->status = kFindNoMatch;
        document->RefreshPages();
        Message(tr("已完成对文档搜索，没有匹配项。"));
        return;
    }
    if (state->page < 0) {
        IQD_PageView* current = document->GetCurrentPageView();
        state->page = std::clamp(current ? current->GetPageIndex() : 0, 0, count - 1);
    }
    // Read before the loop moves the position; at the end it decides between the "no match" and
    // the "no more matches" outcome.
    const bool stoodOnMatch = StandsOnMatch(*state);
    const qint64 start = m_clock();
    // The window of the document: a close while events run ends the loop
    // without touching the document.
    IQD_MainFrame* mainFrame = m_app->GetMainFrame();
    IQD_ChildFrame* childFrame = mainFrame ? mainFrame->FindChildFrameByDocument(document) : nullptr;
    const QPointer<QWidget> frame = childFrame ? childFrame->GetWidget() : nullptr;
    const bool hadFrame = !frame.isNull();
    bool shown = false;

    for (;;) {
        state->status = kFindSearching;
        if (m_cancel) {
            m_cancel = false;
            m_progress->setValue(m_progress->maximum());
            m_progress->hide();
            state->status = kFindCancelled;
            return;
        }
        if (!shown && m_clock() - start > kProgressAfterMs) {
            shown = true;
            m_progress->show();
        }
        if (shown) {
            m_progress->setValue(std::min(state->wrapCount + 1, count));
            // Cancel, repaints and timers run while the search goes on.
            QCoreApplication::processEvents();
            if (state->dropped || (hadFrame && frame.isNull())) return;
            // Back to the top, where the cancel is carried out before another page is searched.
            if (m_cancel) continue;
        }
        // Example with 3 pages, starting at page 1 and going forward: pages 1, 2 and 0 are left,
        // wrapCount is 3 and the search ends. After a change of direction this first end is passed
        // over, unless no place was saved or the search stands at the saved one; the count then
        // runs on and the limit below ends it at 7.
        if (state->wrapCount == count) {
            if (!m_directionChanged) break;
            m_directionChanged = false;
            if ((state->savedPage == -1 && state->savedMatch == -1) ||
                (state->savedPage == state->page && state->savedMatch == state->matchIndex))
                break;
        }
        // A match remembered before the direction changed may be gone; one
        // more round than the document has pages ends the search anyway.
        if (state->wrapCount > 2 * count) break;

        IQD_PageView* view = PageViewAt(document, state->page);
        PageMatch match;
        if (view && StepPage(view, *state, direction, match)) {
            m_progress->hide();
            document->RefreshPages();
            state->status = kFindMatchShown;
            ShowMatch(document, view, match);
            return;
        }
        // A page without a view counts as a page without matches and is passed over.
        if (view) LeavePage(view);
        ResetPage(*state);
        // Direction 1 goes back and any other value forward, both round the ends: of 3 pages, page
        // 0 is followed by 2 going back, and page 2 by 0 going forward.
        if (direction == 1) {
            state->page = state->page - 1 < 0 ? count - 1 : state->page - 1;
        } else {
            state->page = state->page + 1 > count - 1 ? 0 : state->page + 1;
        }
        ++state->wrapCount;
    }

    m_progress->setValue(m_progress->maximum());
    m_progress->hide();
    // Makes the next call start afresh from the page then current.
    state->finished = true;
    state->status = stoodOnMatch ? kFindNoMoreMatches : kFindNoMatch;
    if (state->status == kFindNoMatch) {
        document->RefreshPages();
        Message(tr("已完成对文档搜索，没有匹配项。"));
    } else {
        Message(tr("已完成对文档搜索，没有更多匹配项。"));
    }
}

void CQD_FindEngine::ShowMatch(IQD_Base_Document* /*document*/, IQD_PageView* view, const PageMatch& match) {
    view->SetTextSelection(match.rects);
    // Scrolls only when the first rectangle is not within the visible area, so stepping through
    // matches already on screen does not move the page.
    if (!match.rects.empty()) {
        XK::CFX_RectF visible;
        view->GetVisibleArea(visible);
        if (!RectContains(visible, match.rects.front()))
            view->ScrollToPoint(static_cast<float>(match.scrollPoint.x()), static_cast<float>(match.scrollPoint.y()));
    }
    if (QWidget* widget = view->GetDisplayView()) widget->update();
}
