// The action list of one holder (the document, a page, a graphic object, an
// annotation appearance object, an outline entry), written as the "Actions"
// element.
//
// Changes (InsertAction, RemoveAction, RemoveAll and every setter of an
// action) are reported to the owner by its kind (OwnerKind):
//   1 document (CDocument*)       Document.xml dirty, document modified
//   2 page (CPage*)               CPage::SetModified(true, false)
//   3 annotation list (CAnnots*)  CAnnots::SetModified(true)
//   4 resource part (IContentOwner*, a CResource) IContentOwner::SetModified
//   0 or no owner                 nothing
// A listener, when one is set, hears every change as well (an outline entry
// marks its tree changed with it). Reading reports nothing.
//
// Graphic objects will hold a list with their own owner and kind
// (SetOwner(GetOwner(), GetOwnerKind())), read it with ParseNode from their
// "Actions" child and write it with WriteNode; an area's coordinates are
// then relative to the object's Boundary (CActionRegion::HitTest).
//
// The list owns its actions; its holder owns the list. Used on the
// document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CAction.h"
#include "ofd/document/CActionRegion.h"
#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

// Told about every change of an action list, after its owner.
class IActionsListener {
public:
    virtual void OnActionsChanged() = 0;

protected:
    ~IActionsListener() = default;
};

class CActions : public CSerialObject {
public:
    CActions() = default;
    ~CActions() override;
    CActions(const CActions&) = delete;
    CActions& operator=(const CActions&) = delete;

    // A new empty list without owner, owned by the caller.
    static std::unique_ptr<CActions> Create() { return std::make_unique<CActions>(); }

    // Stores both; sends nothing.
    void SetOwner(void* owner, int ownerKind) {
        m_owner = owner;
        m_ownerKind = ownerKind;
    }
    void* GetOwner() const { return m_owner; }
    int GetOwnerKind() const { return m_ownerKind; }
    void SetListener(IActionsListener* listener) { m_listener = listener; }

    int GetCount() const { return static_cast<int>(m_actions.size()); }
    // Null when index is negative or not below the count.
    CAction* GetAction(int index) const;
    // A new action of the type (1..5), owned by the list, inserted before
    // index or appended when index is negative or not below the count; a
    // change. Null, nothing changed, for another type.
    CAction* InsertAction(int type, int index);
    // Deletes the action at index; a change. False for a bad index.
    bool RemoveAction(int index);
    // Deletes every action; a change when there was one. True.
    bool RemoveAll();

    // Appends every "Action" child whose kind is known (by the first child
    // found of Goto, URI, Sound, Movie, GotoA, in that order) and that
    // reads; others are skipped. Reports nothing. False for a null element.
    bool ParseNode(XmlNodePtr element);
    // "ofd:Actions" with the actions in order; null for an empty list (the
    // holder then writes no "Actions"). The name is not used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    // The change notice to the owner (by kind) and the listener; also sets
    // the list's changed flag.
    void NotifyChanged();
    // Set by every change since the list was read or made.
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

private:
    void* m_owner = nullptr;
    int m_ownerKind = 0;
    IActionsListener* m_listener = nullptr;
    std::vector<std::unique_ptr<CAction>> m_actions;
    bool m_changed = false;
};

}  // namespace XK
