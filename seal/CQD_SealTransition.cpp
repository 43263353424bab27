/*
 * Acts on signatures of the open document: verifies them, shows their context menu, deletes them,
 * or replaces their seals by stamp annotations or by image objects in the page content. A click or
 * menu choice arrives with an untyped signature pointer, which is cast according to the document
 * type. The checks themselves are done by the module's verifier. Both replacements fetch the
 * picture through GetSealPictureBytes first and remove the signature last, so a signature without
 * a picture is kept. Each removal also drops the result the verifier stored for that signature.
 */
#include "seal/CQD_SealTransition.h"

#include <cctype>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include "app/AppDialogs.h"
#include "app/BitmapWriter.h"
#include "app/ExportRendering.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_StampAnnot.h"
#include "docview/opg/IQD_OPG_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/seal/SealImageData.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "app/helpers/TextHelpers.h"

namespace {

// Values of GetDocType. They decide what a void* signature is cast to, so a wrong value here would
// make the code read the wrong structure.
constexpr int kDocOfd = 2;
constexpr int kDocPdf = 3;
constexpr int kDocOpg = 4;

QString Tr(const char* text) { return QCoreApplication::translate("CQD_SealTransition", text); }

// The fallback serves twice: as the answer when there is no application or registry manager, and
// as the default handed to Value for a key that is not set.
bool Preference(IQD_App* app, const char* key, bool fallback) {
    IQD_RegistryManager* settings = app ? app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(QString::fromLatin1(key), fallback, QStringLiteral("prefersetting")).toBool()
                    : fallback;
}

// Null for a null document, for one that is not OFD and for one without a signature list, so
// callers need only this one test.
XK::CSigns* SignaturesOf(IQD_Base_Document* document) {
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    return model ? model->GetSignatures() : nullptr;
}

// Refreshes the document's view first and then asks Qt to repaint the current page's widget. A
// null document is accepted.
void Redraw(IQD_Base_Document* document) {
    if (!document) return;
    document->UpdateView(true);
    if (IQD_PageView* current = document->GetCurrentPageView())
        if (QWidget* widget = current->GetDisplayView()) widget->update();
}

// The signature widget of an annotation record of the page: by its object,
// or by its place in the page's Annots for a widget written directly there.
bool FindSignatureWidget(const XK::PdfDocument& document, int pageIndex, const XK::PdfAnnotInfo& field,
                         XK::PdfSignatureWidget& out) {
    // Writes to out only on a match, so the caller must not use it after false.
    for (const XK::PdfSignatureWidget& widget : XK::ListPdfSignatureWidgets(document)) {
        if (widget.pageIndex != pageIndex) continue;
        // An object number of 0 means that the widget has no object of its own. For example, a
        // field with object 17 matches widget object 17 whatever its index, while a field with
        // object 0 and index 2 matches the widget at place 2 of the page's Annots.
        const bool same = field.object != 0 ? widget.widget.object.number == field.object
                                            : widget.widget.annotIndex == field.index;
        if (same) {
            out = widget;
            return true;
        }
    }
    return false;
}

// The seal picture for the page content, as PNG: its near-white pixels
// (every channel above 250) transparent, as the seal drawing leaves them,
// so that the image does not cover what lies under the seal. Empty when
// the picture does not decode.
QByteArray FlattenedPicture(const QByteArray& picture) {
    QImage image;
    if (!image.loadFromData(picture)) return {};
    // The conversion gives every picture 32-bit pixels with an alpha channel, which the QRgb
    // access below relies on; a JPEG, for instance, decodes without alpha.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // All three channels must be above 250: (251, 251, 251) becomes 0, fully transparent,
        // while (250, 255, 255) stays as it is.
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) > 250 && qGreen(line[x]) > 250 && qBlue(line[x]) > 250) line[x] = 0;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

// The page's last layer; a new one when the page has none.
XK::CLayer* LastLayer(XK::CPage* page) {
    const int count = page->GetLayerCount();
    // The index is counted from 0: with three layers this returns layer 2.
    if (count > 0) return page->GetLayer(count - 1);
    XK::CContent* content = page->GetContent();
    if (!content) content = page->CreateContent();
    // The new layer is needed for a page without any layer, and its content is created first when
    // that is missing too. Null is returned only when no content can be had or the layer cannot be
    // added, and the caller then passes over the stamp.
    return content ? content->AddLayer(-1) : nullptr;
}

