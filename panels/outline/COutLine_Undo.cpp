/*
 * Restores an outline entry from one of two stored XML texts and keeps raw entry pointers held by
 * undo items usable when entries are re-read, deleted or moved. Undo and redo share one path: list
 * the entries below, capture them, read the text into the same entry, list again, remap old to
 * new, then refresh the panel. The capture must come before the read, which replaces the child
 * objects.
 */
#include "panels/outline/COutLine_Undo.h"

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "ofd/document/COutline.h"
#include "panels/CQD_PanelProxyBase.h"
#include "panels/PanelDocument.h"
#include "panels/outline/CQD_OFD_OutlinePanel.h"

namespace {

QString KeyOf(XK::COutline* entry) { return QString::fromStdString(entry ? entry->ToXmlString({}) : std::string()); }

}  // namespace

std::vector<XK::COutline*> OutlineSubtree(XK::COutline* entry) {
    std::vector<XK::COutline*> entries;
    if (!entry) return entries;
    std::vector<XK::COutline*> pending{entry};
    while (!pending.empty()) {
        XK::COutline* next = pending.back();
        pending.pop_back();
        entries.push_back(next);
        // Pushed last to first so that the first child is popped next: A with children B and C,
        // and D under B, comes out as A, B, D, C. Remapping pairs two such lists by index, so this
        // order matters.
        for (int i = next->GetChildCount() - 1; i >= 0; --i)
            if (XK::COutline* child = next->GetChild(i)) pending.push_back(child);
    }
    return entries;
}

OutlineEntriesBefore CaptureOutlineEntries(std::vector<XK::COutline*> entries) {
    OutlineEntriesBefore captured;
    captured.keys.reserve(entries.size());
    for (XK::COutline* entry : entries) captured.keys.push_back(KeyOf(entry));
    captured.entries = std::move(entries);
    return captured;
}

void RemapOutlineEntries(IQD_App* app, IQD_Base_Document* document, const OutlineEntriesBefore& before,
                         const std::vector<XK::COutline*>& after) {
    IUndoMgr* undo = app ? app->GetUndoMgr() : nullptr;
    if (!undo || !document) return;
    // Three entries before and three after pair up by index; three before and an empty list, as on
    // deletion, send null for each.
    const bool replaced = after.size() == before.entries.size();
    for (size_t i = 0; i < before.entries.size(); ++i)
        undo->RemapOutline(document, before.entries[i], before.keys[i], replaced ? after[i] : nullptr);
}

COutLine_Undo::COutLine_Undo(IQD_App* app, IQD_Base_Document* document, XK::COutline* entry, std::string before,
                             std::string after, int kind)
    : m_app(app),
      m_document(document),
      m_entry(entry),
      m_key(KeyOf(entry)),
      m_before(std::move(before)),
      m_after(std::move(after)),
      m_kind(kind) {}

void COutLine_Undo::Undo() { Restore(m_before); }

void COutLine_Undo::Redo() { Restore(m_after); }

void COutLine_Undo::RemapOutline(XK::CSerialObject* oldObject, const QString& /*key*/,
                                 XK::CSerialObject* newObject) {
    if (!m_entry || oldObject != m_entry) return;
    // A null replacement leaves m_entry null, which turns later Undo and Redo calls into no-ops.
    m_entry = dynamic_cast<XK::COutline*>(newObject);
}

void COutLine_Undo::Restore(const std::string& snapshot) {
    // Deleted or replaced by a move since: nothing to act on.
    if (!m_entry || snapshot.empty()) return;
    XK::COutline* entry = m_entry;
    // Reading replaces the child entries: the items that name them follow
    // the new ones (the same tree read back), or let them go.
    std::vector<XK::COutline*> children = OutlineSubtree(entry);
    // The entry itself is always first in the list and is read in place, so its pointer stays
    // valid and must not be remapped.
    children.erase(children.begin());
    const OutlineEntriesBefore childrenBefore = CaptureOutlineEntries(std::move(children));
    if (!entry->FromXmlString(snapshot)) return;
    std::vector<XK::COutline*> childrenAfter = OutlineSubtree(entry);
    childrenAfter.erase(childrenAfter.begin());
    RemapOutlineEntries(m_app, m_document, childrenBefore, childrenAfter);

    auto* page = dynamic_cast<CQD_OFD_OutlinePanelWidget*>(FindDocumentPanel(m_app, m_document, kOutlinePanel));
    // The tree's items still hold pointers to the old children until this rebuilds them.
    if (page) page->RefreshEntry(entry);
}
