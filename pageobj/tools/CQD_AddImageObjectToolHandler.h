// The tool "AddImageObject" (ribbon "添加图片"): a drag over an OFD page
// draws a grey box (CQD_PageBoxToolBase, clamped into the page); on release
// the picture picker "请选择图片文件" opens, and the chosen picture becomes
// a new image object in the page's first layer (Content and a layer made
// when missing) that fills the box in one direction, centred in the other
// and upright on screen whatever the page's Rotate; its bytes, unchanged,
// are a new MultiMedia resource of the document (Type "Image", its file
// "Image_<n>.<suffix>", Format the suffix, case kept). One undo step; the
// document marked modified. Data that no reader takes shows
// "图片数据解析失败，请重新选择。" and adds nothing. Needs the document's
// Edit permission. Made by the page-object module, owned by the OFD
// provider. GUI thread only.
#pragma once

#include <QString>

#include "ofd/pdfext/CFX_RectF.h"
#include "pageobj/tools/CQD_PageBoxToolBase.h"

class IQD_App;
class IQD_OFD_PageView;
class IQD_PageObject;
struct PictureFile;

inline constexpr const char* kAddImageObjectToolName = "AddImageObject";

// A new image object showing the picture in box (page millimetres) on the
// page view's page, with its resource, wrapped by the page view and pushed
// as one undo step of kind 0; the wrapper, or null (nothing left) when a
// step fails. The document is not marked modified.
IQD_PageObject* InsertPictureObject(IQD_App* app, IQD_OFD_PageView* view, const XK::CFX_RectF& box,
                                    const PictureFile& picture);
// A new MultiMedia resource of the document holding the picture's bytes
// (Type "Image", Format and file suffix the picture's); its ID, or 0.
uint32_t AddPictureResource(IQD_App* app, IQD_OFD_PageView* view, const PictureFile& picture);

class CQD_AddImageObjectToolHandler final : public CQD_PageBoxToolBase {
public:
    explicit CQD_AddImageObjectToolHandler(IQD_App* app);

    QString GetName() override { return QString::fromLatin1(kAddImageObjectToolName); }

    // The picture file into the box of the last drag on its page view:
    // false, nothing added, for a missing file, data no reader takes (the
    // message shown) or a page that takes no object.
    bool InsertImageFile(const QString& path);

protected:
    void OnBoxDragged(IQD_PageView* view) override;
    QPen BoxPen(IQD_PageView* view) const override;
};
