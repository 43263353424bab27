/*
 * Keeps what is needed to take an attachment out of a document and put it back, for one step of
 * the undo list. The constructor copies the entry's fields and bytes, so a later restore needs
 * nothing from the original entry. Undo and Redo are mirror images: the recorded kind decides
 * which of them removes the entry and which inserts it. An inserted entry has its own ID, so a
 * restore also re-points the GotoA actions that name the old ID and passes the change on to the
 * undo items. The ID held here therefore follows the entry through repeated undo and redo.
 */
#include "panels/attachments/CFA_PanelUndo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QDir>
#include <QFile>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/SafeSave.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "panels/attachments/CQD_OFD_FA_Instance.h"

namespace {

// Bytes moved per read in both kinds of copy; 2.5 MiB goes as two full blocks and one of half a
// MiB.
constexpr size_t kCopyBlock = 1 << 20;
// Copies up to this size are kept in memory, larger ones in a file.
constexpr XK::FileSize kMemoryCopyLimit = XK::CAttachment::kCopyInMemoryLimit;
// Page blocks nest; a hostile page is not followed deeper than this.
constexpr int kMaxBlockDepth = 64;

void LogUndo(const QString& text) { WriteLog(text, QStringLiteral("Attachment")); }

// Re-points the GotoA actions of one object's action list.
int RelinkActions(XK::CActions* actions, uint32_t oldId, uint32_t newId) {
    int count = 0;
    for (int i = 0; actions && i < actions->GetCount(); ++i) {
        XK::CAction* action = actions->GetAction(i);
        // The type has to be tested before the static_cast below, which checks nothing itself.
        if (!action || action->GetType() != XK::kActionGotoA) continue;
        auto* goto_a = static_cast<XK::CActionGotoA*>(action);
        if (goto_a->GetAttachID() != oldId) continue;
        goto_a->SetAttachID(newId);
        ++count;
    }
    return count;
}

// Declared ahead because the walk is mutually recursive: a container visits its objects, and a
// page block is again a container.
int RelinkObject(XK::CGraphicObject* object, uint32_t oldId, uint32_t newId, int depth);

// Serves layers, page blocks and annotation appearances alike; a null holder counts as empty.
// Depth is passed on unchanged and grows only on entering a page block.
template <typename Container>
int RelinkObjects(const Container* holder, uint32_t oldId, uint32_t newId, int depth) {
    int count = 0;
    for (int i = 0; holder && i < holder->GetObjectCount(); ++i)
        count += RelinkObject(holder->GetObject(i), oldId, newId, depth);
    return count;
}

int RelinkObject(XK::CGraphicObject* object, uint32_t oldId, uint32_t newId, int depth) {
    // Objects directly in a layer have depth 0 and those in a block there depth 1. Depth 64 is
    // still handled; anything deeper keeps its old ID and adds nothing to the count.
    if (!object || depth > kMaxBlockDepth) return 0;
    if (object->GetObjectKind() == XK::kObjectPageBlock)
        return RelinkObjects(static_cast<XK::CPageBlockObject*>(object), oldId, newId, depth + 1);
    auto* unit = dynamic_cast<XK::CGraphicUnit*>(object);
    return unit ? RelinkActions(unit->GetActions(), oldId, newId) : 0;
}

}  // namespace

// With a null entry the item keeps no fields and no content. The entry pointer itself is not
// stored, only its ID and values.
CFA_PanelUndo::CFA_PanelUndo(IQD_App* app, IQD_Base_Document* document, XK::CAttachment* entry, int row, int kind)
    : m_app(app), m_document(document), m_kind(kind), m_row(row) {
    if (!entry) return;
    m_id = entry->GetID();
    CaptureFields(entry);
    XK::CStreamRef stream = entry->OpenFileStreamShared();
    if (stream) m_content = KeepCopy(stream.Get());
    if (!m_content && m_usage != L"external") LogUndo(QStringLiteral("attachment %1 kept without content").arg(m_id));
}

CFA_PanelUndo::~CFA_PanelUndo() = default;

