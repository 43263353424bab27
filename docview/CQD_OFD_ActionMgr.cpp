/*
 * Carries out the actions stored in an OFD document: jumps, links, attachments, sounds and movies.
 * The public overloads all reduce their frame or page view to a display view, and DoAction then
 * branches on the action's type. Whatever leaves the window goes through the replaceable functions
 * in m_services, usually after a question that depends on the user's preferences. DoActions runs
 * all actions of one event; for opening events it keeps series state that Ask and Tell read, so
 * the user gets one question and one failure message instead of many. Media is first copied to
 * temporary folders, which are remembered and removed at the end.
 */
#include "docview/CQD_OFD_ActionMgr.h"

#include <algorithm>
#include <memory>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_OFD_FileAttachmentMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/SafeSave.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CResources.h"

namespace {

void LogAction(const QString& text) { WriteLog(text, QStringLiteral("Action")); }

// Schemes that open without a further question when the user has turned
// the link question off.
bool IsPlainWebScheme(const QString& scheme) {
    // The comparison is case-sensitive, so the caller passes the scheme in lower case.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

// The default player: the media module's, which removes the request's
// temporary folder once its session ends.
bool DefaultPlay(const MediaRequest& request, QObject* window) {
    const QString folder = QFileInfo(request.path).absolutePath();
    // The folder name is captured by value because the callback runs later, when the request may
    // no longer exist.
    return PlayThroughMediaModule(request, window, [folder] { RemoveDirRecursive(folder); });
}

}  // namespace

// Sets a default for each service except openAttachment. That one stays empty, and OpenAttachment
// then turns to the attachments module. The main window is looked up when a dialog opens, not
// here, so the dialog gets the window of that moment.
CQD_OFD_ActionMgr::CQD_OFD_ActionMgr(IQD_App* app) : m_app(app) {
    m_services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_services.ask = [app](const QString& question) {
        return AskYesNo(app ? app->GetMainWindow() : nullptr, question);
    };
    m_services.message = [app](const QString& text) {
        ShowMessageBox(app ? app->GetMainWindow() : nullptr, text, kIconWarning);
    };
    m_services.play = &DefaultPlay;
}

CQD_OFD_ActionMgr::~CQD_OFD_ActionMgr() { RemoveMediaFiles(); }

// An empty member leaves the present service as it is, so a caller can replace just one. For the
// same reason a service cannot be switched off by passing an empty function.
void CQD_OFD_ActionMgr::SetServices(const Services& services) {
    if (services.openUrl) m_services.openUrl = services.openUrl;
    if (services.ask) m_services.ask = services.ask;
    if (services.message) m_services.message = services.message;
    if (services.openAttachment) m_services.openAttachment = services.openAttachment;
    if (services.play) m_services.play = services.play;
}

bool CQD_OFD_ActionMgr::Preference(const char* key) {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    // Without an application or a registry manager the answer is true, which for these settings
    // means that the user is asked.
    return !settings ||
           settings->Value(QLatin1String(key), true, QStringLiteral("prefersetting")).toBool();
}

namespace {

// Gives null for a null widget and for any other kind of view, so callers need only one null test.
CQD_OFD_DisplayView* ViewOf(QWidget* widget) { return qobject_cast<CQD_OFD_DisplayView*>(widget); }

}  // namespace

bool CQD_OFD_ActionMgr::DoAction(IQD_ChildFrame* frame, XK::CAction* action) {
    // A null view is passed on, not refused here: links can still open without one, while a jump
    // fails.
    return DoAction(frame ? ViewOf(frame->GetDisplayView()) : nullptr, action);
}

bool CQD_OFD_ActionMgr::DoAction(IQD_PageView* view, XK::CAction* action) {
    return DoAction(view ? ViewOf(view->GetDisplayView()) : nullptr, action);
}

bool CQD_OFD_ActionMgr::DoActions(IQD_ChildFrame* frame, XK::CActions* actions, int event) {
    return DoActions(frame ? ViewOf(frame->GetDisplayView()) : nullptr, actions, event);
}

namespace {

// An action that opens something outside the window.
bool IsOutward(XK::CAction* action) {
    // A jump stays inside the window. A movie counts only when it is to be played; stopping or
    // pausing opens nothing new. Sounds always count.
    switch (action->GetType()) {
        case XK::kActionURI:
        case XK::kActionGotoA:
        case XK::kActionSound: return true;
        case XK::kActionMovie: return static_cast<XK::CActionMovie*>(action)->GetOperator() == XK::kMoviePlay;
        default: return false;
    }
}

// The most actions a series' question lists one by one.
constexpr size_t kListedActions = 10;

}  // namespace

// Builds the text of the single question for a series. With 12 outward actions it names the first
// 10 and closes with a line saying that 2 more follow.
QString CQD_OFD_ActionMgr::SeriesQuestion(CQD_OFD_DisplayView* view, const std::vector<XK::CAction*>& outward) const {
    CQD_OFD_Document* document = view ? view->GetDocument() : nullptr;
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    QString text = QObject::tr("打开文档时，文档要求执行以下 %1 项操作：").arg(outward.size()) + QLatin1Char('\n');
    for (size_t i = 0; i < outward.size() && i < kListedActions; ++i) {
        XK::CAction* action = outward[i];
        QString line;
        if (action->GetType() == XK::kActionURI) {
            auto* link = static_cast<XK::CActionURI*>(action);
            // Resolved the same way as in OpenUri, so the address shown is the one that will be
            // opened.
            line = QObject::tr("打开链接：%1").arg(
                ResolveUri(QString::fromStdWString(link->GetURI()), QString::fromStdWString(link->GetBase()))
                    .toDisplayString());
        } else if (action->GetType() == XK::kActionGotoA) {
            const uint32_t id = static_cast<XK::CActionGotoA*>(action)->GetAttachID();
            // The number stands in as the name when there is no document or no attachment with
            // this id.
            QString name = QString::number(id);
            if (XK::CAttachments* list = model ? model->GetAttachments() : nullptr)
                if (XK::CAttachment* entry = list->FindByID(id)) name = QString::fromStdWString(entry->GetName());
            line = QObject::tr("打开附件：%1").arg(name);
        } else {
            // The list holds outward actions only, so what remains here is a sound or a movie to
            // be played.
            line = QObject::tr("播放媒体文件");
        }
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    if (outward.size() > kListedActions)
        text += QObject::tr("  ……另有 %1 项").arg(outward.size() - kListedActions) + QLatin1Char('\n');
    return text + QObject::tr("是否执行这些操作？");
}

bool CQD_OFD_ActionMgr::Ask(const QString& question) {
    // The user's yes to the series question covers each action in it. In other cases a missing ask
    // service counts as no.
    if (m_inSeries && m_seriesAgreed) return true;
    return m_services.ask && m_services.ask(question);
}

void CQD_OFD_ActionMgr::Tell(const QString& text) {
    if (m_inSeries && m_seriesTold) return;
    // Within a series this records that a message was shown, so later ones are swallowed. Outside
    // a series it stays false and every message appears.
    m_seriesTold = m_inSeries;
    if (m_services.message) m_services.message(text);
}

bool CQD_OFD_ActionMgr::DoActions(CQD_OFD_DisplayView* view, XK::CActions* actions, int event) {
    if (!actions) return false;
    // The matching actions are gathered before any of them runs, because the question has to list
    // the outward ones first.
    std::vector<XK::CAction*> series, outward;
    for (int i = 0; i < actions->GetCount(); ++i) {
        XK::CAction* action = actions->GetAction(i);
        if (!action || action->GetEvent() != event) continue;
        series.push_back(action);
        if (IsOutward(action)) outward.push_back(action);
    }
    const bool opening = event == XK::kEventDO || event == XK::kEventPO;
    if (!opening) {
        bool any = false;
        // The call stands left of the ||, so every action runs; the other way round, the first
        // success would skip the rest. The same holds for the opening loop below.
        for (XK::CAction* action : series) any = DoAction(view, action) || any;
        return any;
    }
    // One question for the whole series.
    bool agreed = false;
    bool refused = false;
    // A single outward action is left to its own question, for example in OpenUri. From two on,
    // one question replaces them, and a missing ask service counts as a refusal.
    if (outward.size() >= 2) {
        agreed = m_services.ask && m_services.ask(SeriesQuestion(view, outward));
        refused = !agreed;
    }
    // The series ends with the window that runs it, or with the main window.
    QPointer<CQD_OFD_DisplayView> window(view);
    // Remembered so that a window that was hidden from the start does not end the series; only one
    // that disappears during it does.
    const bool windowShown = view && view->isVisible();
    QPointer<QWidget> main(m_app ? m_app->GetMainWindow() : nullptr);
    const bool mainShown = main && main->isVisible();
    // The outer state is saved because running an action can lead back into DoActions; the inner
    // series then has its own answer and does not overwrite this one's.
    const bool outer = m_inSeries;
    const bool outerAgreed = m_seriesAgreed;
    const bool outerTold = m_seriesTold;
    m_inSeries = true;
    m_seriesAgreed = agreed;
    m_seriesTold = false;
    bool any = false;
    for (XK::CAction* action : series) {
        // Tested before each action, and before the action is even looked at, since an earlier one
        // may have closed the document. The series stops if the view was deleted, or if the view
        // or the main window was visible at the start and no longer is.
        if ((view && !window) || (windowShown && !window->isVisible()) || (mainShown && (!main || !main->isVisible()))) {
            LogAction(QStringLiteral("the window closed: the rest of the opening actions are not run"));
            break;
        }
        // A refusal drops only what leaves the window: in a series of two links and a jump, the
        // jump still runs.
        if (refused && IsOutward(action)) continue;
        any = DoAction(window.data(), action) || any;
    }
    m_inSeries = outer;
    m_seriesAgreed = outerAgreed;
    m_seriesTold = outerTold;
    return any;
}

// Returns true only if the action was carried out; a refusal by the user gives false just as a
// failure does. The helpers cast the action without checking, so they rely on the type tested
// here.
bool CQD_OFD_ActionMgr::DoAction(CQD_OFD_DisplayView* view, XK::CAction* action) {
    if (!action) return false;
    CQD_OFD_Document* document = view ? view->GetDocument() : nullptr;
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    switch (action->GetType()) {
        case XK::kActionGoto: return GoToAction(view, action);
        case XK::kActionURI: return OpenUri(action);
        case XK::kActionGotoA: return OpenAttachment(model, action);
        case XK::kActionSound:
        case XK::kActionMovie: return PlayMedia(view, model, action);
        default: LogAction(QStringLiteral("action of unknown type %1 ignored").arg(action->GetType())); return false;
    }
}

bool CQD_OFD_ActionMgr::GoToAction(CQD_OFD_DisplayView* view, XK::CAction* action) {
    auto* go = static_cast<XK::CActionGoto*>(action);
    // A jump is the one action that cannot do anything without a view.
    if (!view) {
        LogAction(QStringLiteral("goto action without a view"));
        return false;
    }
    view->GoToOfdDest(*go->GetDest());
    return true;
}

QUrl CQD_OFD_ActionMgr::ResolveUri(const QString& uri, const QString& base) {
    const QUrl url(uri.trimmed());
    if (!url.isRelative() || base.trimmed().isEmpty()) return url;
    return QUrl(base.trimmed()).resolved(url);
}

bool CQD_OFD_ActionMgr::OpenUri(XK::CAction* action) {
    auto* link = static_cast<XK::CActionURI*>(action);
    const QUrl url = ResolveUri(QString::fromStdWString(link->GetURI()), QString::fromStdWString(link->GetBase()));
    // A relative URI without a base ends here, since it has no scheme.
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) {
        LogAction(QStringLiteral("link not usable: %1").arg(QString::fromStdWString(link->GetURI())));
        return false;
    }
    const QString shown = url.toDisplayString();
    // Turning the preference off spares only web and mail links; one with the scheme file, for
    // instance, is asked about all the same.
    const bool ask = Preference("bOpenLinkAsk") || !IsPlainWebScheme(url.scheme().toLower());
    if (ask && !Ask(QObject::tr("是否打开链接：%1？").arg(shown))) return false;
    if (!m_services.openUrl || !m_services.openUrl(url)) {
        LogAction(QStringLiteral("link not opened: %1").arg(shown));
        return false;
    }
    return true;
}

bool CQD_OFD_ActionMgr::OpenAttachment(XK::CDocument* document, XK::CAction* action) {
    // In embedded mode the action is declined silently, before any question.
    if (m_app && m_app->IsEmbedded()) return false;
    const uint32_t id = static_cast<XK::CActionGotoA*>(action)->GetAttachID();
    QString name = QString::number(id);
    if (XK::CAttachments* list = document ? document->GetAttachments() : nullptr) {
        if (XK::CAttachment* entry = list->FindByID(id)) name = QString::fromStdWString(entry->GetName());
    }
    // An attachment opened by the document or a page opening, without a
    // click of the user's, is always asked for.
    const bool unasked = action->GetEvent() == XK::kEventDO || action->GetEvent() == XK::kEventPO;
    const bool ask = Preference("bOpenFAAsk") || unasked;
    if (ask && !Ask(QObject::tr("是否打开附件：%1？").arg(name))) return false;
    bool opened = false;
    if (m_services.openAttachment) {
        opened = m_services.openAttachment(id);
    } else {
        // The attachments module; the user who just agreed is not asked again.
        IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
        IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
        IQD_OFD_FileAttachmentMgr* attachments = provider ? provider->GetAttachmentModule() : nullptr;
        // The last argument tells the module whether the user has already agreed: it is true when
        // the question was due above, and false when the preference made it unnecessary.
        opened = attachments && attachments->OpenAttachmentById(id, ask);
    }
    if (!opened) {
        Tell(QObject::tr("打开附件失败，请确认附件是否被损坏。"));
        LogAction(QStringLiteral("attachment %1 not opened").arg(id));
        return false;
    }
    return true;
}

// Finds the media in the document's resources, asks, copies it to a file in a fresh temporary
// folder and hands the path to the player. Each step that fails ends the action with false.
bool CQD_OFD_ActionMgr::PlayMedia(CQD_OFD_DisplayView* view, XK::CDocument* document, XK::CAction* action) {
    const bool video = action->GetType() == XK::kActionMovie;
    MediaRequest request;
    request.video = video;
    uint32_t resourceId = 0;
    if (video) {
        auto* movie = static_cast<XK::CActionMovie*>(action);
        resourceId = movie->GetResourceID();
        request.movieOperator = movie->GetOperator();
    } else {
        auto* sound = static_cast<XK::CActionSound*>(action);
        resourceId = sound->GetResourceID();
        request.volume = sound->GetVolume();
        // A repeating sound is passed as 0, any other as 1.
        request.repeat = sound->IsRepeat() ? 0 : 1;
    }
    // Stop, pause and resume control what plays; only play opens media.
    if (video && request.movieOperator != XK::kMoviePlay) {
        // The request has an empty path here, and neither the resource nor the user is consulted.
        return m_services.play && m_services.play(request, view);
    }
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    // The shared pointer has to stay in scope to the end: media is a plain pointer into it. A
    // resource of another kind fails the cast below and is treated as not found.
    std::shared_ptr<XK::CResourceObject> found = resources ? resources->GetResourceByID(resourceId) : nullptr;
    auto* media = dynamic_cast<XK::CMultimedia*>(found.get());
    XK::CStreamRef stream = media ? media->GetMediaFileStream() : XK::CStreamRef();
    if (!stream.Get()) {
        LogAction(QStringLiteral("media resource %1 not found").arg(resourceId));
        return false;
    }
    const QString name = QString::fromStdWString(media->GetMediaFileName());
    // Asked once the stream is known to exist, so no question is raised for missing media, and
    // before the folder is made, so a refusal leaves nothing on disk.
    if (Preference("bOpenMediaAsk") && !Ask(QObject::tr("是否播放媒体文件：%1？").arg(name))) return false;
    const QString folder = CreateTempDir();
    if (folder.isEmpty()) {
        LogAction(QStringLiteral("no temporary folder for media %1").arg(resourceId));
        return false;
    }
    // Noted before anything is written, so the folder is removed later even if the copy fails.
    m_mediaFolders.push_back(folder);
    // The file's own name may carry folders or odd characters: only its
    // suffix is kept.
    const QString suffix = QFileInfo(name).suffix().remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    request.path = QDir(folder).filePath(QStringLiteral("media") + (suffix.isEmpty() ? QString() : "." + suffix));
    // Through the checked writer: media that could not be written whole is
    // never played, and leaves nothing behind.
    XK::CSafeFile out;
    bool written = out.Open(QFile::encodeName(request.path).toStdString(), XK::SafeTargetRule::kKeepExisting,
                            XK::SafeFileSync::kUnsynced, 0600);
    // Zero after a failed open, so the loop is skipped and the failure is handled below.
    const XK::FileSize size = written ? stream.Get()->GetSize() : 0;
    std::vector<char> buffer(64 * 1024);
    for (XK::FileSize offset = 0; written && offset < size;) {
        // Copies in blocks of 64 KB, so large media is not held in memory: 150000 bytes go as
        // 65536, 65536 and 18928. The first short read or failed write ends the loop.
        const size_t chunk = static_cast<size_t>(std::min<XK::FileSize>(buffer.size(), size - offset));
        written = XK::ReadExact(stream.Get(), buffer.data(), offset, chunk) && out.Write(buffer.data(), chunk);
        offset += chunk;
    }
    // Committed only when every block went through; otherwise the file is cancelled and the player
    // is never called.
    written = written && out.Commit();
    if (!written) {
        out.Cancel();
        LogAction(QStringLiteral("media %1 not written").arg(resourceId));
        return false;
    }
    return m_services.play && m_services.play(request, view);
}

void CQD_OFD_ActionMgr::RemoveMediaFiles() {
    for (const QString& folder : m_mediaFolders) RemoveDirRecursive(folder);
    // Emptied so that a second call does not go over the same folders again.
    m_mediaFolders.clear();
}
