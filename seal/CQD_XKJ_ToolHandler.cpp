/*
 * Carries out two-stage signing of the active OFD document from mouse input. Moves keep m_pointer
 * current; a release passes the checks of CanSign, runs the stage that m_mode selects and makes
 * "Hand" current again. Both stages reach ApplySeal, which has a signed copy made and, for a
 * document with a file of its own, puts it in that file's place. The second stage also builds an
 * annotation inside an open ID range before its last signature. Annotation lists and the font
 * resource have to exist before the first seal, because the second stage refuses to run without
 * them and adds neither.
 */
#include "seal/CQD_XKJ_ToolHandler.h"

#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/DateTimeText.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SafeSave.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CSeal_Sign.h"
#include "seal/ReplaceDocumentFile.h"

namespace {

// One spelling serves as the name of the new font resource, the key that FindSimSunFontID compares
// with, and the family used for measuring. Documents that went through the first stage carry this
// name, so with another value the second stage would no longer find their font.
const wchar_t kSimSun[] = L"宋体";
// The annotation's box and its appearance's, in millimetres.
constexpr float kXkjWidth = 200.0f;
// The text object gets the same width and height as the annotation, placed at 0, 0, so both sizes
// have to change together.
constexpr float kXkjHeight = 70.0f;
// 15 points in millimetres.
constexpr float kXkjTextSize = 5.2916665f;
// The IDs one annotation takes: the annotation and its text object.
constexpr uint32_t kXkjIds = 2;

QString Tr(const char* text) { return QCoreApplication::translate("CQD_XKJ_ToolHandler", text); }

// Null without an app, a provider manager or an OFD provider; callers test the result instead of
// the steps before it.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// The app must not be null here, unlike in OfdProvider and ModelOf, which accept a missing one.
void Inform(IQD_App* app, const char* text) { ShowMessageBox(app->GetMainWindow(), Tr(text), kIconInformation); }

// Looks the model up through the active document on every call, so nothing is kept across a change
// of document. Null when no document is active or the active one is not OFD.
XK::CDocument* ModelOf(IQD_App* app) {
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(app ? app->GetActiveDocument() : nullptr);
    return ofd ? ofd->GetSdkDocument() : nullptr;
}

// The last signature of the list goes, its stored parts deleted at the
// next save.
void RemoveLastSignature(XK::CDocument* model) {
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    if (signs && signs->GetSignCount() > 0) signs->DeleteSign(signs->GetSignCount() - 1, true);
}

// The annotation leaves its page's list again.
void RemoveAnnot(XK::CDocument* model, int pageIndex, XK::CAnnot* annot) {
    // The list is walked from its end, so that a removal shifts only entries already visited. A
    // missing list means there is nothing to remove.
    XK::CAnnotations* annotations = model ? model->GetAnnotations() : nullptr;
    XK::CAnnots* list = annotations ? annotations->GetPageAnnots(pageIndex) : nullptr;
    if (!list) return;
    for (int i = list->GetAnnotCount() - 1; i >= 0; --i)
        if (list->GetAnnot(i) == annot) list->RemoveAnnot(i);
}

// The font of the annotation's text: "宋体" at the point size that makes it
// 15 pixels high on this screen, so that its metrics are those of a
// 15-point font in millimetres.
QFont XkjFont() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
    QFont font(QString::fromWCharArray(kSimSun));
    // 15 pixels are 15 * 72 / dpi points, hence 1080 / dpi in whole points: at 96 dpi 11 (from
    // 11.25), at 144 dpi 7 (from 7.5). The fallback of 11 matches 96 dpi and also avoids a
    // division by zero.
    font.setPointSize(dpi > 0 ? 1080 / dpi : 11);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

}  // namespace

// Found by name on each call and not stored, so this tool never holds a pointer to the other
// handler. The cast gives null when the name belongs to a handler of another type, and the callers
// then report the event as not taken.
CQD_Seal_OFD_ToolHandler* CQD_XKJ_ToolHandler::SealTool() const {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    return provider ? dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider->GetToolHandler(QStringLiteral("Seal Tool")))
                    : nullptr;
}

