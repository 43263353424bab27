// The OFD action manager: performs OFD actions (go to a destination, URI,
// attachment, sound, movie) for a document window or a page view, asking
// the user first where opening a link, an attachment or media asks for it.
// Everything that runs an action of a document, a page or an annotation
// hands it here and nowhere else. The OFD provider keeps it
// (GetActionMgr). GUI thread only.
#pragma once

class IQD_ChildFrame;
class IQD_PageView;

namespace XK {
class CAction;
class CActions;
}  // namespace XK

class IQD_OFD_ActionMgr {
public:
    virtual ~IQD_OFD_ActionMgr() = default;
    // True when the action was performed.
    virtual bool DoAction(IQD_ChildFrame* frame, XK::CAction* action) = 0;
    virtual bool DoAction(IQD_PageView* view, XK::CAction* action) = 0;
    // Every action of the list whose event is event (XK::ActionEvent), in
    // list order.
    virtual bool DoActions(IQD_ChildFrame* frame, XK::CActions* actions, int event) = 0;
};
