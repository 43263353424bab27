/*
 * Collects new documents under registry keys and writes them as one package in three steps. Start
 * prepares the save context over the output, Continue writes the parts of each document still
 * registered and then OFD.xml, and Close completes or discards the archive. The key list sets the
 * order of the documents and Close empties it, so Continue has to run before Close. A failure
 * while Continue is writing is remembered: further calls to Continue fail at once and Close drops
 * the archive.
 */
#include "ofd/package/CWriteCreator.h"

#include <climits>
#include <new>
#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/EntryFile_p.h"

namespace XK {

CWriteCreator::CWriteCreator() = default;

CWriteCreator::~CWriteCreator() { Close(); }

CWriteCreator* CreateWriteCreator() { return new (std::nothrow) CWriteCreator(); }

CDocument* CWriteCreator::NewDocument(int index) {
    if (m_documentsMade == INT_MAX) return nullptr;
    CDocumentRegistry* registry = GetDocumentRegistry();
    std::string key = registry->NewDocumentKey();
    if (key.empty()) return nullptr;

    auto* document = new (std::nothrow) CDocument();
    if (!document) return nullptr;
    document->SetDocumentKey(key);
    // Sets the DocBody, Document.xml and modified flags and the folder
    // "Doc_N". N counts the documents made here rather than the position,
    // so that a document inserted before others gets a folder of its own.
    document->InitNew(m_documentsMade);
    if (!registry->Register(key, document)) return nullptr;
    // Counted only after registration, so a failed attempt uses up no folder number. With three
    // documents made, one inserted at index 0 gets number 3 and still comes first in the key list.
    ++m_documentsMade;

    if (index < 0 || static_cast<size_t>(index) >= m_keys.size()) {
        m_keys.push_back(key);
    } else {
        m_keys.insert(m_keys.begin() + index, key);
    }
    return registry->Find(key);
}

int CWriteCreator::Start(IFileStream* output, const SaveOptions& options) {
    if (!output) return kCreatorFailed;
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForOutput(output));
    // The context stays local until every check has passed, so a failed Start leaves the members
    // as they were.
    if (!context || !context->HasZipWriter() || !context->SetOutput(output)) return kCreatorFailed;
    m_context = std::move(context);
    m_output = CStreamRef::Share(output);
    m_options = options;
    m_continueFailed = false;
    return kCreatorStarted;
}

int CWriteCreator::Continue() {
    if (!m_context || m_continueFailed) return kCreatorFailed;
    auto fail = [this] {
        m_continueFailed = true;
        return kCreatorFailed;
    };
    if (m_keys.empty()) return fail();
    XmlDocumentPtr entryFile(NewEntryFile(std::wstring()));
    if (!entryFile) return fail();
    XmlNodePtr root = XmlGetRootElement(entryFile.get());

    CDocumentRegistry* registry = GetDocumentRegistry();
    int written = 0;
    for (const std::string& key : m_keys) {
        // The shared pointer holds the document through its turn. A key no longer registered is
        // skipped, and Continue fails if that leaves nothing written.
        std::shared_ptr<CDocument> document = registry->FindShared(key);
        if (!document) continue;
        if (!AppendDocBody(root, document.get(), m_context.get())) return fail();
        document->WritePart(m_context.get());
        DeleteMarkedParts(document.get(), m_context.get());
        ++written;
    }
    if (written == 0) return fail();
    if (!WriteEntryFile(m_context.get(), entryFile.get(), L"OFD.xml")) return fail();
    return kCreatorDone;
}

void CWriteCreator::UnregisterDocuments() {
    CDocumentRegistry* registry = GetDocumentRegistry();
    for (const std::string& key : m_keys) registry->CloseDocument(key);
    m_keys.clear();
}

int CWriteCreator::Close() {
    // The documents end with the save.
    UnregisterDocuments();
    int result = kCreatorDone;
    // Without a context, before Start or on a second call, there is nothing to finish and the
    // result is kCreatorDone.
    if (m_context) {
        if (m_continueFailed) {
            // Discarded: a new archive with only some parts is no package.
            m_context.reset();
            result = kCreatorFailed;
        } else {
            if (!m_context->Finish()) result = kCreatorFailed;
            m_context.reset();
        }
    }
    m_output.Reset();
    return result;
}

}  // namespace XK