// Clears this tool's own flags first and without condition, since they have to be reset even when
// no seal tool is registered.
void CQD_XKJ_ToolHandler::Deactivate() {
    m_tracking = false;
    m_hold = false;
    if (CQD_Seal_OFD_ToolHandler* tool = SealTool()) tool->Deactivate();
}

bool CQD_XKJ_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    CQD_Seal_OFD_ToolHandler* tool = SealTool();
    return tool && tool->OnLButtonDown(view, point);
}

bool CQD_XKJ_ToolHandler::OnRButtonDown(IQD_PageView* view, const QPoint& point) {
    CQD_Seal_OFD_ToolHandler* tool = SealTool();
    return tool && tool->OnRButtonDown(view, point);
}

bool CQD_XKJ_ToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    m_tracking = false;
    m_hold = false;
    CQD_Seal_OFD_ToolHandler* tool = SealTool();
    return tool && tool->OnRButtonUp(view, point);
}

QSize CQD_XKJ_ToolHandler::SealDeviceSize(IQD_PageView* view) const { return MillimetreSealSize(view); }

void CQD_XKJ_ToolHandler::MakeHandCurrent() {
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->SetCurrentTool(QStringLiteral("Hand"));
}

bool CQD_XKJ_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    // While busy, and with a seal picture, the seal tools' move: the point
    // kept and, with the picture, held inside the page by half the seal's
    // size on screen, as the preview is drawn.
    if (m_hold || HasSealPicture()) return CQD_SealToolBase::OnMouseMove(view, point);
    // Without a picture there is no size to keep inside the page, so the raw point is stored, and
    // a point outside the page leaves the last one standing.
    if (view && view->GetPageIndex() >= 0 && IsPointOnSealPage(view->GetPageRect(), point)) m_pointer = point;
    return false;
}

bool CQD_XKJ_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!HasSealPicture() || !view || !painter) return false;
    auto* ofdView = dynamic_cast<IQD_OFD_PageView*>(view);
    // The preview turns with the page; a view without an OFD page is drawn unrotated.
    XK::CPage* page = ofdView ? ofdView->GetSdkPage() : nullptr;
    DrawPreview(view, painter, page ? page->GetRotate() : 0);
    return true;
}

// The release point serves only the checks; the seal is placed at m_pointer, which the moves have
// kept. When CanSign refuses, the stage receives a null view and returns before it changes
// anything. The release counts as taken in every case, whatever the stage returned.
bool CQD_XKJ_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    if (m_mode == kFirstStage)
        RunFirstStage(CanSign(view, point) ? view : nullptr);
    else if (m_mode == kSecondStage)
        RunSecondStage(CanSign(view, point) ? view : nullptr);
    MakeHandCurrent();
    return true;
}

// The cheap tests come first, so the stream is closed and the lock test made only for a release
// that could really sign.
bool CQD_XKJ_ToolHandler::CanSign(IQD_PageView* view, const QPoint& point) {
    if (!view || !IsPointOnSealPage(view->GetPageRect(), point) || !HasSealPicture()) return false;
    IQD_Base_Document* active = m_app->GetActiveDocument();
    auto* document = dynamic_cast<IQD_OFD_Document*>(active);
    if (!document || !document->GetSdkDocument()) return false;
    const QString path = active->GetSourceFileName();
    // An embedded document without a path is held in memory: there is no file that could be
    // locked.
    if (m_app->IsEmbedded() && path.isEmpty()) return true;
    if (path.isEmpty()) return false;
    // The document's own stream is closed for the lock test, so that it does not count as a use of
    // the file. It is opened again before the result is looked at, so both outcomes go through the
    // reopening.
    document->CloseStream();
    const bool locked = IsFileLocked(path);
    document->OpenStream(path, 1);
    if (locked) {
        Inform(m_app, "无法进行电子签章。请确认文档是否是只读或者其他应用程序正在使用。");
        return false;
    }
    return true;
}

