// The OFD action manager: performs the actions of documents, pages and
// annotations for a window. Goto shows its destination; URI opens the link
// (its Base applied to a relative one); GotoA opens an attachment through
// the attachment module; Sound and Movie play the media resource from a
// temporary copy.
//
// Actions come from the document, so nothing opens unasked: with
// "bOpenLinkAsk" (default true) a link is opened only after the user
// agrees, and a link that is not http, https or mailto is always asked
// for; "bOpenFAAsk" and "bOpenMediaAsk" (default true) ask before an
// attachment or media is opened; an attachment opened by the document's
// or a page's opening is always asked for. Failures write a log line and answer
// false; an attachment that does not open tells the user.
//
// The actions a document's or a page's opening runs are one series: when
// two or more of them would open something outside the window (a link, an
// attachment, media), the user is asked once, with the list, and yes runs
// them all without further questions, no runs none of them (the Goto
// actions still run). A series ends when the document window or the main
// window closes, and tells of at most one failure.
//
// Owned by the OFD provider. GUI thread only. A temporary media file goes
// when its player stops or its window closes, and with the manager.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QUrl>

#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/MediaPlayerDoor.h"

class CQD_OFD_DisplayView;
class IQD_App;
class IQD_ChildFrame;
class QObject;

namespace XK {
class CAction;
class CActions;
class CDocument;
}  // namespace XK

class CQD_OFD_ActionMgr final : public IQD_OFD_ActionMgr {
public:
    // What the manager does outside the reader; tests replace them.
    struct Services {
        std::function<bool(const QUrl& url)> openUrl;        // QDesktopServices::openUrl
        std::function<bool(const QString& question)> ask;    // true for yes
        std::function<void(const QString& text)> message;    // a warning box
        // Empty: the attachments module of the OFD provider opens it.
        std::function<bool(uint32_t attachmentId)> openAttachment;
        // Plays (or for a movie operator other than play, controls) the
        // media of the request; the window is where a movie shows.
        std::function<bool(const MediaRequest& request, QObject* window)> play;
    };

    explicit CQD_OFD_ActionMgr(IQD_App* app);
    ~CQD_OFD_ActionMgr() override;
    CQD_OFD_ActionMgr(const CQD_OFD_ActionMgr&) = delete;
    CQD_OFD_ActionMgr& operator=(const CQD_OFD_ActionMgr&) = delete;

    // Replaces the services given (empty members keep the current ones).
    void SetServices(const Services& services);

    // IQD_OFD_ActionMgr: the window's view, or the page view's.
    bool DoAction(IQD_ChildFrame* frame, XK::CAction* action) override;
    bool DoAction(IQD_PageView* view, XK::CAction* action) override;
    bool DoActions(IQD_ChildFrame* frame, XK::CActions* actions, int event) override;

    // True when the action was performed for the window's view.
    bool DoAction(CQD_OFD_DisplayView* view, XK::CAction* action);
    // Every action of the list whose event is event, in list order; true
    // when any was performed. For the opening events a series (above).
    bool DoActions(CQD_OFD_DisplayView* view, XK::CActions* actions, int event);

    // The URL a URI action names: relative ones resolved against its Base.
    static QUrl ResolveUri(const QString& uri, const QString& base);
    // Drops the temporary media files (their players have stopped).
    void RemoveMediaFiles();

private:
    bool GoToAction(CQD_OFD_DisplayView* view, XK::CAction* action);
    bool OpenUri(XK::CAction* action);
    bool OpenAttachment(XK::CDocument* document, XK::CAction* action);
    bool PlayMedia(CQD_OFD_DisplayView* view, XK::CDocument* document, XK::CAction* action);
    bool Preference(const char* key);
    // A question of an action: none inside a series the user agreed to.
    bool Ask(const QString& question);
    void Tell(const QString& text);
    QString SeriesQuestion(CQD_OFD_DisplayView* view, const std::vector<XK::CAction*>& outward) const;

    IQD_App* m_app;
    // Inside a series: the user agreed to it; a failure was told.
    bool m_inSeries = false;
    bool m_seriesAgreed = false;
    bool m_seriesTold = false;
    Services m_services;
    std::vector<QString> m_mediaFolders;
};
