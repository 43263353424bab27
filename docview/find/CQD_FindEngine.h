// The base of the two find engines (OFD and PDF documents): the options
// words of the find box and of the advanced find, the search text, the
// progress window of a long search, and one find state per document.
// FindNext steps through the matches of the active document one at a time,
// page by page with one wrap around the document; each match becomes the
// text selection of its page and is scrolled into view. What a page search
// is differs by kind: the engines implement the page hooks.
//
// The find module owns one engine of each kind for the life of the process.
// GUI thread only; the advanced search's stop flag is also read by the
// find worker (an atomic).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QProgressDialog>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;
class IQD_Base_Document;
class IQD_PageView;

namespace XK {
class CTextSearch;
}

// Bits of the options words ("Findparam", "AdvFindparam").
inline constexpr uint32_t kFindMatchCase = 0x1;
inline constexpr uint32_t kFindWholeWord = 0x2;

// Whether inner lies wholly in outer (edges included).
inline bool RectContains(const XK::CFX_RectF& outer, const XK::CFX_RectF& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// Statuses of a find state.
enum FindStatus {
    kFindIdle = 0,
    kFindSearching = 1,
    kFindMatchShown = 2,
    kFindNoMatch = 3,
    kFindCancelled = 4,
    kFindNoMoreMatches = 5,
};

// Where one document's find-next stands between two calls.
struct FindState {
    int status = kFindIdle;
    int direction = 0;  // of the last call: 0 forward, 1 backward
    int wrapCount = 0;  // pages left behind since the search began
    int matchIndex = -1;  // OFD: the current match's position in the page text
    std::unique_ptr<XK::CTextSearch> searcher;  // OFD: the current page's search
    bool active = false;  // PDF: the page's finder stands on a match
    unsigned textPageGeneration = 0;  // PDF: the page view's text page the search began on
    int pdfMatchStart = -1;  // PDF: the current match's first character
    bool finished = false;  // the last call ended without a match
    int page = -1;
    bool documentChanged = false;
    int savedMatch = -1;
    int savedPage = -1;
    std::wstring text;
    uint32_t options = 0;
    // Set when the document closes while a search loop runs for it.
    bool dropped = false;
};

class CQD_FindEngine : public QObject {
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit CQD_FindEngine(IQD_App* app, QObject* parent = nullptr);
    ~CQD_FindEngine() override;

    // The advanced search (current document or folder) and one file of a
    // folder: the worker's part, in the engines.
    virtual void Search() {}
    // One step of find next: direction 0 forward, 1 backward.
    virtual void FindNext(int direction);
    virtual void SearchFile(const QString& /*path*/) {}

    uint32_t GetFindFlags() const { return m_findFlags; }
    uint32_t GetAdvFindFlags() const { return m_advFindFlags; }
    // Store the word and write both words of this engine at once.
    void SetFindFlags(uint32_t flags);
    void SetAdvFindFlags(uint32_t flags);
    const std::wstring& GetSearchText() const { return m_searchText; }
    void SetSearchText(const std::wstring& text) { m_searchText = text; }
    void SetSearchText(const QString& text) { m_searchText = text.toStdWString(); }

    // The status of the document's find state; 0 when it has none.
    int GetFindStatus(IQD_Base_Document* document) const;
    // Null when the document has none.
    const FindState* GetFindState(IQD_Base_Document* document) const;
    // The document changed its pages or their content: its next find
    // starts over.
    void MarkDocumentChanged(IQD_Base_Document* document);
    // The document closed: its state goes (another document may be made at
    // the same address).
    void ForgetDocument(IQD_Base_Document* document);

    // The scope of the advanced search: 1 the current document, 0 a folder.
    void SetScope(int scope) { m_scope = scope; }
    int GetScope() const { return m_scope; }
    void SetStopFlag(bool stop) { m_stop.store(stop); }
    bool IsStopped() const { return m_stop.load(); }
    // The flag the find worker reads between pages and files.
    const std::atomic<bool>& StopFlag() const { return m_stop; }

    QProgressDialog* GetProgressDialog() const { return m_progress.data(); }
    // Tests replace the clock behind the one-second threshold.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

public slots:
    void on_FindProgressBarCancel();

protected:
    // A match of a page: its rectangles in page units, ready for the page
    // view's text selection, and the point scrolled to the view's top left
    // when the first rectangle is not wholly in view.
    struct PageMatch {
        std::vector<XK::CFX_RectF> rects;
        QPointF scrollPoint;
    };

    // Hooks of the kind. The page view of page index, or null.
    virtual IQD_PageView* PageViewAt(IQD_Base_Document* document, int index) = 0;
    // Starts the page when it is not begun, then steps its search in the
    // direction; true with the match filled when there is one, false when
    // the page holds no further match (the state then stands on no match).
    virtual bool StepPage(IQD_PageView* view, FindState& state, int direction, PageMatch& match) = 0;
    // Whether the state stands on a match.
    virtual bool StandsOnMatch(const FindState& state) const = 0;
    // Called when the search starts over and when the page changes.
    virtual void ResetPage(FindState& state) = 0;
    // The page was left without a further match.
    virtual void LeavePage(IQD_PageView* /*view*/) {}

    IQD_App* App() const { return m_app; }
    // Shows a message over the main window (information icon, one button).
    void Message(const QString& text);

    IQD_App* m_app;
    int m_scope = 1;
    std::atomic<bool> m_stop{false};

private:
    bool NeedsRestart(FindState& state);
    void SaveFlags();
    void ShowMatch(IQD_Base_Document* document, IQD_PageView* view, const PageMatch& match);

    // Its parent is the main window, which may go first.
    QPointer<QProgressDialog> m_progress;
    uint32_t m_findFlags = 1;
    uint32_t m_advFindFlags = 1;
    std::wstring m_searchText;
    bool m_directionChanged = false;
    std::map<IQD_Base_Document*, std::shared_ptr<FindState>> m_states;
    bool m_cancel = false;
    Clock m_clock;
};
