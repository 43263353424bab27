/*
 * Turns a drag on a page into an annotation that opens an attachment on a click. Activate reads
 * the two tool styles, the mouse handlers stretch a box from m_press to m_current on the view
 * where the drag began, and the release passes a large enough box to CreateFromBox, which asks
 * m_choose what to attach. The answer leads to a framed picture of the file's first page
 * (CreateCoverBox) or to an icon of fixed size (CreateAttachmentIcon). Both build the appearance
 * on the model and end in Finish, which records the undo step, selects the annotation and
 * repaints.
 */
#include "annot/attachments/CQD_FAAnnotToolHandler.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QDir>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include "annot/AnnotDefaults.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/attachments/CQD_FAAnnots.h"
#include "annot/attachments/CQD_OFD_FAA_DlgAddGotoA.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/AppDialogs.h"
#include "app/ExportRendering.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/BitmapImage.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_FileAttachmentMgr.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

// Boxes up to this size (millimetres) make nothing.
constexpr float kMinWidth = 18.0f;
constexpr float kMinHeight = 16.0f;
// The space in millimetres left on every side between an annotation's boundary and its frame or
// icon. A cover box dragged 60 by 40 thus gets a boundary of 66 by 46.
constexpr float kMargin = 3.0f;
// A4 in inches.
constexpr double kA4Width = 8.267716535433072;
constexpr double kA4Height = 11.692913385826772;

// The built-in attachment icon, in millimetres (OFD abbreviated paths): a
// sheet with a folded corner, filled light and outlined, and a paper clip
// drawn over it, both in the icon's colour.
const char kIconPagePath[] = "M 0 0 L 6.3 0 L 9 2.7 L 9 11.5 L 0 11.5 C M 6.3 0 L 6.3 2.7 L 9 2.7";
const char kIconClipPath[] =
    "M 3.9 4.2 L 3.9 8.4 B 3.9 8.842 4.258 9.2 4.7 9.2 B 5.142 9.2 5.5 8.842 5.5 8.4 L 5.5 3.4 "
    "B 5.5 2.737 4.963 2.2 4.3 2.2 B 3.637 2.2 3.1 2.737 3.1 3.4 L 3.1 8.8 B 3.1 9.684 3.816 10.4 4.7 10.4 "
    "B 5.584 10.4 6.3 9.684 6.3 8.8 L 6.3 4.6";
// The sheet's fill under the clip.
const QColor kIconPageFill(255, 255, 255);

// The attachments module's manager, the module made first when it is not.
IQD_OFD_FileAttachmentMgr* AttachmentMgr(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetAttachmentModule() : nullptr;
}

// Asks the view's own document, not the active one, so that the resources go into the document
// that was dragged on; null without a view or when the document is not OFD.
XK::CDocument* SdkDocumentOf(IQD_PageView* view) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(view ? view->GetDocument() : nullptr);
    return document ? document->GetSdkDocument() : nullptr;
}

// The object's click action: GotoA of attachment id (none when 0), in a
// new window.
void AddGotoAction(XK::CGraphicUnit* unit, uint32_t id) {
    XK::CActions* actions = unit ? unit->CreateActions() : nullptr;
    auto* action = actions ? static_cast<XK::CActionGotoA*>(actions->InsertAction(XK::kActionGotoA, -1)) : nullptr;
    if (!action) return;
    action->SetEvent(XK::kEventClick);
    if (id) action->SetAttachID(id);
    action->SetNewWindow(true);
}

// Join and cap of a tool style (1 round, 2 bevel or square, else miter or
// butt).
int StyleJoin(int join) { return join == 1 ? XK::kJoinRound : join == 2 ? XK::kJoinBevel : XK::kJoinMiter; }
int StyleCap(int cap) { return cap == 1 ? XK::kCapRound : cap == 2 ? XK::kCapSquare : XK::kCapButt; }