// The clip of a stamp: the clip box, in the image's own millimetres.
void ClipImage(XK::CImageObject* image, const XK::OfdBox& boundary, const XK::OfdBox& clip) {
    // Each link of the chain is made only if the one before it exists, so a non-null path proves
    // that clips is non-null as well. On a failure the image stays without a clip path.
    XK::CClips* clips = image->CreateClips();
    XK::CClip* one = clips ? clips->InsertClip(-1) : nullptr;
    XK::CClipArea* area = one ? one->InsertArea(-1) : nullptr;
    XK::CPathObject* path = area ? area->NewPath() : nullptr;
    if (!path) return;
    clips->SetTransFlag(false);
    // The clip path starts at 0, 0 and not at the stamp's place on the page, because clip
    // coordinates are relative to the image.
    path->SetBoundary(XK::OfdBox{0, 0, boundary.width, boundary.height});
    XK::CPathData* data = XK::CPathData::Create();
    // Goes round the four corners of the box. A clip at 2, 3 with width 10 and height 5 gives the
    // points (2, 3), (2, 8), (12, 8) and (12, 3), then closes.
    data->MoveTo(clip.x, clip.y);
    data->LineTo(clip.x, clip.y + clip.height);
    data->LineTo(clip.x + clip.width, clip.y + clip.height);
    data->LineTo(clip.x + clip.width, clip.y);
    data->ClosePath();
    path->SetPathData(data);
    path->SetFill(true);
    path->SetStroke(false);
}

}  // namespace

// The configured user id is read once, here; SetUserId later replaces the copy held in memory.
CQD_SealTransition::CQD_SealTransition(IQD_App* app, CQD_Seal_Instance* module)
    : m_app(app), m_module(module), m_userId(GetConfigUserId()) {}

CQD_SealTransition::~CQD_SealTransition() = default;

// True also tells the callers that m_module is not null, which VerifyAndShow depends on.
bool CQD_SealTransition::VerifyCommandOn() const {
    return m_module && m_module->GetCommandFlag(SealCommandFlag::kVerifyShown) &&
           m_module->GetCommandFlag(SealCommandFlag::kVerifyEnabled);
}

// Returns the verifier's verdict. Both callers test VerifyCommandOn first, so m_module is used
// here without a check.
bool CQD_SealTransition::VerifyAndShow(IQD_Base_Document* document, XK::CSign* sign) {
    const int providers = m_module->GetOESLibraryMgr()->GetProviderCount();
    CSeal_Verify* verify = m_module->GetSealVerify();
    // With its dialogs the verifier leaves the caller's status alone except
    // for a modified document; what it stored for the signature says the
    // rest.
    int status = -1;
    // A success takes away the grey that an earlier failed check may have left on the stamps.
    if (verify->VerifyOneSignature(sign, status, true)) {
        sign->SetStampsGrey(false);
        return true;
    }
    // A status still at -1 means that the verifier did not report one to the caller, so the stored
    // one is fetched. A status it did write is kept.
    if (status == -1) status = verify->GetStatus(sign);
    // 2 and 3: the signature has no signed value to check.
    const bool abnormal = status == kSealUnsigned || status == kSealNoValue;
    if (abnormal)
        ShowMessageBox(m_app->GetMainWindow(), Tr("验证失败，签名数据存在异常，文档状态未知"), kIconInformation);
    // The redraw below follows even when the preference keeps the stamps from turning grey.
    if (Preference(m_app, "bSetGrey", true)) sign->SetStampsGrey(true);
    Redraw(document);
    // With abnormal signature data the missing providers are not the cause, so the hint is logged
    // only for the other failures.
    if (providers == 0 && !abnormal)
        WriteLog(QStringLiteral("未检测到任何签章插件，请确认签章插件是否放置正确"), QStringLiteral("OFD_General"));
    return false;
}

