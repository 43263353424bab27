// A tool of the OFD document windows (hand, cover-up, snapshot, the
// annotation and page-object tools): the OFD provider files its tools by
// name, owns them and makes one current; the display view hands the
// current tool the input of its page views and lets it draw over them.
//
// Every default declines: the input slots answer false (the event goes on
// to the next receiver), the notifications do nothing. GUI thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class IQD_Base_Document;
class IQD_PageView;
class QPainter;
class QPaintDevice;

namespace XK {
class CAnnot;
}

class IQD_ToolHandler {
public:
    virtual ~IQD_ToolHandler() = default;
    // The name the provider files the tool under ("Hand", "Coverup", ...).
    virtual QString GetName() = 0;
    virtual void Activate() {}
    // The settings that style the tool's marks changed.
    virtual void ReloadStyle() {}
    virtual void RestoreFocus() {}
    virtual void Deactivate() {}
    // The document's view goes away: drop what the tool keeps of it.
    virtual void ForgetDocument(IQD_Base_Document* /*document*/) {}
    // An annotation is about to be deleted (null: the tool's whole edit):
    // finish or drop any edit the tool holds on it.
    virtual void CommitEdit(XK::CAnnot* /*annot*/) {}
    // While true the tool sees presses before the annotations and objects.
    virtual bool HasCapture() { return false; }

    virtual bool OnKeyDown(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) { return false; }
    virtual bool OnKeyUp(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) { return false; }
    virtual bool OnChar(char32_t /*character*/) { return false; }
    // Mouse input: the page view under the pointer (null off the pages) and
    // the point in the view's pixels.
    virtual bool OnLButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) { return false; }
    virtual bool OnLButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) { return false; }
    virtual bool OnLButtonDblClk(IQD_PageView* /*view*/, const QPoint& /*point*/) { return false; }
    virtual bool OnMouseMove(IQD_PageView* /*view*/, const QPoint& /*point*/) { return false; }
    virtual bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) { return false; }
    virtual bool OnRButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) { return false; }
    virtual bool OnMouseWheel(IQD_PageView* /*view*/, int /*delta*/, const QPoint& /*point*/) { return false; }
    // Draws the tool's marks over a page; device is the painter's target
    // when the caller knows it, else null.
    virtual bool Draw(IQD_PageView* /*view*/, QPainter* /*painter*/, QPaintDevice* /*device*/) { return false; }
};