// An icon path's commands: "M" and "L" with two numbers, "B" with six, "C"
// with none (a command with too few numbers after it, and any other token,
// skipped).
std::vector<std::pair<QString, std::vector<float>>> IconCommands(const char* path) {
    const QStringList tokens = QString::fromLatin1(path).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<std::pair<QString, std::vector<float>>> commands;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == QLatin1String("C")) {
            commands.emplace_back(tokens[i], std::vector<float>{});
            continue;
        }
        const int count = tokens[i] == QLatin1String("B") ? 6
                          : (tokens[i] == QLatin1String("M") || tokens[i] == QLatin1String("L")) ? 2
                                                                                                 : 0;
        // The last number stands at i + count, so that index must still lie inside the list.
        // Callers can then index the numbers of a command without checking their count.
        if (count == 0 || i + count >= tokens.size()) continue;
        std::vector<float> numbers;
        for (int k = 1; k <= count; ++k) numbers.push_back(tokens[i + k].toFloat());
        commands.emplace_back(tokens[i], std::move(numbers));
        // Steps over the numbers just read. In "M 0 0 L 6.3 0" the M at 0 moves i to 2, and the
        // loop's own step puts it on the L at 3.
        i += count;
    }
    return commands;
}

// The box over the icon's sheet (a zero side counts as 1).
XK::CFX_RectF IconBounds() {
    // The start values are inverted, so left stays greater than right exactly when no point was
    // read. For the sheet the result is {0, 0, 9, 11.5}. The clip need not be measured, as its
    // points lie within x 3.1 to 6.3 and y 2.2 to 10.4.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& [command, numbers] : IconCommands(kIconPagePath)) {
        for (size_t k = 0; k + 1 < numbers.size(); k += 2) {
            left = std::min(left, numbers[k]);
            right = std::max(right, numbers[k]);
            top = std::min(top, numbers[k + 1]);
            bottom = std::max(bottom, numbers[k + 1]);
        }
    }
    if (left > right) return {0, 0, 1, 1};
    return {left, top, std::max(1.0f, right - left), std::max(1.0f, bottom - top)};
}

// An icon path moved by (dx, dy), as path data.
XK::CPathData* MovedIconPath(const char* path, float dx, float dy) {
    // Both icon paths have to be moved by the same offset, or the clip would slide off the sheet.
    // The fixed indices are in range because IconCommands yields a command only with its full
    // count of numbers.
    XK::CPathData* data = XK::CPathData::Create();
    for (const auto& [command, n] : IconCommands(path)) {
        if (command == QLatin1String("M"))
            data->MoveTo(n[0] + dx, n[1] + dy);
        else if (command == QLatin1String("L"))
            data->LineTo(n[0] + dx, n[1] + dy);
        else if (command == QLatin1String("B"))
            data->BezierTo(n[0] + dx, n[1] + dy, n[2] + dx, n[3] + dy, n[4] + dx, n[5] + dy);
        else if (command == QLatin1String("C"))
            data->ClosePath();
    }
    return data;
}

// Page 1 of a PDF fitted into the size, on white.
QImage RenderPdfFirstPage(const QString& path, int maxWidth, int maxHeight) {
    // Any failure gives a null image: a file that does not open, a locked or empty document, a
    // page without size, a failed render. The locals go in reverse order, so the page is released
    // before its document and the document before the stream it was opened from.
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), XK::kFileReadOnly));
    std::unique_ptr<XK::PdfDocument> document = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    if (!document || document->IsLocked() || document->GetPageCount() < 1) return {};
    XK::PdfPageGeometry geometry;
    std::unique_ptr<XK::PdfPage> page = document->LoadPage(0);
    if (!page || !document->GetPageGeometry(0, geometry) || geometry.width <= 0 || geometry.height <= 0) return {};
    // The smaller ratio makes both sides fit and keeps the proportions. A page of 595 by 842 in
    // 793 by 1122 has the ratios 1.3328 and 1.3325; the second wins and gives 793 by 1122 after
    // rounding. The lower limit of 1 keeps a very narrow page from asking for an empty bitmap.
    const double scale = std::min(maxWidth / static_cast<double>(geometry.width), maxHeight / static_cast<double>(geometry.height));
    const int w = std::max(1, static_cast<int>(geometry.width * scale + 0.5));
    const int h = std::max(1, static_cast<int>(geometry.height * scale + 0.5));
    auto bitmap = XK::CFX_DIBitmap::Create(w, h, XK::DibFormat::kBgra);
    if (!bitmap) return {};
    // A PDF page paints just its own content, so the white must be there before the render.
    bitmap->Clear(0xFFFFFFFF);
    if (!page->Render(XK::PdfDisplayMatrix(geometry, 0, 0, w, h, 0), bitmap.get())) return {};
    // The copy has pixels of its own and so outlives the bitmap, which is released on return.
    return BitmapOverWhite(bitmap.get()).copy();
}

}  // namespace

