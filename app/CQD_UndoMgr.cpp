/*
 * Keeps each document's undo steps in a Stack and moves a cursor through them. Push puts an item
 * into the open group or hands it to AddStep, which cuts the redo tail, appends the step and lets
 * Trim enforce the limit. Undo and Redo both go through Run, which replays one step between the
 * listener calls. Stacks are found by the document's address, so ForgetDocument has to be called
 * before a document is deleted; otherwise a later document at that address would take over its
 * steps.
 */
#include "app/CQD_UndoMgr.h"

#include <algorithm>

#include "app/IUndoDataItem.h"
#include "docview/IQD_Base_Document.h"

// The step of a group: its members in push order.
class CQD_UndoMgr::Group : public IUndoDataItem {
public:
    int GetType() override { return 0; }
    bool IsGroup() override { return true; }
    void Undo() override {
        for (auto it = members.rbegin(); it != members.rend(); ++it) (*it)->Undo();
    }
    void Redo() override {
        for (IUndoDataItem* member : members) member->Redo();
    }
    // The group deletes itself, so it must come from new and must not be touched after this call.
    void Release() override {
        for (auto it = members.rbegin(); it != members.rend(); ++it) (*it)->Release();
        members.clear();
        delete this;
    }
    void RemapOutline(XK::CSerialObject* oldObject, const QString& key, XK::CSerialObject* newObject) override {
        for (IUndoDataItem* member : members) member->RemapOutline(oldObject, key, newObject);
    }
    void RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) override {
        for (IUndoDataItem* member : members) member->RemapAnnot(oldId, newObject);
    }
    void RemapPageObject(IQD_PageObject* oldObject, IQD_PageObject* newObject) override {
        for (IUndoDataItem* member : members) member->RemapPageObject(oldObject, newObject);
    }

    std::vector<IUndoDataItem*> members;
};

// Two rules hold between calls: cursor is at most steps.size(), and itemCount equals the sum of
// ItemCount over the steps plus the open group's members.
struct CQD_UndoMgr::Stack {
    std::vector<IUndoDataItem*> steps;
    size_t cursor = 0;           // steps[0, cursor) can be undone
    Group* openGroup = nullptr;  // collecting pushes
    size_t itemCount = 0;        // items in steps and the open group
    bool running = false;        // an undo or redo of the document runs
};

size_t CQD_UndoMgr::ItemCount(IUndoDataItem* step) {
    const auto* group = dynamic_cast<Group*>(step);
    return group ? group->members.size() : 1;
}

CQD_UndoMgr::CQD_UndoMgr() = default;

// ForgetDocument erases the map entry, so the loop takes begin() afresh each time and ends when
// the map is empty.
CQD_UndoMgr::~CQD_UndoMgr() {
    while (!m_stacks.empty()) ForgetDocument(m_stacks.begin()->first);
}

CQD_UndoMgr::Stack* CQD_UndoMgr::Find(IQD_Base_Document* document) const {
    const auto found = m_stacks.find(document);
    return found == m_stacks.end() ? nullptr : found->second.get();
}

CQD_UndoMgr::Stack& CQD_UndoMgr::Get(IQD_Base_Document* document) {
    std::unique_ptr<Stack>& stack = m_stacks[document];
    if (!stack) stack = std::make_unique<Stack>();
    return *stack;
}

// Ownership of the item passes on every path, and it may already be released on return, so the
// caller must not use it afterwards.
void CQD_UndoMgr::Push(IQD_Base_Document* document, IUndoDataItem* item) {
    if (!item) return;
    if (!document) {
        item->Release();
        return;
    }
    Stack& stack = Get(document);
    // A step added during a redo would cut the tail that still holds the running step, and release
    // it in the middle of its own Redo.
    if (stack.running) {
        item->Release();
        return;
    }
    if (stack.openGroup) {
        // Members count at once, but the redo tail and the limit are dealt with only when the
        // group closes and reaches AddStep.
        stack.openGroup->members.push_back(item);
        ++stack.itemCount;
        return;
    }
    ++stack.itemCount;
    AddStep(stack, item);
}

// The caller has already counted the new step in itemCount. With 5 steps and the cursor at 3, the
// fifth and then the fourth are released, the new step becomes the fourth, and the cursor moves to
// 4.
void CQD_UndoMgr::AddStep(Stack& stack, IUndoDataItem* step) {
    // The redo tail goes, newest first.
    while (stack.steps.size() > stack.cursor) {
        IUndoDataItem* dropped = stack.steps.back();
        stack.steps.pop_back();
        stack.itemCount -= ItemCount(dropped);
        dropped->Release();
    }
    stack.steps.push_back(step);
    stack.cursor = stack.steps.size();
    Trim(stack);
}

// Whole steps go, so the count can fall below the limit: a group of 3 followed by 4998 single
// items makes 5001, and dropping the group leaves 4998.
void CQD_UndoMgr::Trim(Stack& stack) {
    while (stack.itemCount > kMaxItems && stack.steps.size() > 1) {
        IUndoDataItem* oldest = stack.steps.front();
        stack.steps.erase(stack.steps.begin());
        // The remaining steps move down by one, so the cursor follows to stay before the same
        // step.
        if (stack.cursor > 0) --stack.cursor;
        stack.itemCount -= ItemCount(oldest);
        oldest->Release();
    }
}

void CQD_UndoMgr::BeginGroup(IQD_Base_Document* document) {
    if (!document) return;
    Stack& stack = Get(document);
    // Groups do not nest: a second BeginGroup joins the open group, and the first EndGroup closes
    // it.
    if (!stack.openGroup) stack.openGroup = new Group;
}