// Refuses a document that already has a signature list, even an empty one. That is why each
// failure below which leaves no signature takes the list away again. True means that the stage
// ran, not that the seal succeeded; the seal's result goes to EndStage.
bool CQD_XKJ_ToolHandler::RunFirstStage(IQD_PageView* view) {
    XK::CDocument* model = ModelOf(m_app);
    if (!view || !model || model->GetSignatures()) return false;
    XK::CSigns* signs = model->CreateSignatures();
    XK::CAnnotations* annotations = model->GetAnnotations() ? model->GetAnnotations() : model->CreateAnnotations();
    if (!signs || !annotations) {
        if (signs) model->RemoveSignatures();
        return false;
    }
    // Every page gets its annotation list now, so that the second stage
    // adds to a list that no seal covers, and changes no part a seal does.
    for (int i = 0; i < model->GetPageCount(); ++i)
        if (!annotations->GetPageAnnots(i)) annotations->AddPageAnnots(i);
    XK::CResources* resources = model->GetResources();
    // The font is added before the seal, because the second stage needs it and must not change the
    // resources any more. The search keeps a document that already has the font from getting a
    // second one.
    if (resources && FindSimSunFontID(model) == 0) {
        if (auto* font = static_cast<XK::CFont*>(resources->NewResource(XK::kResourceFont))) {
            font->SetFontName(kSimSun);
            font->SetFamilyName(kSimSun);
            font->SetCharset(1);
        }
    }
    CSeal_Sign* sign = Signer();
    // Set before signing starts: while it is set, OnMouseMove hands each move to the base class,
    // even without a seal picture.
    m_hold = true;
    sign->SetSigning(true);
    bool signedOk = SignAtPoint(view, QStringLiteral("Seal"), false, 1);
    // A failed "Sign" signature is already gone again; the seal stays.
    if (signedOk) SignAtPoint(view, QStringLiteral("Sign"), true, 1);
    // The list made for a seal that failed goes, so that the stage can run
    // again.
    if (!signedOk && model->GetSignatures() && model->GetSignatures()->GetSignCount() == 0) model->RemoveSignatures();
    sign->SetSigning(false);
    EndStage(view, signedOk);
    return true;
}

// Needs at least two signatures, a seal and the "Sign" signature after it, plus the font and the
// page's annotation list prepared by the first stage. All tests run before the first change, so a
// refusal leaves the document as it was.
bool CQD_XKJ_ToolHandler::RunSecondStage(IQD_PageView* view) {
    XK::CDocument* model = ModelOf(m_app);
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    XK::CAnnotations* annotations = model ? model->GetAnnotations() : nullptr;
    if (!view || !signs || signs->GetSignCount() < 2 || FindSimSunFontID(model) == 0 || !annotations ||
        !annotations->GetPageAnnots(view->GetPageIndex()))
        return false;
    // Without room for the annotation's IDs nothing is changed: a second
    // seal without its annotation would be a stage half done.
    const uint64_t used = model->CalcMaxUsedID();
    // With a maximum of 1000, a highest used ID of 998 still passes (998 + 2 = 1000), while 999 is
    // refused. The sum is taken in 64 bits so that it cannot wrap around.
    if (used + kXkjIds > model->GetMaxUnitID()) {
        WriteLog(QStringLiteral("加注件失败"), QStringLiteral("OFD_Seal"));
        return false;
    }
    CSeal_Sign* sign = Signer();
    m_hold = true;
    sign->SetSigning(true);
    XK::CSign* last = signs->GetSign(signs->GetSignCount() - 1);
    // The closing signature goes before the new seal is added, because it was made over the
    // signature list that the seal extends. The type is tested so that a seal standing last is not
    // deleted.
    if (last && last->GetType() == L"Sign") signs->DeleteSign(signs->GetSignCount() - 1, true);
    const bool sealed = SignAtPoint(view, QStringLiteral("Seal"), false, 2);
    // The result is not used: if the addition fails, the second seal stays and the stage still
    // ends as signed.
    if (sealed) SignAddition(view, QStringLiteral("Sign"));
    sign->SetSigning(false);
    EndStage(view, sealed);
    return true;
}

