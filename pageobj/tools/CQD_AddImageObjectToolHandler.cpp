#include "pageobj/tools/CQD_AddImageObjectToolHandler.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/DocumentPermissions.h"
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
#include "pageobj/tools/ContentBoxEngine.h"
#include "pageobj/tools/ImageObjectCommands.h"
#include "pageobj/tools/ImagePlacement.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_AddImageObjectToolHandler", text); }

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

IQD_OFD_Document* OfdOf(IQD_PageView* view) {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

void Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

}  // namespace

uint32_t AddPictureResource(IQD_App* /*app*/, IQD_OFD_PageView* view, const PictureFile& picture) {
    IQD_OFD_Document* document = OfdOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    XK::CResources* resources = model ? model->GetResources() : nullptr;
    if (!resources || picture.bytes.isEmpty()) return 0;
    auto* media = dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia));
    if (!media) return 0;
    const std::wstring suffix = picture.suffix.toStdWString();
    media->SetMediaType(L"Image");
    if (!suffix.empty()) media->SetFormat(suffix);
    if (!media->SetMediaFileData(
            XK::CreateMemoryStreamCopy(picture.bytes.constData(), static_cast<size_t>(picture.bytes.size())),
            L"Image", suffix.empty() ? std::wstring(L"dat") : suffix)) {
        resources->RemoveResource(std::to_string(media->GetID()), true);
        return 0;
    }
    return media->GetID();
}

IQD_PageObject* InsertPictureObject(IQD_App* app, IQD_OFD_PageView* view, const XK::CFX_RectF& box,
                                    const PictureFile& picture) {
    IQD_OFD_Document* document = OfdOf(view);
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!document || !page || picture.size.isEmpty()) return nullptr;
    const uint32_t resource = AddPictureResource(app, view, picture);
    if (!resource) return nullptr;
    // In the page's first layer (Content and a layer made when missing).
    IQD_PageObject* wrapper = view->CreatePageObject(XK::kObjectImage);
    XK::CGraphicObject* graphic = wrapper ? wrapper->GetXKObject() : nullptr;
    if (!graphic || graphic->GetObjectKind() != XK::kObjectImage) {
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
    : m_app(app), m_engine(std::make_unique<ContentBoxEngine>(-1.0)) {}

CQD_AddImageObjectToolHandler::~CQD_AddImageObjectToolHandler() = default;

void CQD_AddImageObjectToolHandler::Activate() {
    m_engine->Cancel();
    m_view = nullptr;
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->RefreshPages();
    document->ClearAnnotSelection();
}

void CQD_AddImageObjectToolHandler::Deactivate() {
    m_engine->Cancel();
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->ClearPageObjectSelection();
    Repaint(document->GetCurrentPageView());
}

void CQD_AddImageObjectToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (m_view && m_view->GetDocument() == document) {
        m_engine->Cancel();
        m_view = nullptr;
    }
}

bool CQD_AddImageObjectToolHandler::HasCapture() { return m_engine->IsActive(); }

bool CQD_AddImageObjectToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    IQD_OFD_Document* document = OfdOf(view);
    if (!document || !document->HasPermission(kPermissionEdit)) return false;
    if (!m_engine->Press(ToolPageOf(view), point)) return false;
    m_view = view;
    return true;
}

bool CQD_AddImageObjectToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(2));
    if (!m_engine->IsActive()) return true;
    m_engine->Move(point);
    Repaint(m_view);
    return true;
}

bool CQD_AddImageObjectToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& /*point*/) {
    if (!m_engine->IsActive()) return false;
    const std::optional<ContentBox> box = m_engine->Release();
    IQD_PageView* target = m_view;
    Repaint(target);
    if (!box || !target) return true;
    m_box = box->page;
    const PageObjectUiSeams seams = PageObjectSeamsOf(m_app);
    const QString path =
        seams.openFile(m_app ? m_app->GetMainWindow() : nullptr, Tr("请选择图片文件"), PickerStartFolder(),
                       PictureFileFilter());
    // The dialog ran the event loop: the view may have gone with its
    // document (ForgetDocument).
    if (!path.isEmpty() && m_view == target && InsertImageFile(path)) {
        if (IQD_OFD_Document* document = OfdOf(target)) {
            document->SetModified(true);
            document->UpdateView(true);
        }
    }
    if (m_view == target) Repaint(view);
    return true;
}

bool CQD_AddImageObjectToolHandler::InsertImageFile(const QString& path) {
    auto* view = dynamic_cast<IQD_OFD_PageView*>(m_view);
    if (!view) return false;
    PictureFile picture;
    const PictureRead read = ReadPictureFile(path, picture);
    if (read == PictureRead::kMissing) return false;
    if (read == PictureRead::kNotPicture) {
        PageObjectSeamsOf(m_app).message(view->GetDisplayView(), Tr("图片数据解析失败，请重新选择。"));
        return false;
    }
    return InsertPictureObject(m_app, view, m_box, picture) != nullptr;
}

bool CQD_AddImageObjectToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!painter || view != m_view || !m_engine->IsActive() || !m_engine->IsMoved()) return false;
    QPen pen(QColor(128, 128, 128));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setWidth(static_cast<int>(view->GetZoom() * static_cast<float>(GetLogicalDpiX()) / 72.0f));
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_engine->Box());
    painter->restore();
    return true;
}
