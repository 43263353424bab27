// The paste service of page content as the application keeps it
// (IQD_App::SetPageObjectOperate / GetPageObjectOperate): the page-object
// module installs it, and the OFD display view pastes through it (Ctrl+V,
// the "粘贴(&P)" item of its context menu). The clipboard's plain text, HTML
// or image becomes new objects of the page under a device point of the
// active document's view, one undo step per paste. GUI thread only.
#pragma once

#include <QPoint>

class IQD_PageObjectOperate {
public:
    virtual ~IQD_PageObjectOperate() = default;
    // Whether the clipboard offers text, HTML or an image.
    virtual bool CanPaste() = 0;
    // Pastes into the page under point (device pixels of the active
    // document's display view); a point beside every page pastes at the
    // top-left corner of the current page's visible part. Whether anything
    // was added.
    virtual bool Paste(const QPoint& point) = 0;
};
