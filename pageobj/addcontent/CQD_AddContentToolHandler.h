// The tool "AddContent" (ribbon "添加内容"): a drag of more than 10 pixels
// over an OFD page draws a red box (CQD_PageBoxToolBase, clamped into the
// page); on release the dialog "添加内容" (CQD_AddContentWidget, run
// through the module's seams) picks a page of an OFD or PDF document and a
// mode, and the copy engine (ContentCopy) puts that page's content into
// the box, in a new layer of the page with new IDs and the resources and
// attachments it uses. The document is marked modified only when something
// was copied; nothing is recorded for undo. Needs the document's Edit
// permission. Made by the page-object module, owned by the OFD provider.
// GUI thread only.
#pragma once

#include <QString>

#include "pageobj/addcontent/AddContentSource.h"
#include "pageobj/addcontent/ContentCopy.h"
#include "pageobj/tools/CQD_PageBoxToolBase.h"

class IQD_App;

namespace XK {
class CDocument;
}

inline constexpr const char* kAddContentToolName = "AddContent";

class CQD_AddContentToolHandler final : public CQD_PageBoxToolBase {
public:
    explicit CQD_AddContentToolHandler(IQD_App* app);

    QString GetName() override { return QString::fromLatin1(kAddContentToolName); }
    bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnRButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }

    // The source page's content into the box of the last drag: the copy's
    // result; the target page's view reloaded, its document marked
    // modified and redrawn when something was copied.
    ContentCopyResult AddContent(XK::CDocument* source, int pageIndex, int mode);

    // Replaces the PDF page converter of the dialogs the tool opens.
    void SetConverter(AddContentSource::Converter converter) { m_converter = std::move(converter); }

protected:
    void OnBoxDragged(IQD_PageView* view) override;
    QPen BoxPen(IQD_PageView* view) const override;
    void OnActivated(IQD_OFD_Document* document) override;

private:
    ContentCopy m_copy;
    AddContentSource::Converter m_converter;
};
