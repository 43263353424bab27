// The undo item of an outline entry's destination change ("设置目标位置"):
// the entry's XML text before and after the change (the entry with its
// subtree, UTF-8); undo and redo read the entry back from one of them and
// bring the outline panel of the entry's window up to date.
//
// Reading an entry replaces its child entries by new objects, and deleting
// or dragging entries destroys or replaces them: before that happens the
// code that does it tells the undo service (RemapOutline with the old
// entry, its XML text and the new entry or null), so that every item of the
// document follows its entry or, once the entry is gone, does nothing.
// Outline items match the old entry by identity. GUI thread only; the undo
// service owns the item once it is pushed.
#pragma once

#include <string>
#include <vector>

#include "app/IUndoDataItem.h"

class IQD_App;
class IQD_Base_Document;

namespace XK {
class COutline;
}

class COutLine_Undo : public IUndoDataItem {
public:
    // Entry content changed (the only kind).
    static constexpr int kEntryChanged = 3;

    COutLine_Undo(IQD_App* app, IQD_Base_Document* document, XK::COutline* entry, std::string before,
                  std::string after, int kind = kEntryChanged);

    int GetType() override { return 0; }
    bool IsGroup() override { return false; }
    void Undo() override;
    void Redo() override;
    void RemapOutline(XK::CSerialObject* oldObject, const QString& key, XK::CSerialObject* newObject) override;

    XK::COutline* Entry() const { return m_entry; }
    int Kind() const { return m_kind; }

private:
    void Restore(const std::string& snapshot);

    IQD_App* m_app;
    IQD_Base_Document* m_document;
    XK::COutline* m_entry;
    QString m_key;
    std::string m_before;
    std::string m_after;
    int m_kind;
};

// The entry and every entry under it, parents before their children.
std::vector<XK::COutline*> OutlineSubtree(XK::COutline* entry);

// Entries about to be destroyed or replaced, with their XML texts taken
// while they still exist.
struct OutlineEntriesBefore {
    std::vector<XK::COutline*> entries;
    std::vector<QString> keys;
};
OutlineEntriesBefore CaptureOutlineEntries(std::vector<XK::COutline*> entries);
// Tells the undo service of the document that the captured entries are
// replaced by those of after at the same places (after as OutlineSubtree
// gives them for the replacement), or, when after is of another length
// (empty), that they are gone. Only the pointers are compared, never
// followed.
void RemapOutlineEntries(IQD_App* app, IQD_Base_Document* document, const OutlineEntriesBefore& before,
                         const std::vector<XK::COutline*>& after);
