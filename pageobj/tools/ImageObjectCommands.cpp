/*
 * Extracts or replaces the picture of the one selected image object. Extraction goes from the
 * object's resource ID to the resource, to its stored bytes, to a file the user picks. Replacement
 * reads the new file, adds it as a further resource and switches the object's ID to it, with the
 * object's XML taken before and after for the undo step. The helpers pass null along, so a missing
 * document, selection or resource shows up as a failed result at the end of the chain.
 */
#include "pageobj/tools/ImageObjectCommands.h"

#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/SafeFileWriter.h"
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
#include "pageobj/tools/CQD_AddImageObjectToolHandler.h"
#include "pageobj/tools/ImagePlacement.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImageObjectCommands", text); }

const char* kPictureFilter =
    "图片文件 (*.bmp *jpeg *jpg *gif *.tif *.tiff *.png);;BMP文件 (*.bmp);;JPEG文件 (*.jpeg *.jpg);;GIF文件 "
    "(*.gif);;TIFF文件 (*.tif *.tiff);;PNG文件 (*.png)";

XK::CImageObject* ImageOf(IQD_PageObject* object) {
    XK::CGraphicObject* graphic = object ? object->GetXKObject() : nullptr;
    // The kind check is what makes the static_cast valid.
    return graphic && graphic->GetObjectKind() == XK::kObjectImage ? static_cast<XK::CImageObject*>(graphic)
                                                                    : nullptr;
}

// Finds the view by the object's page index; null if that page has no view or the view is not an
// OFD one.
IQD_OFD_PageView* PageViewOf(IQD_OFD_Document* document, IQD_PageObject* object) {
    return document && object ? dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(object->GetPageIndex()))
                              : nullptr;
}

QWidget* ParentOf(IQD_App* app) { return app ? app->GetMainWindow() : nullptr; }

}  // namespace

QString PictureFileFilter() { return Tr(kPictureFilter); }

IQD_PageObject* SingleSelectedImage(IQD_OFD_Document* document) {
    if (!document || document->GetSelectedPageObjectCount() != 1) return nullptr;
    IQD_PageObject* object = document->GetSelectedPageObject(0);
    return ImageOf(object) ? object : nullptr;
}

XK::CMultimedia* ImageResourceOf(IQD_OFD_Document* document, IQD_PageObject* image) {
    XK::CImageObject* model = ImageOf(image);
    XK::CDocument* sdk = document ? document->GetSdkDocument() : nullptr;
    // ID 0 counts as naming no resource.
    if (!model || !sdk || model->GetResourceID() == 0) return nullptr;
    const std::string id = std::to_string(model->GetResourceID());
    IQD_OFD_PageView* view = PageViewOf(document, image);
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    // On equal IDs the page's resource wins. A page entry that is not a CMultimedia does not end
    // the search: the document's resources are tried next.
    if (XK::CResources* own = page ? page->GetPageRes() : nullptr)
        if (auto* media = dynamic_cast<XK::CMultimedia*>(own->FindResource(id).get())) return media;
    XK::CResources* resources = sdk->GetResources();
    // The raw pointer holds no reference, so it is good only while something else keeps the
    // resource alive.
    return resources ? dynamic_cast<XK::CMultimedia*>(resources->FindResource(id).get()) : nullptr;
}