// The point is not used, since the caller has already found the signature under it. False covers
// both a click that was not handled and a signature that failed.
bool CQD_SealTransition::VerifyOnClick(IQD_PageView* view, const QPoint& /*point*/, void* signature) {
    if (!view || !signature || !VerifyCommandOn()) return false;
    IQD_Base_Document* document = view->GetDocument();
    if (!document || document->GetDocType() != kDocOfd) return false;
    // Off unless the user's settings turn it on, so by default a click verifies nothing.
    if (!Preference(m_app, "bClickVerify", false)) return false;
    return VerifyAndShow(document, static_cast<XK::CSign*>(signature));
}

// The document type fixes what the signature pointer is, and every cast below must stay behind its
// type test. For an OPG page the kind of the page decides as well.
bool CQD_SealTransition::ShowSignatureContextMenu(IQD_PageView* view, const QPoint& point, void* signature) {
    if (!view || !signature || !VerifyCommandOn()) return false;
    IQD_Base_Document* document = view->GetDocument();
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    if (!document || !ui) return false;
    const int type = document->GetDocType();
    // Other document types have no signature menu; the click counts as handled.
    if (type != kDocOfd && type != kDocPdf && type != kDocOpg) return true;
    // 11293 is offered only for an OFD signature whose seal picture can be had.
    m_pictureAvailable = type == kDocOfd && !GetSealPictureBytes(static_cast<XK::CSign*>(signature)).isEmpty();
    // The picture flag has to be set before this call: SealIsMenuCommandEnabled reads it through
    // IsSealPictureAvailable to enable the conversion entry. For PDF and OPG the type test fails
    // first, so their pointer is never read as an XK::CSign.
    const int choice = ui->ShowContextMenu(QStringLiteral("RightMouseMenu_SG"), view->GetDisplayView(), point.x(),
                                           point.y());
    if (choice == 0) return false;
    // Verifying is the only choice acted on for a PDF field; its result appears in the dialogs and
    // is not returned.
    if (type == kDocPdf) {
        if (choice == kCmdSealVerifyOne)
            VerifyPDFSignatureField(document, view->GetPageIndex(), *static_cast<const XK::PdfAnnotInfo*>(signature),
                                    true);
        return true;
    }
    if (type == kDocOpg) {
        auto* page = dynamic_cast<IQD_OPG_PageView*>(view);
        if (choice != kCmdSealVerifyOne || !page) return true;
        // An OPG package mixes OFD and PDF pages. A PDF page is checked against its own member
        // document, so its local index is passed and not the index within the package.
        if (page->IsOfdPage())
            VerifyAndShow(document, static_cast<XK::CSign*>(signature));
        else if (auto* pdf = static_cast<XK::PdfDocument*>(page->GetSdkDocument()))
            VerifyEmbeddedPDFSignatureField(*pdf, page->GetLocalIndex(),
                                            *static_cast<const XK::PdfAnnotInfo*>(signature), true);
        return true;
    }
    auto* sign = static_cast<XK::CSign*>(signature);
    switch (choice) {
    case kCmdSealVerifyOne: return VerifyAndShow(document, sign);
    case kCmdSealRevoke: DeleteSignature(document, sign); return true;
    case kCmdSealToStamp: TurnIntoStamps(document, sign); return true;
    default: return true;
    }
}

