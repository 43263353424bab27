// The undo/redo service (IUndoMgr): per document a list of steps and a
// cursor (the steps before it can be undone, the ones from it redone). A
// step is one item, or a group of items pushed between BeginGroup and
// EndGroup, which is undone as one (members in reverse order) and redone
// as one (members in order).
//
// The service owns every item pushed to it and drops items with Release:
// the redo tail when a new step comes, the oldest steps when a document
// holds more than kMaxItems items (group members count one each; the
// newest step is kept even when it alone is larger), every item of a
// document it forgets, and an item pushed for a document while that
// document's undo or redo runs (an item's Undo may change the document
// through code that records undo steps of its own).
//
// GUI thread only.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "app/IUndoMgr.h"

class CQD_UndoMgr : public IUndoMgr {
public:
    static constexpr size_t kMaxItems = 5000;

    CQD_UndoMgr();
    ~CQD_UndoMgr() override;
    CQD_UndoMgr(const CQD_UndoMgr&) = delete;
    CQD_UndoMgr& operator=(const CQD_UndoMgr&) = delete;

    void Push(IQD_Base_Document* document, IUndoDataItem* item) override;
    void BeginGroup(IQD_Base_Document* document) override;
    void EndGroup(IQD_Base_Document* document) override;
    void RemapAnnot(IQD_Base_Document* document, uint32_t oldId, XK::CSerialObject* newObject) override;
    void RemapOutline(IQD_Base_Document* document, XK::CSerialObject* oldObject, const QString& key,
                      XK::CSerialObject* newObject) override;
    void RemapPageObject(IQD_Base_Document* document, IQD_PageObject* oldObject,
                         IQD_PageObject* newObject) override;
    bool Undo(IQD_Base_Document* document) override;
    bool Redo(IQD_Base_Document* document) override;
    bool CanUndo(IQD_Base_Document* document) override;
    bool CanRedo(IQD_Base_Document* document) override;
    void ForgetDocument(IQD_Base_Document* document) override;
    void AddListener(IUndoListener* listener) override;
    void RemoveListener(IUndoListener* listener) override;

    // The items the document holds (group members counted one each), and
    // its steps before and from the cursor.
    size_t GetItemCount(IQD_Base_Document* document) const;
    size_t GetUndoStepCount(IQD_Base_Document* document) const;
    size_t GetRedoStepCount(IQD_Base_Document* document) const;

private:
    class Group;
    struct Stack;

    static size_t ItemCount(IUndoDataItem* step);
    Stack* Find(IQD_Base_Document* document) const;
    Stack& Get(IQD_Base_Document* document);
    void AddStep(Stack& stack, IUndoDataItem* step);
    void Trim(Stack& stack);
    bool Run(IQD_Base_Document* document, bool redo);
    template <typename Hook>
    void ForEachItem(IQD_Base_Document* document, Hook hook);

    std::map<IQD_Base_Document*, std::unique_ptr<Stack>> m_stacks;
    std::vector<IUndoListener*> m_listeners;
};