// Leaves the ID alone; both callers set it themselves.
void CFA_PanelUndo::CaptureFields(XK::CAttachment* entry) {
    m_format = entry->GetFormat();
    m_name = entry->GetName();
    m_usage = entry->GetUsage();
    // Kept as read: other producers write fractions of a kilobyte.
    m_size = entry->GetSize();
    m_creationDate = entry->GetCreationDate();
    m_modDate = entry->GetModDate();
}

// Gives a complete copy or an empty reference, never a partial one.
XK::CStreamRef CFA_PanelUndo::KeepCopy(XK::IFileStream* stream) {
    if (!stream) return {};
    const XK::FileSize size = stream->GetSize();
    if (size < 0) return {};
    if (size <= kMemoryCopyLimit) {
        // At least one byte is requested because malloc(0) may return null, which would make an
        // empty attachment look like a failed allocation.
        auto* buffer = static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, static_cast<size_t>(size))));
        if (!buffer) return {};
        for (XK::FileSize offset = 0; offset < size;) {
            const size_t want = static_cast<size_t>(std::min<XK::FileSize>(kCopyBlock, size - offset));
            if (!XK::ReadExact(stream, buffer + offset, offset, want)) {
                std::free(buffer);
                return {};
            }
            offset += static_cast<XK::FileSize>(want);
        }
        return XK::CreateMemoryStreamShared(buffer, static_cast<size_t>(size), true);
    }
    // A large copy goes to a private file that is unlinked once opened: the
    // open stream keeps its bytes, nothing stays on disk by name.
    const QString folder = CreateTempDir();
    if (folder.isEmpty()) return {};
    const QString path = QDir(folder).filePath(QStringLiteral("kept"));
    XK::CStreamRef kept;
    {
        // Through the checked writer: a copy short of its bytes is no copy.
        XK::CSafeFile file;
        // Mode 0600 lets only the owner read or write the copy while it still has a name.
        bool written = file.Open(QFile::encodeName(path).toStdString(), XK::SafeTargetRule::kKeepExisting,
                                 XK::SafeFileSync::kUnsynced, 0600);
        std::unique_ptr<char[]> block(new char[kCopyBlock]);
        for (XK::FileSize offset = 0; written && offset < size;) {
            const size_t want = static_cast<size_t>(std::min<XK::FileSize>(kCopyBlock, size - offset));
            written = XK::ReadExact(stream, block.get(), offset, want) && file.Write(block.get(), want);
            offset += static_cast<XK::FileSize>(want);
        }
        // The copy is opened only after a successful commit; a failed read, write or commit all
        // end in Cancel and an empty result.
        written = written && file.Commit();
        if (!written) file.Cancel();
        if (written) kept = XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), XK::kFileReadOnly));
    }
    // Reached on success and failure alike. It has to come after the open above, which needs the
    // path, and after the scope that ends the writer.
    RemoveDirRecursive(folder);
    return kept;
}

// Null for a document that is not OFD, which turns Undo and Redo into no-ops.
XK::CDocument* CFA_PanelUndo::SdkDocument() const {
    auto* document = dynamic_cast<IQD_OFD_Document*>(m_document);
    return document ? document->GetSdkDocument() : nullptr;
}

// Looked up at each use; on null the callers still change the document and only leave out the
// panel.
CQD_OFD_FA_Instance* CFA_PanelUndo::Module() const {
    return m_app ? dynamic_cast<CQD_OFD_FA_Instance*>(m_app->FindInstance(QStringLiteral("OFD_FileAttachment")))
                 : nullptr;
}

// For an added attachment with ID 7, Undo removes 7; if Redo then inserts it as 9, the ID becomes
// 9 and the next Undo looks for 9.
void CFA_PanelUndo::Undo() {
    XK::CDocument* document = SdkDocument();
    if (!document) return;
    if (m_kind == kAdded)
        RemoveRecordedAttachment(document);
    else
        m_id = RestoreRecordedAttachment(document);
}

