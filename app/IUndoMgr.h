// The undo/redo service: one stack of steps with a cursor per document. The
// undo module ("OFD_UndoRedo") makes it and installs it in the application
// (IQD_App::GetUndoMgr). GUI thread only.
#pragma once

#include <cstdint>

#include <QString>

class IQD_Base_Document;
class IQD_PageObject;
class IUndoDataItem;

namespace XK {
class CSerialObject;
}

// Told before and after every undo and redo of a document.
class IUndoListener {
public:
    virtual ~IUndoListener() = default;
    virtual void OnBeforeUndoRedo(IQD_Base_Document* document, bool redo) = 0;
    virtual void OnAfterUndoRedo(IQD_Base_Document* document, bool redo) = 0;
};

class IUndoMgr {
public:
    virtual ~IUndoMgr() = default;
    // Takes the item over. Inside an open group it joins the group;
    // otherwise the redo tail is released and the item becomes a step.
    virtual void Push(IQD_Base_Document* document, IUndoDataItem* item) = 0;
    // Opens a group unless one is open; EndGroup makes a group holding
    // items one step and drops an empty one.
    virtual void BeginGroup(IQD_Base_Document* document) = 0;
    virtual void EndGroup(IQD_Base_Document* document) = 0;
    // Hands the pair to that hook of every item of the document.
    virtual void RemapAnnot(IQD_Base_Document* document, uint32_t oldId, XK::CSerialObject* newObject) = 0;
    virtual void RemapOutline(IQD_Base_Document* document, XK::CSerialObject* oldObject, const QString& key,
                              XK::CSerialObject* newObject) = 0;
    virtual void RemapPageObject(IQD_Base_Document* document, IQD_PageObject* oldObject,
                                 IQD_PageObject* newObject) = 0;
    // Undoes the step before the cursor / redoes the one at it, then marks
    // the document modified; false when there is nothing to do.
    virtual bool Undo(IQD_Base_Document* document) = 0;
    virtual bool Redo(IQD_Base_Document* document) = 0;
    virtual bool CanUndo(IQD_Base_Document* document) = 0;
    virtual bool CanRedo(IQD_Base_Document* document) = 0;
    // Releases every item of the document (it is closing).
    virtual void ForgetDocument(IQD_Base_Document* document) = 0;
    // Listeners are kept, not owned, in the order added.
    virtual void AddListener(IUndoListener* listener) = 0;
    virtual void RemoveListener(IUndoListener* listener) = 0;
};