void CQD_UndoMgr::EndGroup(IQD_Base_Document* document) {
    Stack* stack = Find(document);
    if (!stack || !stack->openGroup) return;
    Group* group = stack->openGroup;
    stack->openGroup = nullptr;
    // An empty group never reaches AddStep, so it leaves no step behind and the redo tail
    // survives.
    if (group->members.empty()) {
        group->Release();
        return;
    }
    AddStep(*stack, group);
}

template <typename Hook>
void CQD_UndoMgr::ForEachItem(IQD_Base_Document* document, Hook hook) {
    // Steps on both sides of the cursor are visited, since an undone step may be redone later and
    // needs the new object too.
    Stack* stack = Find(document);
    if (!stack) return;
    // Groups pass the call on to their members.
    for (IUndoDataItem* step : stack->steps) hook(step);
    if (stack->openGroup) hook(stack->openGroup);
}

void CQD_UndoMgr::RemapAnnot(IQD_Base_Document* document, uint32_t oldId, XK::CSerialObject* newObject) {
    ForEachItem(document, [&](IUndoDataItem* item) { item->RemapAnnot(oldId, newObject); });
}

void CQD_UndoMgr::RemapOutline(IQD_Base_Document* document, XK::CSerialObject* oldObject, const QString& key,
                               XK::CSerialObject* newObject) {
    ForEachItem(document, [&](IUndoDataItem* item) { item->RemapOutline(oldObject, key, newObject); });
}

void CQD_UndoMgr::RemapPageObject(IQD_Base_Document* document, IQD_PageObject* oldObject,
                                  IQD_PageObject* newObject) {
    ForEachItem(document, [&](IUndoDataItem* item) { item->RemapPageObject(oldObject, newObject); });
}

bool CQD_UndoMgr::Run(IQD_Base_Document* document, bool redo) {
    Stack* stack = Find(document);
    if (!stack || stack->running) return false;
    // A group still open when the user undoes is closed as it stands.
    if (stack->openGroup) EndGroup(document);
    // Checked after the group is closed, because that changes the answer: a group with members
    // becomes the newest step, so undo has work and redo has none.
    if (redo ? stack->cursor >= stack->steps.size() : stack->cursor == 0) return false;

    // A copy lets a listener add or remove listeners during the calls; one removed meanwhile is
    // still called this time, so it must live until Run returns.
    const std::vector<IUndoListener*> listeners = m_listeners;
    for (IUndoListener* listener : listeners) listener->OnBeforeUndoRedo(document, redo);
    // With the cursor at 3 of 5 steps, undo takes steps[2] and redo takes steps[3].
    IUndoDataItem* step = stack->steps[redo ? stack->cursor : stack->cursor - 1];
    // While this is set, items pushed by the step are released and a nested Undo or Redo returns
    // false.
    stack->running = true;
    if (redo)
        step->Redo();
    else
        step->Undo();
    stack->running = false;
    // The -1 wraps in size_t arithmetic and still lowers the cursor by one; the check above
    // ensures it is not 0 on undo.
    stack->cursor += redo ? 1 : -1;
    document->SetModified(true);
    for (IUndoListener* listener : listeners) listener->OnAfterUndoRedo(document, redo);
    return true;
}

bool CQD_UndoMgr::Undo(IQD_Base_Document* document) { return Run(document, false); }

bool CQD_UndoMgr::Redo(IQD_Base_Document* document) { return Run(document, true); }

bool CQD_UndoMgr::CanUndo(IQD_Base_Document* document) {
    const Stack* stack = Find(document);
    // An open group with members counts as undoable because Run closes it into a step first.
    return stack && !stack->running && (stack->cursor > 0 || (stack->openGroup && !stack->openGroup->members.empty()));
}

bool CQD_UndoMgr::CanRedo(IQD_Base_Document* document) {
    const Stack* stack = Find(document);
    return stack && !stack->running && !stack->openGroup && stack->cursor < stack->steps.size();
}

void CQD_UndoMgr::ForgetDocument(IQD_Base_Document* document) {
    const auto found = m_stacks.find(document);
    if (found == m_stacks.end()) return;
    // The stack leaves the map before the items are released, so a Release that calls back for
    // this document finds no half-emptied stack. The document serves only as a key and is not
    // dereferenced.
    std::unique_ptr<Stack> stack = std::move(found->second);
    m_stacks.erase(found);
    if (stack->openGroup) stack->openGroup->Release();
    for (auto it = stack->steps.rbegin(); it != stack->steps.rend(); ++it) (*it)->Release();
}

void CQD_UndoMgr::AddListener(IUndoListener* listener) {
    // A listener is held once however often it is added, so one RemoveListener is enough.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CQD_UndoMgr::RemoveListener(IUndoListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

size_t CQD_UndoMgr::GetItemCount(IQD_Base_Document* document) const {
    const Stack* stack = Find(document);
    return stack ? stack->itemCount : 0;
}

size_t CQD_UndoMgr::GetUndoStepCount(IQD_Base_Document* document) const {
    const Stack* stack = Find(document);
    // Steps lie before the cursor, so an open group is not included here, although GetItemCount
    // counts its members.
    return stack ? stack->cursor : 0;
}

size_t CQD_UndoMgr::GetRedoStepCount(IQD_Base_Document* document) const {
    const Stack* stack = Find(document);
    return stack ? stack->steps.size() - stack->cursor : 0;
}