void CQD_XKJ_ToolHandler::EndStage(IQD_PageView* view, bool signedOk) {
    if (signedOk) {
        if (IQD_Base_Document* document = m_app->GetActiveDocument()) document->UpdateView(true);
        RepaintView(view);
    }
    EndPlacement();
    RefreshSignaturePanel(m_app);
}

bool CQD_XKJ_ToolHandler::SignAtPoint(IQD_PageView* view, const QString& signType, bool listReferenced,
                                      int protection) {
    return ApplySeal(view->GetPageIndex(), MillimetreSealRect(view, m_pointer), signType, listReferenced, protection);
}

// Has AddSeal_OFD write the signed copy, then exchanges the file. A result of 0 is success; on any
// other the temporary file is deleted and the document's file has not been touched. An embedded
// document without a path gets an empty temporary name and a memory stream instead, and skips the
// exchange.
bool CQD_XKJ_ToolHandler::ApplySeal(int pageIndex, const XK::CFX_RectF& rect, const QString& signType,
                                    bool listReferenced, int protection) {
    CSeal_Sign* sign = Signer();
    // The shared pointer keeps the seal alive until the call returns, even if the choice is
    // cleared meanwhile.
    const std::shared_ptr<SealInfo> seal = CurrentSeal();
    IQD_Base_Document* document = m_app->GetActiveDocument();
    if (!seal || !document) return false;
    const QString path = document->GetSourceFileName();
    const bool ownFile = !(m_app->IsEmbedded() && path.isEmpty());
    // The signed copy goes beside the file and replaces it only when whole.
    QString temp;
    if (ownFile) {
        temp = QString::fromStdWString(XK::OpenSiblingTempFile(path.toStdWString()));
        if (temp.isEmpty()) {
            Inform(m_app, "由于文件权限或其他原因，导致签章失败！");
            return false;
        }
    }
    XK::CStreamRef sealFile = XK::CreateMemoryStreamCopy(seal->sealData.data(), seal->sealData.size());
    XK::CStreamRef memory;
    const int result = sign->AddSeal_OFD(sealFile, seal, pageIndex, rect, temp, false, signType, listReferenced,
                                         ownFile ? nullptr : &memory, protection);
    if (result != 0) {
        if (!temp.isEmpty()) QFile::remove(temp);
        return false;
    }
    // If the exchange fails, the file on disk is without the signature that the model already
    // lists, so the model's last entry is taken out to make the two agree.
    if (ownFile && !ReplaceDocumentFile(document, temp)) {
        Inform(m_app, "由于文件权限或其他原因，导致签章失败！");
        RemoveLastSignature(ModelOf(m_app));
        return false;
    }
    return true;
}

// Every return after BeginIDRange has to pass EndIDRange first, and every failure after the
// annotation was made has to remove it. True only when the signature over the annotation was made
// too.
bool CQD_XKJ_ToolHandler::SignAddition(IQD_PageView* view, const QString& signType) {
    XK::CDocument* model = ModelOf(m_app);
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    if (!signs || !model->GetAnnotations()) return false;
    const uint32_t used = model->CalcMaxUsedID();
    if (used >= model->GetMaxUnitID()) return false;
    const int pageIndex = view->GetPageIndex();
    const QPointF at = view->DevicePointToPage(m_pointer.x(), m_pointer.y());
    // The annotation's IDs come from the reserved room: MaxUnitID, and so
    // Document.xml that the seals cover, stays as it is. The range stays
    // open while the signature is made, for any ID the writing takes.
    model->BeginIDRange(used);
    XK::CAnnot* annot = CreateXkjAnnot(model, pageIndex, m_text, static_cast<float>(at.x()), static_cast<float>(at.y()));
    if (!annot) {
        model->EndIDRange();
        return false;
    }
    // Only after the annotation exists is it known how many IDs it took, so the counter is
    // compared here and the annotation undone if it went past the maximum.
    if (model->GetIDRangeCounter() > model->GetMaxUnitID()) {
        WriteLog(QStringLiteral("加注件失败"), QStringLiteral("OFD_Seal"));
        RemoveAnnot(model, pageIndex, annot);
        model->EndIDRange();
        return false;
    }
    signs->SetIncludeListInReferences(true);
    const bool signedOk = ApplySeal(pageIndex, MillimetreSealRect(view, m_pointer), signType, true, 2);
    model->EndIDRange();
    if (!signedOk) {
        RemoveAnnot(model, pageIndex, annot);
        return false;
    }
    // Shown and listed once it is in the file.
    if (auto* ofdView = dynamic_cast<IQD_OFD_PageView*>(view)) ofdView->AddVisibleAnnot(annot);
    if (IQD_AnnotsPanel* panel = FindAnnotsPanel(m_app, m_app->GetActiveDocument())) panel->AddSdkAnnot(pageIndex, annot);
    return true;
}