// The default way to choose is the modal dialog. CreateFromBox sees nothing but the filled Choice,
// so another function can stand in for the dialog; false means cancelled, and then nothing is
// made.
CQD_FAAnnotToolHandler::CQD_FAAnnotToolHandler(IQD_App* app) : m_app(app) {
    m_choose = [app](Choice& choice) {
        CQD_OFD_FAA_DlgAddGotoA dialog(app, app ? app->GetMainWindow() : nullptr);
        if (dialog.exec() != QDialog::Accepted) return false;
        choice.source = dialog.GetSource();
        choice.attachmentId = dialog.GetAttachmentId();
        choice.localPath = dialog.GetLocalPath();
        choice.cover = dialog.IsCoverBox();
        return true;
    };
}

QString CQD_FAAnnotToolHandler::GetName() { return QString::fromLatin1(kFileAttachmentToolName); }

void CQD_FAAnnotToolHandler::Activate() {
    if (auto* document = dynamic_cast<IQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr)) {
        document->ClearAnnotSelection();
        document->RefreshPages();
    }
    IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr;
    // The creating methods draw with these copies, so a style stored while the tool is active does
    // not reach them until the styles are read again.
    m_coverStyle = ReadAnnotToolStyle(store, QString::fromLatin1(kCoverBoxSubtype));
    m_iconStyle = ReadAnnotToolStyle(store, QString::fromLatin1(kFAActionSubtype));
}

// Ends a drag left open when the tool is switched off. The ink has to be cleared from the view of
// the drag before m_view is dropped, or the frame would stay on the page.
void CQD_FAAnnotToolHandler::Deactivate() {
    if (!m_dragging || !(m_app && m_app->GetActiveDocument())) return;
    m_dragging = false;
    if (m_view) {
        m_view->ClearInk();
        if (QWidget* display = m_view->GetDisplayView()) display->repaint();
    }
    m_view = nullptr;
}

// Ends the drag whichever document is named, and without a call into the view, unlike Deactivate.
void CQD_FAAnnotToolHandler::ForgetDocument(IQD_Base_Document*) {
    m_view = nullptr;
    m_dragging = false;
}

bool CQD_FAAnnotToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    const XK::CFX_RectF page = view->GetPageRect();
    if (point.x() < page.left || point.x() >= page.left + page.width || point.y() < page.top ||
        point.y() >= page.top + page.height)
        return false;
    if (auto* document = dynamic_cast<IQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr))
        document->ClearAnnotSelection();
    m_view = view;
    m_dragging = true;
    // Both ends start at the press, so a release without a move works on a box of one pixel and
    // not on the end of an earlier drag.
    m_press = m_current = point;
    return true;
}

// Normalized, so that a drag up or to the left gives the same kind of box as one down and to the
// right. The right and bottom passed on are the last pixels inside the rectangle.
XK::CFX_RectF CQD_FAAnnotToolHandler::DragBox(IQD_PageView* view) const {
    const QRect r = QRect(m_press, m_current).normalized();
    return view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom());
}

// The cursor is set on the view under the pointer, while the frame stays with the view where the
// drag began. That view also clamps the point, so the box cannot leave its page.
bool CQD_FAAnnotToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    QWidget* display = view ? view->GetDisplayView() : nullptr;
    if (display) display->setCursor(CreateCursorByType(2));
    if (!m_dragging || !m_view) return true;
    // The old frame must go first, or every move would add another one.
    m_view->ClearInk();
    m_current = ClampToPage(m_view, point);
    const XK::CFX_RectF box = DragBox(m_view);
    // The same test as on release, so a visible frame tells the user that letting go will make
    // something. The comparison is strict: a box exactly 18 mm wide shows and makes nothing.
    if (box.width > kMinWidth && box.height > kMinHeight) m_view->AddInkRect(QRect(m_press, m_current).normalized());
    if (QWidget* own = m_view->GetDisplayView()) own->repaint();
    return true;
}

