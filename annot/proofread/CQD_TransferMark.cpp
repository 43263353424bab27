/*
 * Makes the two marks of a text transfer over two mouse releases. The first, over selected text,
 * builds the To mark and sets the engine waiting; a later one on a character asks the user and
 * builds the From mark, which needs the pending To mark for its page number and ID. The engine,
 * the wrapper pointer and the kept text are one state: the ways of ending the wait drop the
 * engine's part and then clear the rest through Forget. The annotation handler reports a wrapper
 * before deleting it, so the pointer does not outlive the mark.
 */
#include "annot/proofread/CQD_TransferMark.h"

#include <QCoreApplication>

#include "annot/IQD_PopupMgr.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/ProofReadMarks.h"
#include "annot/proofread/SelectionOutline.h"
#include "annot/proofread/TextMarkGeometry.h"
#include "annot/textsel/CharBoxLookup.h"
#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CParameters.h"

namespace {

const QString kToolName = QStringLiteral("ProofRead_Transfer");

QString Tr(const char* text) { return QCoreApplication::translate("CQD_TransferToolHandler", text); }

// The other mark's page number (index + 1) and ID.
void Link(XK::CAnnot* annot, int otherPage, uint32_t otherId) {
    if (!annot) return;
    XK::CParameters parameters;
    // Page indexes count from 0 and the stored number from 1: otherPage 4 is written as "5".
    XK::InsertParameter(parameters, XK::CParameter(L"RelationPageIndex", std::to_wstring(otherPage + 1)), -1);
    XK::InsertParameter(parameters, XK::CParameter(L"RelationAnnotID", std::to_wstring(otherId)), -1);
    annot->SetParameters(parameters);
}

}  // namespace

CQD_TransferToolHandler::CQD_TransferToolHandler(IQD_App* app)
    : CQD_TextMarkToolHandler(app, kToolName, QStringLiteral("Transfer")) {
    // CreateToMark reads one view's entry of the selection, so lines selected on further pages
    // would get no outline.
    SetSinglePage(true);
}

// The text goes together with the mark, since CreateFromMark would otherwise put an old transfer's
// words into a new remark.
void CQD_TransferToolHandler::Forget() {
    m_engine.Forget();
    m_pendingTo = nullptr;
    m_text.clear();
}

// The engine decides whether the document is the one it waits in. If it still waits afterwards,
// another document was meant, and the pointer and text must stay.
void CQD_TransferToolHandler::ForgetDocument(IQD_Base_Document* document) {
    CQD_TextMarkToolHandler::ForgetDocument(document);
    m_engine.ForgetDocument(document);
    if (!m_engine.IsWaiting()) Forget();
}

void CQD_TransferToolHandler::ForgetWaitingIn(IQD_Base_Document* document) {
    if (!document) return;
    m_engine.ForgetDocument(document);
    if (!m_engine.IsWaiting()) Forget();
}

// The caller hands over the model annotation, not the wrapper, so the comparison goes through
// GetXKAnnot. PendingToMark answers null once the waiting is over, which keeps an old pointer from
// being followed.
void CQD_TransferToolHandler::CommitEdit(XK::CAnnot* annot) {
    IQD_Annot* to = PendingToMark();
    if (to && annot && to->GetXKAnnot() == annot) Forget();
}

void CQD_TransferToolHandler::ForgetPendingToMark(IQD_Annot* wrapper) {
    m_engine.ForgetMark(wrapper);
    if (!m_engine.IsWaiting()) Forget();
}

bool CQD_TransferToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    // The page of the press counts, even if the button is let go over another view.
    IQD_PageView* page = StartPageView() ? StartPageView() : view;
    IQD_Base_Document* document = page ? page->GetDocument() : nullptr;
    // The text is read only while not waiting and the character box only while waiting, so a
    // release can start a pair or finish one, not both.
    const QString text = !IsWaiting() && HasSelection() && page ? page->GetSelectedText() : QString();
    const XK::CFX_RectF box = IsWaiting() && page ? FindInsertBoxAtPoint(page, point) : XK::CFX_RectF{};
    switch (m_engine.Release(document, !text.isEmpty(), box)) {
        case TransferEngine::Action::kMakeToMark:
            // The release that finishes the pair reads no selected text, so the words for the From
            // mark's remark must be kept now.
            m_text = text;
            if (CreateToMark(page)) {
                document->UpdateView(true);
            } else {
                m_text.clear();
            }
            break;
        case TransferEngine::Action::kAskForDestination: {
            const int answer = ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr,
                                              Tr("确定将批注移出内容移入到此处？"), kIconInformation,
                                              {Tr("确定"), Tr("取消")}, {kMessageBoxYes, kMessageBoxCancel});
            // The box runs its own loop: the waiting may have ended meanwhile.
            if (answer == kMessageBoxYes && IsWaiting() && m_engine.Document() == document &&
                CreateFromMark(page, box)) {
                document->UpdateView(true);
                // Comes after CreateFromMark, which still reads the pending mark and the text.
                // After Cancel or a failed build this is skipped, and the next click can try
                // again.
                Forget();
            }
            break;
        }
        case TransferEngine::Action::kNothing:
            break;
    }
    return EndRelease(view, point, false);
}