// The suffix is cleared before the first test and set only at the end, so it is empty whenever the
// returned bytes are.
QByteArray CQD_SealTransition::GetSealPictureBytes(XK::CSign* sign, QString* suffix) {
    if (suffix) suffix->clear();
    if (!sign || sign->PeekSignedValue().empty()) return {};
    // The size test guarantees that the four leading bytes compared below can be read.
    std::vector<uint8_t> sealFile, signedValue, picture;
    if (!ReadSignatureInputs(sign, sealFile, signedValue) ||
        !XK::GetSealImageBytes(sealFile, signedValue, picture) || picture.size() < 4)
        return {};
    const auto* p = picture.data();
    QString kind;
    QByteArray bytes;
    // The file kind is told by its first bytes alone. PK, in either letter case, marks a zip
    // container, which is what an OFD package is.
    if (std::toupper(p[0]) == 'P' && std::toupper(p[1]) == 'K') {
        // An OFD package: its first page drawn.
        XK::CStreamRef stream = XK::CreateMemoryStreamCopy(picture.data(), picture.size());
        // The document is obtained from the parser, so the page is drawn and encoded while the
        // parser is still in scope.
        std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(stream.Detach(), nullptr));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        PageBitmap page = document ? RenderOfdPageAtDpi(document, 0, 96, true, true, true, true) : nullptr;
        if (!page || !EncodeBitmap(*page, ImageFileFormat::kPng, bytes)) return {};
        kind = QStringLiteral("png");
    } else {
        // Image files are passed on byte for byte, without decoding. A picture that starts with
        // 0xFF 0xD8, for example, is returned unchanged with the suffix jpg, and one with an
        // unknown start is dropped.
        if (p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G')
            kind = QStringLiteral("png");
        else if (p[0] == 0xFF && p[1] == 0xD8)
            kind = QStringLiteral("jpg");
        else if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
            kind = QStringLiteral("gif");
        else if (p[0] == 'B' && p[1] == 'M')
            kind = QStringLiteral("bmp");
        else
            return {};
        bytes = QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(picture.size()));
    }
    if (suffix) *suffix = kind;
    return bytes;
}

// A null signature yields an empty picture and leaves at the test below, before sign is used.
bool CQD_SealTransition::TurnIntoStamps(IQD_Base_Document* document, XK::CSign* sign) {
    QString suffix;
    const QByteArray picture = GetSealPictureBytes(sign, &suffix);
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* ofd = providers ? providers->GetOFDProvider() : nullptr;
    IQD_StampAnnot* stamps = ofd ? ofd->GetStampService() : nullptr;
    // Without a picture the stamps would show nothing: the signature stays.
    if (picture.isEmpty() || !stamps) return false;
    // Each stamp keeps its own page, boundary and clip while all share one picture, so a seal over
    // three pages becomes three stamp annotations.
    for (int i = 0; i < sign->GetStampAnnotCount(); ++i) {
        const XK::CStamp* stamp = sign->GetStampAnnot(i);
        if (!stamp) continue;
        const XK::OfdBox& b = stamp->GetBoundary();
        const XK::OfdBox& c = stamp->GetClip();
        stamps->AddStampData(stamp->GetPageRef(), picture, suffix, XK::CFX_RectF{b.x, b.y, b.width, b.height},
                             XK::CFX_RectF{c.x, c.y, c.width, c.height}, false, QStringLiteral("Stamp"));
    }
    // Comes last because the stamps read above belong to the signature being removed.
    return DeleteSignature(document, sign);
}

// A document that is not PDF, or one without a model or file stream, gives false before any check
// or dialog.
bool CQD_SealTransition::VerifyPDFSignatureField(IQD_Base_Document* document, int pageIndex,
                                                 const XK::PdfAnnotInfo& field, bool show) {
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    XK::PdfDocument* model = pdf ? pdf->GetPdfDocument() : nullptr;
    XK::IFileStream* file = pdf ? pdf->GetFileStream() : nullptr;
    return model && file && VerifyField(*model, file, pageIndex, field, show);
}

bool CQD_SealTransition::VerifyEmbeddedPDFSignatureField(const XK::PdfDocument& document, int pageIndex,
                                                         const XK::PdfAnnotInfo& field, bool show) {
    XK::IFileStream* file = document.GetFileStream();
    return file && VerifyField(document, file, pageIndex, field, show);
}

// The field only identifies the signature; the widget found for it in the document is what gets
// verified.
bool CQD_SealTransition::VerifyField(const XK::PdfDocument& document, XK::IFileStream* file, int pageIndex,
                                     const XK::PdfAnnotInfo& field, bool show) {
    XK::PdfSignatureWidget widget;
    if (!m_module || !FindSignatureWidget(document, pageIndex, field, widget)) return false;
    // A field that has not been signed ends here, so no verification dialog appears for it.
    if (!XK::ReadPdfSignatureValue(document, widget).hasValue) return false;
    CSeal_Verify* verify = m_module->GetSealVerify();
    // The full check runs only when the built-in one returns false. With show set, both may
    // therefore present something for the same field.
    return verify->VerifyPdfSealBuiltIn(file, document, widget, show) ||
           verify->VerifyPdfSignatureFull(file, document, widget, show);
}