bool CQD_FAAnnotToolHandler::OnLButtonUp(IQD_PageView*, const QPoint& point) {
    // The view passed in is ignored: the pointer may be released over another page, but the box
    // belongs to the view of the press.
    IQD_PageView* view = m_view;
    if (m_dragging && view) {
        m_current = ClampToPage(view, point);
        const XK::CFX_RectF box = DragBox(view);
        view->ClearInk();
        // Cleared before CreateFromBox, because the dialog runs an event loop of its own and a
        // mouse move that arrives meanwhile must not carry on the drag.
        m_dragging = false;
        // Smaller boxes are dropped without a word.
        if (box.width > kMinWidth && box.height > kMinHeight) CreateFromBox(view, box);
    }
    m_dragging = false;
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->repaint();
    return true;
}

void CQD_FAAnnotToolHandler::CreateFromBox(IQD_PageView* view, const XK::CFX_RectF& box) {
    Choice choice;
    if (!m_choose || !m_choose(choice)) return;
    // The icon needs no picture of the file, so CreateAttachmentIcon deals with both sources
    // itself. A cover box needs a file on disk to render, which is why an existing attachment is
    // extracted first below.
    if (!choice.cover) {
        CreateAttachmentIcon(view, box, choice);
        return;
    }
    if (choice.source == CQD_OFD_FAA_DlgAddGotoA::kLocalFile) {
        // ID 0 tells CreateCoverBox to add the file as an attachment. The call for an extracted
        // copy passes the existing ID, so that the attachment is not added a second time.
        CreateCoverBox(view, box, choice.localPath, 0);
        return;
    }
    IQD_OFD_FileAttachmentMgr* manager = AttachmentMgr(m_app);
    const QString copy = manager ? manager->ExtractAttachmentById(SdkDocumentOf(view), choice.attachmentId) : QString();
    if (copy.isEmpty()) {
        ShowMessageBox(nullptr, IQD_OFD_FileAttachmentMgr::ExtractErrorText(), kIconInformation);
        return;
    }
    CreateCoverBox(view, box, copy, choice.attachmentId);
    // The copy served its purpose: nothing of it stays behind.
    QFile::remove(copy);
    // rmdir removes just an empty folder, so the file has to go first; a folder that holds
    // anything else stays.
    QDir().rmdir(QFileInfo(copy).absolutePath());
}