IQD_Annot* CQD_TransferToolHandler::CreateToMark(IQD_PageView* view) {
    const auto it = Selection().find(view);
    if (it == Selection().end() || it->second.isEmpty()) return nullptr;
    XK::CPathData* outline = BuildSelectionOutline(std::vector<XK::CFX_RectF>(it->second.begin(), it->second.end()));
    const XK::CFX_RectF boundary = MarkPartBox(outline);
    // The final false holds back the style's own remark, because a fixed one is set below. On null
    // the outline is already freed by BuildTextMark.
    IQD_Annot* annot = BuildTextMark(view, QStringLiteral("TransferTo"), m_style, boundary, {{outline, boundary}},
                                     false);
    if (!annot) return nullptr;
    annot->SetRemark(Tr("转移到第？页").toStdWString());
    MarkMade(m_app, view, annot, false, false);
    // Set before the engine starts to wait, so PendingToMark has the new mark to give from the
    // first moment.
    m_pendingTo = annot;
    m_engine.Wait(view->GetDocument(), annot);
    return annot;
}

// Works only while a To mark is pending and does not end the waiting itself; the caller does that
// on success. The To mark is changed only after the From mark exists, so a null result leaves it
// as it was.
IQD_Annot* CQD_TransferToolHandler::CreateFromMark(IQD_PageView* view, const XK::CFX_RectF& insertBox) {
    IQD_Annot* to = PendingToMark();
    if (!to || !view) return nullptr;
    XK::CFX_RectF caretBox;
    // Fills caretBox as well, which then serves as both the part's box and the Boundary.
    XK::CPathData* caret = BuildCaret(insertBox, caretBox);
    IQD_Annot* from =
        BuildTextMark(view, QStringLiteral("TransferFrom"), m_style, caretBox, {{caret, caretBox}}, false);
    if (!from) return nullptr;
    const int toPage = to->GetPageIndex(), fromPage = view->GetPageIndex();
    from->SetRemark((Tr("从第%1页移入：\n").arg(toPage + 1) + m_text).toStdWString());
    // A remark in the style replaces the one just built, page number and text included.
    if (!m_style.Remark.isEmpty()) from->SetRemark(m_style.Remark.toStdWString());
    XK::CAnnot* toModel = to->GetXKAnnot();
    XK::CAnnot* fromModel = from->GetXKAnnot();
    Link(toModel, fromPage, fromModel ? fromModel->GetID() : 0);
    // Takes the place of the remark with the open question mark: a From mark on page index 4 gives
    // "移出到第5页".
    to->SetRemark(Tr("移出到第%1页").arg(fromPage + 1).toStdWString());
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    IQD_PopupMgr* popups = provider ? provider->GetPopupMgr() : nullptr;
    if (popups && popups->IsPopupVisible(view->GetDocument(), to)) popups->RefreshPopupRemark(view->GetDocument(), to);
    Link(fromModel, toPage, toModel ? toModel->GetID() : 0);
    MarkMade(m_app, view, from, false, false);
    return from;
}

// Every subtype other than "TransferFrom" gets the stroke test and the path frame.
CQD_TransferAnnotHandler::CQD_TransferAnnotHandler(IQD_App* app, const QString& subtype)
    : CQD_TextMarkAnnotHandler(app, subtype, kToolName,
                               subtype == QLatin1String("TransferFrom") ? Hit::kBox : Hit::kStroke,
                               subtype == QLatin1String("TransferFrom") ? Frame::kBox : Frame::kPath) {}

// The tool must hear of the wrapper while the pointer is still valid. Without a provider, or with
// a tool of another type, the cast gives null and the wrapper is just deleted.
void CQD_TransferAnnotHandler::ReleaseAnnot(IQD_Annot* annot) {
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    if (auto* tool = dynamic_cast<CQD_TransferToolHandler*>(provider ? provider->GetToolHandler(kToolName) : nullptr))
        tool->ForgetPendingToMark(annot);
    delete annot;
}