bool ReadImageResourceBytes(XK::CMultimedia* resource, QByteArray& out) {
    // Emptied first, so that a failure leaves no old bytes in out.
    out.clear();
    XK::CStreamRef stream = resource ? resource->OpenMediaFileStream() : XK::CStreamRef();
    std::string bytes;
    // A stream that opens but holds no bytes counts as a failure too.
    if (!stream || !XK::ReadWholeStream(stream.Get(), bytes) || bytes.empty()) return false;
    out = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

bool ExtractSelectedImage(IQD_App* app, IQD_OFD_Document* document, const PageObjectUiSeams& seams) {
    // With no single image selected, resource is null and the read below fails, so that case ends
    // in the same message as unreadable data.
    XK::CMultimedia* resource = ImageResourceOf(document, SingleSelectedImage(document));
    QByteArray bytes;
    if (!ReadImageResourceBytes(resource, bytes)) {
        seams.message(ParentOf(app), Tr("图片数据无法读取。"));
        return false;
    }
    // The stored file's own name and suffix, else the Format.
    const QFileInfo stored(QString::fromStdWString(resource->GetMediaFileName()));
    // A stored "a.b.png" gives suffix "png" and base name "a.b", so "a.b.png" is proposed. With no
    // stored name and no Format the proposal is "Image.dat".
    QString suffix = stored.suffix();
    if (suffix.isEmpty()) suffix = QString::fromStdWString(resource->GetFormat());
    if (suffix.isEmpty()) suffix = QStringLiteral("dat");
    const QString name = stored.completeBaseName().isEmpty() ? QStringLiteral("Image") : stored.completeBaseName();
    const QString proposed = QDir(PickerStartFolder()).filePath(name + QLatin1Char('.') + suffix);
    const QString target = seams.saveFile(ParentOf(app), Tr("提取图片"), proposed, {suffix});
    // Cancelling is silent; only a failed read or write brings a message.
    if (target.isEmpty()) return false;
    CSafeFileWriter writer;
    // The three steps run in order and stop at the first failure; Commit's result counts as much
    // as the write's.
    if (!writer.Open(target, TargetRule::kReplace) || !writer.Write(bytes) || !writer.Commit()) {
        seams.message(ParentOf(app), Tr("图片保存失败：%1").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    return true;
}

bool ReplaceImageWithFile(IQD_App* app, IQD_OFD_Document* document, IQD_PageObject* image, const QString& path,
                          const PageObjectUiSeams& seams) {
    XK::CImageObject* model = ImageOf(image);
    IQD_OFD_PageView* view = PageViewOf(document, image);
    if (!model || !view) return false;
    PictureFile picture;
    const PictureRead read = ReadPictureFile(path, picture);
    // A missing file is refused without a message, unlike a file that is no picture.
    if (read == PictureRead::kMissing) return false;
    if (read == PictureRead::kNotPicture) {
        seams.message(view->GetDisplayView(), Tr("图片数据解析失败，请重新选择。"));
        return false;
    }
    // Must be taken before SetResourceID, or undo would have the new ID on both sides.
    const std::string before = PageObjectXml(image);
    const uint32_t resource = AddPictureResource(app, view, picture);
    // 0 means the resource was not added; the object still has its old ID and no undo step is
    // pushed.
    if (!resource) return false;
    model->SetResourceID(resource);
    const std::string after = PageObjectXml(image);
    // Without an undo manager the replacement still goes through, just with no step to take it
    // back.
    if (IUndoMgr* undo = app ? app->GetUndoMgr() : nullptr)
        undo->Push(document, new CPOO_Undo(app, image, before, after, CPOO_Undo::kProperties));
    document->SetModified(true);
    // Comes after the ID change, so that the reloaded page picks up the new picture.
    view->ReloadPage();
    document->UpdateView(true);
    return true;
}

bool ReplaceSelectedImage(IQD_App* app, IQD_OFD_Document* document, const PageObjectUiSeams& seams) {
    IQD_PageObject* image = SingleSelectedImage(document);
    if (!image) return false;
    // After the dialog both document and image may dangle. The check below therefore compares
    // document as a bare pointer with the active one first, and reads its selection only if they
    // match; keep that order.
    const QString path = seams.openFile(ParentOf(app), Tr("请选择图片文件"), PickerStartFolder(), PictureFileFilter());
    if (path.isEmpty()) return false;
    // The dialog ran the event loop: the document or its selection may
    // have changed meanwhile.
    if (!app || dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) != document ||
        SingleSelectedImage(document) != image)
        return false;
    return ReplaceImageWithFile(app, document, image, path, seams);
}
