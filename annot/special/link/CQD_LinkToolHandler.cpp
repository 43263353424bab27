/*
 * Lets the user drag a rectangle on a page, asks in a dialog what it should lead to, and creates
 * the link with its action. The engine holds the drag and m_view the page it began on; press,
 * move, release and drawing all go through these two. CreateLink then works in a fixed order:
 * check the file, add the attachment, make the annotation, build its appearance, hang the action
 * on it, record the undo step and select the result.
 */
#include "annot/special/link/CQD_LinkToolHandler.h"

#include <cmath>

#include <QFileInfo>
#include <QPainter>

#include "annot/CBA_Undo.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/ToolPage.h"
#include "annot/special/link/LinkSelectPosDlg.h"
#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_FileAttachmentMgr.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"

namespace {

// The attachments module's manager, the module made first when it is not.
IQD_OFD_FileAttachmentMgr* AttachmentManager(IQD_App* app) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    return provider ? provider->GetAttachmentModule() : nullptr;
}

// A message function set in the module's seams receives the text in place of the message box.
void Message(IQD_App* app, const QString& text) {
    CQD_BA_Instance* module = FindAnnotModule(app);
    if (module && module->Seams().message)
        module->Seams().message(text);
    else
        ShowMessageBox(nullptr, text, kIconInformation);
}

// The comparison is case-sensitive, so the suffix must come in lower case.
bool IsSoundSuffix(const QString& suffix) {
    return suffix == QLatin1String("wav") || suffix == QLatin1String("wma") || suffix == QLatin1String("mp3");
}

// The link's appearance: the rectangle of box as one path object 3 mm
// inside the Boundary, in the style's look.
void BuildLinkAppearance(CQD_BaseAnnot* link, IQD_OFD_Document* document, const XK::CFX_RectF& box,
                         const AnnotToolStyle& style) {
    XK::CPathObject* object = BuildRectAppearance(link, document, box, style);
    if (!object) return;
    if (style.LineStyle >= 1) {
        const std::vector<float> dash = GetPageDashPattern(style.LineStyle);
        // A pattern of fewer than two lengths is not applied, and the line stays as built.
        if (dash.size() >= 2) object->SetDashPattern(dash);
    }
    link->ForgetStyle();
}

// The actions hang on the first object of the appearance, so the appearance must be built before
// this is called. Null when there is no such object or it is not a graphic unit.
XK::CActions* LinkActions(IQD_Annot* link) {
    XK::CPageBlockObject* appearance = link->GetAppearance();
    XK::CGraphicObject* first = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
    auto* unit = dynamic_cast<XK::CGraphicUnit*>(first);
    if (!unit) return nullptr;
    XK::CActions* actions = unit->CreateActions();
    // When CreateActions gives nothing, the list the object already has is used.
    return actions ? actions : unit->GetActions();
}

}  // namespace

CQD_LinkToolHandler::CQD_LinkToolHandler(IQD_App* app) : CQD_GraphicToolBase(app, QStringLiteral("Link")) {}

void CQD_LinkToolHandler::Activate() {
    ClearSelectionsForTool(m_app);
    LoadStyle();
    // A drag left over from an earlier use of the tool must not continue.
    m_engine.Reset();
}

void CQD_LinkToolHandler::Deactivate() {
    IQD_OFD_Document* document = ActiveOfdDocument(m_app);
    if (!document) return;
    document->ClearAnnotSelection();
    if (IQD_PageView* view = document->GetCurrentPageView()) RepaintView(view);
}

bool CQD_LinkToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // A refused press leaves the selection and m_view as they were; both change only once the
    // engine has accepted it.
    if (!view || !m_engine.Press(ToolPageOf(view), point, CanDrawOn(view))) return false;
    ClearAnnotSelection(m_app);
    m_view = view;
    return true;
}

bool CQD_LinkToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetViewCursor(view, 2);
    // The point is judged against the page of the press, not the view now under the pointer, so
    // one drag stays on one page. The cursor above is set even without a drag.
    if (!m_view || !m_engine.Move(ToolPageOf(m_view), point)) return false;
    RepaintView(m_view);
    return true;
}