QImage CQD_FAAnnotToolHandler::RenderFirstPageImage(const QString& path) {
    // The page is fitted into A4 at the screen's resolution: 96 dpi gives 793 by 1122 pixels,
    // fractions cut off.
    const int dpi = GetLogicalDpiX();
    const int width = static_cast<int>(dpi * kA4Width);
    const int height = static_cast<int>(dpi * kA4Height);
    // The suffix alone picks the renderer, in any letter case. Another suffix leaves the image
    // null and ends in the same message as a file that fails to render.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QImage image;
    if (suffix == QLatin1String("ofd")) {
        // The parser must live until the page is rendered, as the document is a plain pointer
        // obtained from it.
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(path.toStdWString()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (document && document->GetPageCount() > 0) {
            PageBitmap bitmap = RenderOfdPageToFit(document, 0, width, height);
            image = BitmapOverWhite(bitmap.get()).copy();
        }
    } else if (suffix == QLatin1String("pdf")) {
        image = RenderPdfFirstPage(path, width, height);
    }
    // The user is told here, so callers return on a null image without a message of their own.
    if (image.isNull()) ShowMessageBox(nullptr, QObject::tr("打开文件失败，请重新选择。"), kIconInformation);
    return image;
}

IQD_Annot* CQD_FAAnnotToolHandler::CreateCoverBox(IQD_PageView* view, const XK::CFX_RectF& box, const QString& file,
                                                  uint32_t attachmentId) {
    XK::CDocument* document = SdkDocumentOf(view);
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!document || !page) return nullptr;
    // Rendering and encoding come before the first change to the document, so a file that cannot
    // be shown adds neither an attachment nor a resource.
    const QImage picture = RenderFirstPageImage(file);
    if (picture.isNull()) return nullptr;
    // The picture is stored as a PNG resource made in memory.
    QByteArray png;
    {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return nullptr;
    }
    // A file from disk becomes an attachment first, through the checks of
    // every add.
    uint32_t target = attachmentId;
    IQD_OFD_FileAttachmentMgr* manager = AttachmentMgr(m_app);
    if (target == 0) {
        XK::CAttachment* entry = manager ? manager->AddAttachmentFromFile(document, file) : nullptr;
        if (!entry) return nullptr;
        target = entry->GetID();
        manager->ShowAttachmentInPanel(entry);
    }
    XK::CResources* resources = document->GetResources();
    auto* media = resources ? dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia)) : nullptr;
    if (!media) return nullptr;
    media->SetMediaType(L"Image");
    media->SetFormat(L"PNG");
    media->SetMediaFileData(XK::CreateMemoryStreamCopy(png.constData(), static_cast<size_t>(png.size())), L"Image",
                            L"png");

    const AnnotToolStyle& style = m_coverStyle;
    const float lw = style.LineWidth;
    // The boundary is the dragged box grown by the margin: a 60 by 40 box at (20, 30) becomes 66
    // by 46 at (17, 27).
    const XK::CFX_RectF b{box.left - kMargin, box.top - kMargin, box.width + 2 * kMargin, box.height + 2 * kMargin};
    XK::CPage* sdkPage = page->GetSdkPage();
    // Brings any rotation to 0 to 3 quarter turns, negative ones too: -90 gives -1, then 3; 450
    // gives 5, then 1.
    const int quarter = sdkPage ? ((sdkPage->GetRotate() / 90) % 4 + 4) % 4 : 0;
    float bw = b.width, bh = b.height;
    // The fit is worked out in the upright frame of the reader, where a page turned by one or
    // three quarters swaps width and height.
    if (quarter % 2) std::swap(bw, bh);
    const float aw = bw - 2 * (lw + kMargin);
    const float ah = bh - 2 * (lw + kMargin);
    // With a boundary of 66 by 46 and a line width of 1 the room is 58 by 38. A picture of 793 by
    // 1122 pixels then gets s = 38 / 1122, about 0.0339, and measures about 26.9 by 38 mm;
    // centring puts its left edge at about 19.6 and its top at 4.
    const float s = std::min(aw / picture.width(), ah / picture.height());
    const float w = picture.width() * s;
    const float h = picture.height() * s;
    // The picture's matrix: fitted and centred, then turned back against
    // the page's rotation so that it shows upright.
    XK::CFX_Matrix m(w, 0, 0, h, lw + (aw - w) * 0.5f + kMargin, lw + (ah - h) * 0.5f + kMargin);
    if (quarter) {
        // A turn by -90 degrees per quarter: (cos, sin, -sin, cos).
        static constexpr float kCos[] = {1, 0, -1, 0};
        static constexpr float kSin[] = {0, -1, 0, 1};
        m.Concat(XK::CFX_Matrix(kCos[quarter], kSin[quarter], -kSin[quarter], kCos[quarter], 0, 0));
        // The turn is about the origin and takes the picture out of the boundary; this shift
        // brings it back. For one quarter (x, y) becomes (y, -x), so y runs from -b.height to 0
        // and needs + b.height. Two quarters negate both axes, three negate just x.
        const float tx = quarter == 2 || quarter == 3 ? b.width : 0.0f;
        const float ty = quarter == 1 || quarter == 2 ? b.height : 0.0f;
        m.Concat(XK::CFX_Matrix::Translation(tx, ty));
    }
    // The annotation is built through the model's setters: a frame path
    // (object 1) and the picture (object 2), which opens the attachment.
    XK::CAnnot* annot = CreateAttachmentAnnot(m_app, view, 1, QString::fromLatin1(kCoverBoxSubtype));
    if (!annot) return nullptr;
    annot->SetBoundary(b.left, b.top, b.width, b.height);
    // GetOrCreateAppearance returns null when there is an appearance already, so this sequence
    // works on an annotation just made and not on an existing one.
    auto* base = dynamic_cast<CQD_BaseAnnot*>(page->FindAnnotObject(annot));
    XK::CPageBlockObject* appearance = base ? base->GetOrCreateAppearance() : nullptr;
    auto* frame = appearance ? dynamic_cast<XK::CPathObject*>(appearance->AddObject(XK::kObjectPath, -1)) : nullptr;
    auto* image = appearance ? dynamic_cast<XK::CImageObject*>(appearance->AddObject(XK::kObjectImage, -1)) : nullptr;
    if (!frame || !image) return nullptr;
    IQD_OFD_Document* owner = OfdDocumentOf(view);
    frame->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
    frame->SetLineWidth(lw);
    frame->SetJoin(StyleJoin(style.Join));
    frame->SetCap(StyleCap(style.Cap));
    frame->SetStroke(true);
    frame->SetFill(false);
    if (style.LineStyle > 0) frame->SetDashPattern(GetPageDashPattern(style.LineStyle));
    SetStyleColor(frame->CreateStrokeColor(XK::kColorPlain), owner, style.Alpha, style.LineColor);
    XK::CPathData* outline = XK::CPathData::Create();
    // Path points count from the boundary's corner, so the margin puts the frame exactly on the
    // dragged box: (3, 3) to (63, 43) for 60 by 40. Half the line width falls outside that and
    // stays within the boundary up to a width of 6.
    outline->MoveTo(kMargin, kMargin);
    outline->LineTo(box.width + kMargin, kMargin);
    outline->LineTo(box.width + kMargin, box.height + kMargin);
    outline->LineTo(kMargin, box.height + kMargin);
    outline->ClosePath();
    frame->SetPathData(outline);
    // The image object spans the whole annotation; its place and size within come from the matrix,
    // which maps the unit square of the image.
    image->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
    image->SetCTM(XK::OfdMatrix{m.a, m.b, m.c, m.d, m.e, m.f});
    image->SetResourceID(media->GetID());
    image->SetAlpha(style.Alpha);
    AddGotoAction(image, target);
    IQD_Annot* object = page->FindAnnotObject(annot);
    // An empty style value leaves what the annotation already has. Both are set on the model
    // before Finish, so that the undo item is made from the complete annotation.
    if (!style.Creator.isEmpty()) annot->SetCreator(style.Creator.toStdWString());
    if (!style.Remark.isEmpty()) annot->SetRemark(style.Remark.toStdWString());
    Finish(view, object);
    return object;
}

