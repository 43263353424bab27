// The attachment annotation tool ("FileAttachmentToolHandler"): the user
// drags a box on a page; on release the dialog "添加附件动作" asks for the
// attachment (one of the document's, or a file from disk) and whether the
// annotation is a cover box. A cover box frames a picture of the first
// page of an OFD or PDF attachment; otherwise a small attachment icon is
// centred on the box's top-left corner. Either opens its attachment by a
// GotoA action on its picture or icon. Boxes of 18 x 16 mm or less make
// nothing. The creation is one undo step (the attachment a file from disk
// became stays when it is undone). GUI thread only; owned by the provider.
#pragma once

#include <cstdint>
#include <functional>

#include <QPoint>
#include <QString>

#include "annot/AnnotToolStyle.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_App;
class IQD_Annot;
class QImage;

namespace XK {
class CAnnot;
}

class CQD_FAAnnotToolHandler : public IQD_ToolHandler {
public:
    explicit CQD_FAAnnotToolHandler(IQD_App* app);

    QString GetName() override;
    void Activate() override;
    void ReloadStyle() override { Activate(); }
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_dragging; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView*, int, const QPoint&) override { return m_dragging; }

    // What the dialog answers; tests replace it. Accepted: source 0
    // (document attachment, id) or 1 (local file, path), and the cover flag.
    struct Choice {
        int source = 0;
        uint32_t attachmentId = 0;
        QString localPath;
        bool cover = false;
    };
    using ChooseFn = std::function<bool(Choice& choice)>;
    void SetChooser(ChooseFn choose) { m_choose = std::move(choose); }

    // The page box made from the drag, on view; false when it is too small.
    void CreateFromBox(IQD_PageView* view, const XK::CFX_RectF& box);
    // Page 1 of the OFD or PDF file fitted into A4 at the screen's logical
    // DPI, on white; null (the user told) for another file or one that
    // does not open.
    QImage RenderFirstPageImage(const QString& path);
    IQD_Annot* CreateCoverBox(IQD_PageView* view, const XK::CFX_RectF& box, const QString& file, uint32_t attachmentId);
    IQD_Annot* CreateAttachmentIcon(IQD_PageView* view, const XK::CFX_RectF& box, const Choice& choice);

    const AnnotToolStyle& CoverStyle() const { return m_coverStyle; }
    const AnnotToolStyle& IconStyle() const { return m_iconStyle; }

private:
    // Undo item, selection, modified flag and views after a creation.
    void Finish(IQD_PageView* view, IQD_Annot* annot);
    // The box from the press to the current point in page millimetres.
    XK::CFX_RectF DragBox(IQD_PageView* view) const;

    IQD_App* m_app;
    AnnotToolStyle m_coverStyle;
    AnnotToolStyle m_iconStyle;
    bool m_dragging = false;
    IQD_PageView* m_view = nullptr;
    QPoint m_press;
    QPoint m_current;
    ChooseFn m_choose;
};
