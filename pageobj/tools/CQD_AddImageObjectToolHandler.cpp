/*
 * Places a picked picture on an OFD page as an image object backed by a new resource. A finished
 * drag calls OnBoxDragged, which asks for a file and hands it to InsertImageFile; that reads it
 * and calls InsertPictureObject, which adds the resource through AddPictureResource before it
 * makes the object. The box and the view come from the base class's last drag. The document is
 * marked modified in OnBoxDragged, so code that calls the inserting functions directly has to do
 * that itself.
 */
#include "pageobj/tools/CQD_AddImageObjectToolHandler.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageObject.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/PageObjectUiSeams.h"
#include "pageobj/tools/ImageObjectCommands.h"
#include "pageobj/tools/ImagePlacement.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_AddImageObjectToolHandler", text); }

IQD_OFD_Document* DocumentOf(IQD_PageView* view) {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

}  // namespace

uint32_t AddPictureResource(IQD_App* /*app*/, IQD_OFD_PageView* view, const PictureFile& picture) {
    IQD_OFD_Document* document = DocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CResources* resources = model ? model->GetResources() : nullptr;
    if (!resources || picture.bytes.isEmpty()) return 0;
    auto* media = dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia));
    if (!media) return 0;
    const std::wstring suffix = picture.suffix.toStdWString();
    media->SetMediaType(L"Image");
    // A suffix "png" becomes both the Format and the file's suffix. With none, Format is not set
    // and the file gets "dat".
    if (!suffix.empty()) media->SetFormat(suffix);
    if (!media->SetMediaFileData(
            XK::CreateMemoryStreamCopy(picture.bytes.constData(), static_cast<size_t>(picture.bytes.size())),
            L"Image", suffix.empty() ? std::wstring(L"dat") : suffix)) {
        // The resource was already created in the document's resources, so it is taken out again,
        // or an entry without data would stay behind.
        resources->RemoveResource(std::to_string(media->GetID()), true);
        return 0;
    }
    return media->GetID();
}

IQD_PageObject* InsertPictureObject(IQD_App* app, IQD_OFD_PageView* view, const XK::CFX_RectF& box,
                                    const PictureFile& picture) {
    IQD_OFD_Document* document = DocumentOf(view);
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    // An empty picture size is refused before anything is added, since the placement below works
    // from its width and height.
    if (!document || !page || picture.size.isEmpty()) return nullptr;
    const uint32_t resource = AddPictureResource(app, view, picture);
    if (!resource) return nullptr;
    // In the page's first layer (Content and a layer made when missing).
    IQD_PageObject* wrapper = view->CreatePageObject(XK::kObjectImage);
    XK::CGraphicObject* graphic = wrapper ? wrapper->GetXKObject() : nullptr;
    if (!graphic || graphic->GetObjectKind() != XK::kObjectImage) {
        // GetSdkDocument is not null here: AddPictureResource returned an ID, which it can't do
        // without the model.
        if (XK::CResources* resources = document->GetSdkDocument()->GetResources())
            resources->RemoveResource(std::to_string(resource), true);
        return nullptr;
    }
    auto* image = static_cast<XK::CImageObject*>(graphic);
    const ImagePlacement place = PlaceUprightImage(box, picture.size.width(), picture.size.height(), page->GetRotate());
    image->SetResourceID(resource);
    image->SetBoundary(place.boundary);
    image->SetCTM(place.ctm);
    if (IUndoMgr* undo = app ? app->GetUndoMgr() : nullptr)
        undo->Push(document, new CPOO_Undo(app, wrapper, CPOO_Undo::kAdded));
    return wrapper;
}

CQD_AddImageObjectToolHandler::CQD_AddImageObjectToolHandler(IQD_App* app)
    : CQD_PageBoxToolBase(app, Rules{}) {}

void CQD_AddImageObjectToolHandler::OnBoxDragged(IQD_PageView* view) {
    const PageObjectUiSeams seams = PageObjectSeamsOf(m_app);
    const QString path =
        seams.openFile(m_app ? m_app->GetMainWindow() : nullptr, Tr("请选择图片文件"), PickerStartFolder(),
                       PictureFileFilter());
    // The view is checked after the picker closes, since InsertImageFile works on the view and box
    // of the last drag, and these may have changed meanwhile. An empty path ends it quietly.
    if (!path.isEmpty() && IsDragView(view) && InsertImageFile(path)) {
        if (IQD_OFD_Document* document = OfdOf(view)) {
            document->SetModified(true);
            document->UpdateView(true);
        }
    }
}

bool CQD_AddImageObjectToolHandler::InsertImageFile(const QString& path) {
    auto* view = dynamic_cast<IQD_OFD_PageView*>(DragView());
    if (!view) return false;
    PictureFile picture;
    const PictureRead read = ReadPictureFile(path, picture);
    // A missing file fails without a message; one that can't be read as a picture tells the user.
    if (read == PictureRead::kMissing) return false;
    if (read == PictureRead::kNotPicture) {
        PageObjectSeamsOf(m_app).message(view->GetDisplayView(), Tr("图片数据解析失败，请重新选择。"));
        return false;
    }
    return InsertPictureObject(m_app, view, GetBox(), picture) != nullptr;
}

// Grey, one point wide at the view's zoom, mitred.
QPen CQD_AddImageObjectToolHandler::BoxPen(IQD_PageView* view) const {
    QPen pen(QColor(128, 128, 128));
    pen.setJoinStyle(Qt::MiterJoin);
    // The cast drops the fraction: at 96 dpi, zoom 1.5 gives 2, zoom 1 gives 1 (from 1.33) and
    // zoom 0.5 gives 0, which Qt draws one pixel wide.
    pen.setWidth(static_cast<int>(view->GetZoom() * static_cast<float>(GetLogicalDpiX()) / 72.0f));
    return pen;
}