// The id is stored before the search, so GetSealId returns the requested id even when no seal
// matches.
bool CQD_SealTransition::SelectSealById(const QString& id) {
    m_sealId = id;
    if (!m_module) return false;
    CSeal_Sign* sign = m_module->GetSealSign();
    CQD_OESLibraryMgr* libraries = m_module->GetOESLibraryMgr();
    // The search works by switching the signing service from provider to provider, so the current
    // one must be remembered to undo that.
    const QString previous = sign->GetProvider();
    for (int i = 0; i < libraries->GetProviderCount(); ++i) {
        sign->SetProvider(libraries->GetProviderName(i), QString());
        for (int n = 0; n < sign->GetSealCount(); ++n) {
            // Seals are selected by name, so each name is mapped to its id for the comparison. If
            // selecting a matching seal fails, the search goes on with the next one.
            const QString name = sign->GetSealName(n);
            if (AnsiToQString(sign->GetSealIdOf(name)) == id && sign->SelectSeal(name)) return true;
        }
    }
    // No seal of that id: the seal chosen before stays the one a seal
    // command applies, with its provider.
    sign->SetProvider(previous, m_userId);
    return false;
}

bool CQD_SealTransition::DeleteSignature(IQD_Base_Document* document, XK::CSign* sign) {
    XK::CSigns* signs = SignaturesOf(document);
    // The index doubles as a membership test: a null signature, or one from another document,
    // gives -1 and nothing is changed.
    const int index = signs && sign ? signs->IndexOf(sign) : -1;
    if (index < 0) return false;
    // The result kept for the signature goes with it: its address may be
    // reused by a later signature.
    m_module->GetSealVerify()->ForgetResult(sign);
    // From here on sign must not be used by the caller either.
    signs->DeleteSign(index, true);
    document->SetModified(true);
    Redraw(document);
    RefreshSignaturePanel(m_app);
    return true;
}

// The verify switch reaches further than the buttons: while it is off, VerifyCommandOn also
// refuses clicks and the signature menu.
void CQD_SealTransition::SetCommandVisible(const QString& name, bool flag) {
    if (!m_module) return;
    if (name == QLatin1String("sealsign"))
        m_module->SetCommandFlag(SealCommandFlag::kSealShown, flag);
    else if (name == QLatin1String("verifysign"))
        m_module->SetCommandFlag(SealCommandFlag::kVerifyShown, flag);
}

// The flags set here are combined with the document's own conditions when a command's state is
// asked for, so switching one on does not by itself enable the command.
void CQD_SealTransition::SetCommandEnabled(const QString& name, bool flag) {
    if (!m_module) return;
    if (name == QLatin1String("sealsign") || name == QLatin1String("d_sealsign"))
        m_module->SetCommandFlag(SealCommandFlag::kSealEnabled, flag);
    else if (name == QLatin1String("verifysign") || name == QLatin1String("d_verifysign"))
        m_module->SetCommandFlag(SealCommandFlag::kVerifyEnabled, flag);
}

// Asking is not free the first time: GetSealSign creates the signing service and, with it, loads
// the provider libraries.
bool CQD_SealTransition::IsSigning() { return m_module && m_module->GetSealSign()->IsSigning(); }

// True means the request was taken, not that the signatures are valid; the verdict is left to the
// verifier.
bool CQD_SealTransition::VerifyActiveDocument(int unused) {
    if (CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app)) module->GetSealVerify()->VerifyDocumentSignatures(unused);
    return true;
}

bool CQD_SealTransition::VerifyAllSignatures() {
    if (CQD_Seal_Instance* module = CQD_Seal_Instance::From(m_app)) module->GetSealVerify()->VerifyAllOfdSignatures();
    return true;
}