// Works from the annotation inwards: appearance, text object, group, text code. The chain stops at
// the first part that cannot be made, and the annotation is then removed, so no half-built one
// stays in the list. The caller provides the font resource; its ID is set without a test for 0.
XK::CAnnot* CQD_XKJ_ToolHandler::CreateXkjAnnot(XK::CDocument* document, int pageIndex, const QString& text, float x,
                                                float y) {
    const uint32_t fontId = FindSimSunFontID(document);
    XK::CAnnotations* annotations = document ? document->GetAnnotations() : nullptr;
    XK::CAnnots* list = annotations ? annotations->GetPageAnnots(pageIndex) : nullptr;
    XK::CAnnot* annot = list ? list->InsertAnnot(XK::kAnnotPath, -1) : nullptr;
    if (!annot) return nullptr;
    annot->SetCreator(m_app ? m_app->GetUserName().toStdWString() : std::wstring());
    annot->SetLastModDate(DateOnlyText(AppNow()).toStdWString());
    annot->SetVisible(true);
    annot->SetPrint(false);
    annot->SetNoZoom(true);
    annot->SetNoRotate(true);
    annot->SetReadOnly(false);
    annot->SetBoundary(x, y, kXkjWidth, kXkjHeight);
    annot->SetSubtype(L"xkj");
    XK::CPageBlockObject* appearance = annot->CreateAppearance();
    auto* object = appearance ? static_cast<XK::CTextObject*>(appearance->AddObject(XK::kObjectText, -1)) : nullptr;
    XK::CTextCodeGroup* group = object ? object->InsertTextCodeGroup(-1) : nullptr;
    XK::CTextCode* code = group ? group->CreateTextCode() : nullptr;
    if (!code) {
        RemoveAnnot(document, pageIndex, annot);
        return nullptr;
    }
    object->SetBoundary(XK::OfdBox{0, 0, kXkjWidth, kXkjHeight});
    object->SetFontID(fontId);
    object->SetSize(kXkjTextSize);
    const QFontMetrics metrics(XkjFont());
    // Pixels count as points here and become millimetres: a height of 18 gives 6.35, cut to 6, and
    // the baseline then lies at 8.73 from the top of the box.
    const float lineHeight = static_cast<float>(static_cast<int>(metrics.height() * 25.4 / 72));
    code->SetX(0);
    code->SetY(lineHeight + 2.73f);
    code->SetText(text.toStdWString());
    // One advance per character, in the same measure: 15 pixels become about 5.29 mm, the text
    // size itself. Going through UCS-4 makes a character outside the basic plane, two units in a
    // QString, count once.
    for (const char32_t c : text.toUcs4())
        code->InsertDeltaX(static_cast<float>(metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) * 25.4 / 72), -1);
    return annot;
}

// The 0 for "none" is what both stages test: the first then adds the font, the second refuses to
// run.
uint32_t CQD_XKJ_ToolHandler::FindSimSunFontID(XK::CDocument* document) {
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    if (!resources) return 0;
    for (int i = 0; i < resources->GetItemCount(); ++i) {
        XK::CResource* part = resources->GetItemAt(i);
        for (int j = 0; part && j < part->GetResourceCount(); ++j) {
            XK::CResourceObject* resource = part->GetResourceAt(j);
            if (resource && resource->GetType() == XK::kResourceFont &&
                static_cast<XK::CFont*>(resource)->GetFontName() == kSimSun)
                return resource->GetID();
        }
    }
    return 0;
}
