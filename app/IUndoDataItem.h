// One undoable change, made by the subsystem that changes the document and
// pushed to the undo service (IUndoMgr), which owns it from then on and
// drops it with Release.
//
// The re-point hooks let an item follow objects that another item's undo
// re-created: an outline or bookmark (old object, its key, new object), an
// annotation or attachment (old ID, the new XK::CAnnot or XK::CAttachment)
// and a page object (old wrapper, new wrapper). GUI thread only.
#pragma once

#include <cstdint>

#include <QString>

class IQD_PageObject;

namespace XK {
class CSerialObject;
}

class IUndoDataItem {
public:
    virtual int GetType() = 0;
    // True for the service's own group of items undone as one step.
    virtual bool IsGroup() { return false; }
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Deletes the item.
    virtual void Release() { delete this; }
    virtual void RemapOutline(XK::CSerialObject* /*oldObject*/, const QString& /*key*/,
                              XK::CSerialObject* /*newObject*/) {}
    virtual void RemapAnnot(uint32_t /*oldId*/, XK::CSerialObject* /*newObject*/) {}
    virtual void RemapPageObject(IQD_PageObject* /*oldObject*/, IQD_PageObject* /*newObject*/) {}

protected:
    virtual ~IUndoDataItem() = default;
};