bool CQD_LinkToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    if (!m_engine.IsDragging() || !painter) return false;
    // During a drag, other views report true as well but paint nothing, since the band belongs to
    // the page of the press.
    if (view != m_view) return true;
    painter->save();
    QPen pen = PreviewPen(m_app, view, m_style);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_engine.Band());
    painter->restore();
    return true;
}

bool CQD_LinkToolHandler::OnLButtonUp(IQD_PageView*, const QPoint&) {
    // The view passed in is ignored; the drag ends on the page where it began.
    IQD_PageView* view = m_view;
    if (m_engine.Release(ToolPageOf(view)) == LinkEngine::Action::kDrop) {
        RepaintView(view);
        return true;
    }
    LinkSelectPosDlg dialog(m_app, m_app ? m_app->GetMainWindow() : nullptr);
    if (LinkSelectPosDlg::RunDialog(dialog) != QDialog::Accepted) {
        m_engine.Cancel();
        RepaintView(view);
        return true;
    }
    // The engine still holds the band after the dialog closes. The box must be read before Reset,
    // which ends the drag.
    CreateLink(view, m_engine.PageBox(ToolPageOf(view)), dialog);
    m_engine.Reset();
    RepaintView(view);
    return true;
}

// Returns null when the view is no OFD page, the file cannot be used, or the attachment or
// annotation cannot be made. A link whose action could not be made is still created and returned.
IQD_Annot* CQD_LinkToolHandler::CreateLink(IQD_PageView* view, const XK::CFX_RectF& box,
                                           const LinkSelectPosDlg& dialog) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!page || !model) return nullptr;
    const int kind = dialog.GetActionKind();
    const QString path = dialog.GetFilePath();
    // A media or attachment file is opened before anything is made: a file
    // that cannot be read creates nothing.
    XK::CStreamRef media;
    if (kind == LinkSelectPosDlg::kMedia || kind == LinkSelectPosDlg::kAttachment) {
        media = XK::CStreamRef::Adopt(XK::OpenFileStream(QFileInfo(path).absoluteFilePath().toStdWString(),
                                                         XK::kFileReadOnly));
        // The second test also turns away a path that names a folder.
        if (!media || !QFileInfo(path).isFile()) {
            Message(m_app, QObject::tr("文件不存在，请检查。"));
            return nullptr;
        }
    }
    XK::CAttachment* attachment = nullptr;
    IQD_OFD_FileAttachmentMgr* attachments = AttachmentManager(m_app);
    if (kind == LinkSelectPosDlg::kAttachment) {
        // For an attachment the stream only proved that the file can be read. It is let go before
        // the manager is given the path.
        media = XK::CStreamRef();
        attachment = attachments ? attachments->AddAttachmentFromFile(model, path) : nullptr;
        if (!attachment) return nullptr;
    }
    IQD_Annot* annot = page->CreateAnnotObject(QStringLiteral("Link"));
    auto* link = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    // The cast is null for a null annotation too. The attachment is then taken out again, walking
    // the list from its end so that a removal does not shift entries still to be visited.
    if (!link) {
        // Nothing holds the attachment just added.
        if (XK::CAttachments* list = attachment ? model->GetAttachments() : nullptr)
            for (int i = list->GetCount() - 1; i >= 0; --i)
                if (list->GetAttachment(i) == attachment) list->RemoveAttachment(i);
        return nullptr;
    }
    XK::CAnnot* record = annot->GetXKAnnot();
    // Empty style texts are not written, so the annotation keeps whatever it was created with.
    if (!m_style.Creator.isEmpty()) record->SetCreator(m_style.Creator.toStdWString());
    if (!m_style.Remark.isEmpty()) record->SetRemark(m_style.Remark.toStdWString());
    XK::CPathData* working = link->GetWorkingPath();
    working->Clear();
    working->MoveTo(box.left, box.top);
    working->LineTo(box.right(), box.top);
    working->LineTo(box.right(), box.bottom());
    working->LineTo(box.left, box.bottom());
    BuildLinkAppearance(link, document, box, m_style);

    // Valid only after BuildLinkAppearance, because the list belongs to the object made there. It
    // may be null, which every case below allows for.
    XK::CActions* actions = LinkActions(annot);
    XK::CAction* action = nullptr;
    switch (kind) {
        case LinkSelectPosDlg::kUrl: {
            auto* uri = actions ? dynamic_cast<XK::CActionURI*>(actions->InsertAction(XK::kActionURI, -1)) : nullptr;
            if (uri) uri->SetURI(dialog.GetUrl().toStdWString());
            action = uri;
            break;
        }
        case LinkSelectPosDlg::kPosition: {
            // Starts at -1, so a dialog that sets no page does not silently point to the first
            // one.
            int target = -1;
            float x = 0, y = 0;
            dialog.GetDestination(target, x, y);
            auto* go = actions ? dynamic_cast<XK::CActionGoto*>(actions->InsertAction(XK::kActionGoto, -1)) : nullptr;
            if (go) {
                XK::CDest dest;
                // The destination takes the zoom the view has at this moment. Without a target
                // page it is still stored, only without a page ID.
                dest.Set(XK::kDestXYZ, {x, y, view->GetZoom(), 0.0f});
                if (XK::CPage* targetPage = model->GetPage(target)) dest.SetPageID(targetPage->GetID());
                go->SetDest(dest);
            }
            action = go;
            break;
        }
        case LinkSelectPosDlg::kMedia: {
            // Lower case first, as IsSoundSuffix needs: "Song.MP3" gives "mp3" and a Sound, while
            // "clip.avi" falls through to Movie.
            const QString suffix = QFileInfo(path).suffix().toLower();
            const bool sound = IsSoundSuffix(suffix);
            XK::CResources* resources = model->GetResources();
            auto* resource =
                resources ? dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia)) : nullptr;
            const std::wstring type = sound ? L"Sound" : L"Movie";
            if (resource) {
                resource->SetMediaType(type);
                // The stream opened at the top supplies the media data, so the file is not opened
                // a second time here.
                resource->SetMediaFileData(media, type, suffix.toStdWString());
            }
            const uint32_t id = resource ? resource->GetID() : 0;
            if (sound) {
                auto* play = actions ? dynamic_cast<XK::CActionSound*>(actions->InsertAction(XK::kActionSound, -1))
                                     : nullptr;
                if (play) play->SetResourceID(id);
                action = play;
            } else {
                auto* play = actions ? dynamic_cast<XK::CActionMovie*>(actions->InsertAction(XK::kActionMovie, -1))
                                     : nullptr;
                if (play) play->SetResourceID(id);
                action = play;
            }
            break;
        }
        case LinkSelectPosDlg::kAttachment: {
            auto* open = actions ? dynamic_cast<XK::CActionGotoA*>(actions->InsertAction(XK::kActionGotoA, -1))
                                 : nullptr;
            if (open) {
                open->SetNewWindow(true);
                // The attachment cannot be null here: this kind returned early when adding it
                // failed.
                open->SetAttachID(attachment->GetID());
            }
            action = open;
            if (attachments) attachments->ShowAttachmentInPanel(attachment);
            break;
        }
        default: break;
    }
    // Set once for all kinds, so a new case only has to assign action to be run by a click.
    if (action) action->SetEvent(XK::kEventClick);

    // The link's creation and the attachment it brought are one undo step;
    // undone in reverse, so the attachment put back by a redo re-points
    // the link's action made again before it.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) {
        undo->BeginGroup(document);
        undo->Push(document, new CBA_Undo(m_app, annot, CBA_Undo::kCreated));
        // A non-null attachment implies a non-null manager, since it can only have come from
        // there. For other kinds the group holds the creation alone.
        if (IUndoDataItem* added = attachment ? attachments->CreateAddedUndo(document, attachment) : nullptr)
            undo->Push(document, added);
        undo->EndGroup(document);
    }
    // The new link becomes both selected and current, so it can be adjusted at once.
    document->AddSelectedAnnot(annot);
    document->SetCurrentAnnot(annot);
    document->SetModified(true);
    document->UpdateView(true);
    return annot;
}
