// The tool "AddContent" (ribbon "添加内容"): a drag of more than 10 pixels
// over an OFD page draws a red box (ContentBoxEngine, clamped into the
// page); on release the dialog "添加内容" (CQD_AddContentWidget, run
// through the module's seams) picks a page of an OFD or PDF document and a
// mode, and the copy engine (ContentCopy) puts that page's content into
// the box, in a new layer of the page with new IDs and the resources and
// attachments it uses. The document is marked modified only when something
// was copied; nothing is recorded for undo. Needs the document's Edit
// permission. Made by the page-object module, owned by the OFD provider.
// GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "pageobj/addcontent/AddContentSource.h"
#include "pageobj/addcontent/ContentCopy.h"

class ContentBoxEngine;
class IQD_App;

namespace XK {
class CDocument;
}

inline constexpr const char* kAddContentToolName = "AddContent";

class CQD_AddContentToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_AddContentToolHandler(IQD_App* app);
    ~CQD_AddContentToolHandler() override;

    QString GetName() override { return QString::fromLatin1(kAddContentToolName); }
    void Activate() override;
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnRButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The source page's content into the box of the last drag: the copy's
    // result; the target page's view reloaded, its document marked
    // modified and redrawn when something was copied.
    ContentCopyResult AddContent(XK::CDocument* source, int pageIndex, int mode);

    // The content box of the last drag, page millimetres.
    const XK::CFX_RectF& GetBox() const { return m_box; }
    // Replaces the PDF page converter of the dialogs the tool opens.
    void SetConverter(AddContentSource::Converter converter) { m_converter = std::move(converter); }

private:
    IQD_App* m_app;
    std::unique_ptr<ContentBoxEngine> m_engine;
    IQD_PageView* m_view = nullptr;
    XK::CFX_RectF m_box;
    ContentCopy m_copy;
    AddContentSource::Converter m_converter;
};