IQD_Annot* CQD_FAAnnotToolHandler::CreateAttachmentIcon(IQD_PageView* view, const XK::CFX_RectF& box,
                                                        const Choice& choice) {
    XK::CDocument* document = SdkDocumentOf(view);
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!document || !page) return nullptr;
    uint32_t target = choice.attachmentId;
    if (choice.source == CQD_OFD_FAA_DlgAddGotoA::kLocalFile) {
        // A file the manager refuses leaves the action without a target.
        IQD_OFD_FileAttachmentMgr* manager = AttachmentMgr(m_app);
        target = manager ? manager->AddAttachmentFromFile(choice.localPath) : 0;
    }
    const XK::CFX_RectF icon = IconBounds();
    // Just the box's top left corner counts, and the icon is centred on it whatever the size of
    // the drag. A box at (50, 60) gives 15 by 17.5 at (42.5, 51.25), whose centre is (50, 60)
    // again.
    XK::CFX_RectF r{box.left - icon.width / 2 - kMargin, box.top - icon.height / 2 - kMargin,
                    icon.width + 2 * kMargin, icon.height + 2 * kMargin};
    // On a turned page the icon is turned back about its centre, so that it
    // shows upright; its box turns with it.
    XK::CPage* sdkPage = page->GetSdkPage();
    const int quarter = sdkPage ? ((sdkPage->GetRotate() / 90) % 4 + 4) % 4 : 0;
    XK::OfdMatrix ctm{};
    bool turned = false;
    if (quarter) {
        static constexpr float kCos[] = {1, 0, -1, 0};
        static constexpr float kSin[] = {0, -1, 0, 1};
        const float w = r.width, h = r.height;
        const float turnedW = quarter % 2 ? h : w, turnedH = quarter % 2 ? w : h;
        const float a = kCos[quarter], b = kSin[quarter], c = -kSin[quarter], d = kCos[quarter];
        // The shift follows from mapping the centre of the upright box to the centre of the turned
        // one. For one quarter and 15 by 17.5, e = 8.75 - 8.75 = 0 and f = 7.5 + 7.5 = 15, so the
        // corner (0, 0) lands on (0, 15) and (15, 17.5) on (17.5, 0).
        const float e = turnedW / 2 - (a * w / 2 + c * h / 2);
        const float f = turnedH / 2 - (b * w / 2 + d * h / 2);
        ctm = XK::OfdMatrix{a, b, c, d, e, f};
        turned = true;
        // Moves the corner by half the change in size to keep the centre in place: (42.5, 51.25)
        // becomes (41.25, 52.5) with 17.5 by 15.
        r = {r.left + (w - turnedW) / 2, r.top + (h - turnedH) / 2, turnedW, turnedH};
    }
    const AnnotToolStyle& style = m_iconStyle;
    // The annotation is built through the model's setters: the sheet, which
    // opens the attachment, then the clip over it.
    XK::CAnnot* annot = CreateAttachmentAnnot(m_app, view, 3, QString::fromLatin1(kFAActionSubtype));
    if (!annot) return nullptr;
    annot->SetBoundary(r.left, r.top, r.width, r.height);
    auto* base = dynamic_cast<CQD_BaseAnnot*>(page->FindAnnotObject(annot));
    XK::CPageBlockObject* appearance = base ? base->GetOrCreateAppearance() : nullptr;
    auto* sheet = appearance ? dynamic_cast<XK::CPathObject*>(appearance->AddObject(XK::kObjectPath, -1)) : nullptr;
    auto* clip = appearance ? dynamic_cast<XK::CPathObject*>(appearance->AddObject(XK::kObjectPath, -1)) : nullptr;
    if (!sheet || !clip) return nullptr;
    IQD_OFD_Document* owner = OfdDocumentOf(view);
    // Packs the colour with red in the lowest byte, then green, then blue; pure red would be
    // 0x0000FF.
    const int pageFill = static_cast<int>(static_cast<uint32_t>(kIconPageFill.red()) |
                              (static_cast<uint32_t>(kIconPageFill.green()) << 8) |
                              (static_cast<uint32_t>(kIconPageFill.blue()) << 16));
    // Sheet and clip share one boundary and one matrix, so that they turn as a single drawing. On
    // an upright page no matrix is written, since ctm was not filled.
    for (XK::CPathObject* path : {sheet, clip}) {
        path->SetBoundary(XK::OfdBox{0, 0, r.width, r.height});
        if (turned) path->SetCTM(ctm);
        path->SetStroke(true);
        SetStyleColor(path->CreateStrokeColor(XK::kColorPlain), owner, style.Alpha, style.LineColor);
    }
    // The icon's line widths are fixed; of the style's drawing values just the colour and alpha
    // are used, and the fill takes the alpha too.
    sheet->SetLineWidth(0.3f);
    sheet->SetFill(true);
    SetStyleColor(sheet->CreateFillColor(XK::kColorPlain), owner, style.Alpha, pageFill);
    // Moves the icon's own corner to the margin: the sheet covers 3 to 12 by 3 to 14.5 of the
    // upright 15 by 17.5 box.
    sheet->SetPathData(MovedIconPath(kIconPagePath, kMargin - icon.left, kMargin - icon.top));
    AddGotoAction(sheet, target);
    clip->SetLineWidth(0.45f);
    clip->SetFill(false);
    clip->SetCap(XK::kCapRound);
    clip->SetPathData(MovedIconPath(kIconClipPath, kMargin - icon.left, kMargin - icon.top));
    if (!style.Creator.isEmpty()) annot->SetCreator(style.Creator.toStdWString());
    if (!style.Remark.isEmpty()) annot->SetRemark(style.Remark.toStdWString());
    IQD_Annot* object = page->FindAnnotObject(annot);
    Finish(view, object);
    return object;
}

// Common end of both ways to create. Without an annotation object there is no undo step and no
// selection, but the document still counts as modified, because the model has already been changed
// by then.
void CQD_FAAnnotToolHandler::Finish(IQD_PageView* view, IQD_Annot* annot) {
    auto* document = dynamic_cast<IQD_OFD_Document*>(view ? view->GetDocument() : nullptr);
    if (!document) return;
    if (annot) {
        // The item is made only when there is an undo service to take it over, so none is left
        // without an owner.
        if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
            undo->Push(document, new CBA_Undo(m_app, annot, CBA_Undo::kCreated));
        document->AddSelectedAnnot(annot);
        document->SetCurrentAnnot(annot);
    }
    document->SetModified(true);
    document->UpdateView(true);
    if (QWidget* display = view->GetDisplayView()) display->repaint();
}