void CFA_PanelUndo::Redo() {
    XK::CDocument* document = SdkDocument();
    if (!document) return;
    if (m_kind == kAdded)
        m_id = RestoreRecordedAttachment(document);
    else
        RemoveRecordedAttachment(document);
}

// Searches by ID because positions in the list may have shifted since recording. Invisible entries
// are passed over, and without a match nothing changes.
void CFA_PanelUndo::RemoveRecordedAttachment(XK::CDocument* document) {
    XK::CAttachments* list = document->GetAttachments();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        XK::CAttachment* entry = list->GetAttachment(i);
        if (!entry || !entry->IsVisible() || entry->GetID() != m_id) continue;
        list->RemoveAttachment(i);
        if (CQD_OFD_FA_Instance* module = Module()) module->RemoveAttachmentFromPanel(m_id);
        return;
    }
}

// Returns the ID the item should hold from now on: the new entry's, or the unchanged old one if no
// entry could be made, so callers can assign it either way. The recorded row only places the entry
// in the panel.
uint32_t CFA_PanelUndo::RestoreRecordedAttachment(XK::CDocument* document) {
    XK::CAttachments* list = document->GetAttachments();
    if (!list) list = document->CreateAttachments();
    XK::CAttachment* entry = list ? list->InsertAttachment(-1) : nullptr;
    if (!entry) {
        LogUndo(QStringLiteral("attachment %1 not put back: no new ID").arg(m_id));
        return m_id;
    }
    entry->SetName(m_name);
    entry->SetFormat(m_format);
    entry->SetUsage(m_usage);
    entry->SetCreationDate(m_creationDate);
    entry->SetModDate(m_modDate);
    entry->SetSize(m_size);
    entry->SetVisible(true);
    // The entry shares the kept bytes; they are never written to.
    if (m_content) entry->SetFileData(m_content.Get()->Retain(), m_name, m_format);
    if (CQD_OFD_FA_Instance* module = Module()) module->ShowAttachmentInPanelAt(entry, m_row);
    // Saved first, since the remapping below can overwrite the member. Until then the member must
    // keep the old ID, because RemapAnnot compares against it.
    const uint32_t oldId = m_id;
    const uint32_t newId = entry->GetID();
    RelinkGotoAActions(document, oldId, newId);
    // Without an undo manager this item remaps at least itself.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr)
        undo->RemapAnnot(m_document, oldId, entry);
    else
        RemapAnnot(oldId, entry);
    return newId;
}

// Acts only if this item holds the old ID, so items for other attachments stay as they are. The
// fields are read again from the new entry.
void CFA_PanelUndo::RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) {
    auto* entry = dynamic_cast<XK::CAttachment*>(newObject);
    if (!entry || oldId != m_id) return;
    CaptureFields(entry);
    m_id = entry->GetID();
    // The restored entry's bytes are the same as this item's: share them
    // rather than hold a second copy.
    if (XK::CStreamRef stream = entry->OpenFileStreamShared()) m_content = stream;
}

// Covers page layers and the appearances of page annotations, and returns the number of actions
// changed. Equal IDs return at once, as there is nothing to re-point.
int CFA_PanelUndo::RelinkGotoAActions(XK::CDocument* document, uint32_t oldId, uint32_t newId) {
    if (!document || oldId == newId) return 0;
    int count = 0;
    XK::CAnnotations* annotations = document->GetAnnotations();
    for (int p = 0; p < document->GetPageCount(); ++p) {
        XK::CPage* page = document->GetPage(p);
        if (!page) continue;
        for (int l = 0; l < page->GetLayerCount(); ++l) count += RelinkObjects(page->GetLayer(l), oldId, newId, 0);
        XK::CAnnots* annots = annotations ? annotations->GetPageAnnots(p) : nullptr;
        for (int a = 0; annots && a < annots->GetAnnotCount(); ++a) {
            XK::CAnnot* annot = annots->GetAnnot(a);
            if (annot) count += RelinkObjects(annot->GetAppearance(), oldId, newId, 0);
        }
    }
    return count;
}
