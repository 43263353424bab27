// The annotation test window with the text tools: OFD and PDF documents
// opened through their controllers, input sent to whichever display view
// is active, the character boxes of a page in device pixels, and the
// "Text" menu recorded each time it is shown (the visible items' names).
#pragma once

#include <QStringList>

#include "tests/annot/support/AnnotWindow.h"

class CQD_TS_ToolHandler;
class CQD_MarkupToolHandler;
class IQD_Base_Document;
class IQD_PageView;
class QWidget;

namespace annottest {

class TextSelWindow : public AnnotWindow {
protected:
    void SetUp() override;

    // Opens any document at the zoom factor; false with a failure.
    bool OpenAny(const QString& file, float zoom = 1.0f);
    IQD_Base_Document* ActiveDocument();
    QWidget* Display();
    IQD_PageView* AnyPageView(int pageIndex);
    CQD_TS_ToolHandler* TextTool();
    CQD_MarkupToolHandler* Markup(const QString& name);
    // Makes the tool current on the active document's provider.
    void UseTool(const QString& name);
    QString CurrentTool();
    void RunCommand(int id);

    // The page's character boxes, and the device centre of one.
    std::vector<XK::CFX_RectF> Boxes(int pageIndex);
    QPoint CharCentre(int pageIndex, size_t index);
    // A device point on the page that no character box holds (near its
    // top-left corner), and the selection rectangles of a page.
    QPoint Blank(int pageIndex);
    std::vector<XK::CFX_RectF> Selection(int pageIndex);

    void PressAt(const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
    void MoveTo(const QPoint& at);
    void ReleaseAt(const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
    void DragOn(const QPoint& from, const QPoint& to);
    void DoubleClickAt(const QPoint& at);
    void KeyOn(int key, Qt::KeyboardModifiers mods = {});

    // What the shown "Text" menus offered, one line of the visible items' command ids
    // per showing.
    QStringList m_menus;
};

}  // namespace annottest