// Leaves the signature itself in place. The caller removes it only after true, so a signature that
// could not be drawn is not lost.
bool CQD_SealTransition::FlattenSignature(IQD_Base_Document* document, XK::CDocument* model, XK::CSign* sign) {
    const QByteArray picture = FlattenedPicture(GetSealPictureBytes(sign));
    XK::CResources* resources = model->GetResources();
    if (picture.isEmpty() || !resources) return false;
    XK::CMultimedia* media = nullptr;
    bool laid = false;
    for (int i = 0; i < sign->GetStampAnnotCount(); ++i) {
        const XK::CStamp* stamp = sign->GetStampAnnot(i);
        XK::CPage* page = stamp ? model->GetPageByID(stamp->GetPageRef()) : nullptr;
        XK::CLayer* layer = page ? LastLayer(page) : nullptr;
        if (!layer) continue;
        // One resource for all stamps of the signature, made with the
        // first image that uses it.
        if (!media) {
            // This point is reached before any image has been laid, so the failure returns below
            // leave no half-flattened page behind.
            media = dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia));
            if (!media) return false;
            media->SetMediaType(L"Image");
            // The stream is made from a copy of the PNG, because picture is local to this call. If
            // the data is refused, the new resource is removed again.
            if (!media->SetMediaFileData(
                    XK::CreateMemoryStreamCopy(picture.constData(), static_cast<size_t>(picture.size())), L"Image",
                    L"png")) {
                resources->RemoveResource(std::to_string(media->GetID()), true);
                return false;
            }
        }
        auto* image = dynamic_cast<XK::CImageObject*>(layer->AddObject(XK::kObjectImage, -1));
        if (!image) continue;
        const XK::OfdBox& b = stamp->GetBoundary();
        const XK::OfdBox& c = stamp->GetClip();
        // An OFD image fills a unit square, and the matrix scales it to the stamp. A boundary 40
        // wide and 30 high gives 40, 0, 0, 30 with no offset, since the position comes from the
        // boundary.
        image->SetCTM(XK::OfdMatrix{b.width, 0, 0, b.height, 0, 0});
        image->SetBoundary(b);
        image->SetResourceID(media->GetID());
        image->SetAlpha(255);
        // A clip box without any size means that the whole picture shows, so no clip is made for
        // it.
        if (c.width > 0 || c.height > 0) ClipImage(image, b, c);
        laid = true;
        // An open page view gets its object at once. A page without a view needs nothing more, as
        // the image is already in the model.
        const int index = model->GetPageIndex(page);
        if (auto* view = dynamic_cast<IQD_OFD_PageView*>(index >= 0 ? document->GetPageView(index) : nullptr))
            view->CreatePageObject(image);
    }
    // The resource was made but no layer accepted an image, so nothing refers to it and it is
    // taken out again.
    if (media && !laid) resources->RemoveResource(std::to_string(media->GetID()), true);
    return laid;
}

bool CQD_SealTransition::PlaceSealImages() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
    if (!signs) return false;
    // Signatures are collected first and deleted afterwards, because a deletion inside the loop
    // would shift the indexes it walks over and skip the next signature.
    std::vector<XK::CSign*> flattened;
    for (int i = 0; i < signs->GetSignCount(); ++i)
        if (XK::CSign* sign = signs->GetSign(i); sign && FlattenSignature(document, model, sign))
            flattened.push_back(sign);
    // Only the signatures now drawn by the page content go: one whose
    // picture could not be had keeps showing its seal.
    CSeal_Verify* verify = m_module ? m_module->GetSealVerify() : nullptr;
    // The index is looked up anew each time: after deleting signature 0 of three, the former
    // signature 1 is found at 0. The stored result goes first, while the pointer still names a
    // live signature.
    for (XK::CSign* sign : flattened) {
        if (verify) verify->ForgetResult(sign);
        signs->DeleteSign(signs->IndexOf(sign), true);
    }
    // A document in which nothing was flattened is neither marked modified nor redrawn, yet the
    // function still returns true.
    if (!flattened.empty()) {
        document->SetModified(true);
        Redraw(document);
    }
    RefreshSignaturePanel(m_app);
    return true;
}

// Runs a real verification without dialogs. The seal id, message and record it fills are thrown
// away, and 0 is the one result that counts as valid.
bool CQD_SealTransition::IsSignatureValid(void* signature) {
    auto* sign = static_cast<XK::CSign*>(signature);
    CSeal_Verify* verify = m_module ? m_module->GetSealVerify() : nullptr;
    if (!sign || !verify) return false;
    QString sealId, message;
    SealVerifyInfo record;
    return verify->VerifyOfdSignature(sign, sealId, message, false, &record) == 0;
}
