// The process-wide registry of open OFD documents.
//
// Model objects do not point back to their document: each keeps the key of
// its document (32 lower-case hexadecimal digits of a fresh GUID) and asks the
// registry whenever it needs the document, its parser or its part streams.
// The registry owns each registered document through a shared pointer, and
// keeps a per-document cache of decoded images under a memory budget derived
// from the machine's physical memory.
//
// Threads: every operation may be called from any thread. The document map
// and the bitmap cache each have their own lock word; no operation holds both,
// and calls into a document run after the map's word is released, so a
// document may call back into the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/CWrapBitmap.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CDiagnostics;
class CDocument;

class CDocumentRegistry {
public:
    CDocumentRegistry();
    ~CDocumentRegistry();
    CDocumentRegistry(const CDocumentRegistry&) = delete;
    CDocumentRegistry& operator=(const CDocumentRegistry&) = delete;

    // A new key; empty when no GUID can be made.
    std::string NewDocumentKey();

    // Takes ownership of the document under the key. A key already in use
    // keeps its document and the new one is destroyed; false then, and for
    // an empty key or a null document.
    bool Register(const std::string& key, CDocument* document);
    bool Register(const std::string& key, std::shared_ptr<CDocument> document);
    // Removes the entry; the document goes with its last shared pointer.
    void Unregister(const std::string& key);
    // Unregister, then drop the document's cached bitmaps.
    void CloseDocument(const std::string& key);
    // Drops every document (library stop: documents own parsed XML, which
    // must go before libxml2's global clean-up).
    void Clear();

    CDocument* Find(const std::string& key);
    std::shared_ptr<CDocument> FindShared(const std::string& key);

    // Modes: 0 the Document.xml flag; 1 the modified flag; 2 modified then
    // Document.xml; 3 the DocBody flag (which also marks the parser, so that
    // OFD.xml is rewritten); 4 modified, Document.xml, then DocBody. Any other
    // mode acts as 1.
    void SetModified(const std::string& key, bool value, int mode = 1);
    void MarkDocInfoChanged(const std::string& key, uint32_t bits);
    // The document's next object ID; -1 for an empty or unregistered key.
    int64_t NewUnitID(const std::string& key);

    // The diagnostics record of the package the document belongs to; null
    // for an unknown key or a document without parser.
    std::shared_ptr<CDiagnostics> GetDiagnostics(const std::string& key);

    // A new stream over an existing part (decrypted when the package is
    // protected); null when absent.
    IFileStream* OpenPart(const std::string& key, const std::wstring& path);
    // With fromAdded 1 the stream added with AddPartStream, otherwise the
    // part from the package; empty when absent.
    CStreamRef OpenPartShared(const std::string& key, const std::wstring& path, int fromAdded);
    void AddPartStream(const std::string& key, const std::wstring& path, const CStreamRef& stream);
    // The second stream map, for files that signatures refer to.
    void AddReferencedStream(const std::string& key, const std::wstring& path,
                             const CStreamRef& stream);
    CStreamRef OpenReferencedStream(const std::string& key, const std::wstring& path);
    bool MarkPartDeleted(const std::string& key, const std::wstring& path);
    bool UnmarkPartDeleted(const std::string& key, const std::wstring& path);
    void MarkUnknownContent(const std::string& key, bool value);
    // As MarkUnknownContent, but nothing for element nodes (type 1).
    void MarkUnknownNode(const std::string& key, int nodeType, bool value);

    // Bitmap cache.
    std::shared_ptr<CWrapBitmap> GetBitmap(const std::string& key, uint32_t resourceId);
    // Caches the bitmap; an ID already cached keeps its first bitmap. Only a
    // registered document caches bitmaps (a closed one would never drop
    // them). The cache's operations other than this one need only a
    // non-empty key, so that CloseDocument can clear after Unregister.
    void AddBitmap(const std::string& key, uint32_t resourceId,
                   std::shared_ptr<CWrapBitmap> bitmap);
    void RemoveBitmap(const std::string& key, uint32_t resourceId);
    void ClearBitmaps(const std::string& key);
    // Trims when the key's document holds more than 50 bitmaps and the cache
    // at least 102,400,000 bytes, or when the cache holds at least the
    // budget; removes bitmaps (any document) until the total is below
    // 102,400,000 bytes, or below the budget when that is smaller.
    void TrimBitmapCache(const std::string& key);
    uint64_t GetBitmapBytes();

    // The budget rule, for a machine with the given physical memory (0 when
    // it is unknown).
    static uint64_t BitmapBudgetFor(uint64_t physicalMemory);
    // Replaces the measured physical memory (tests); 0 means unknown.
    void SetPhysicalMemoryForTest(uint64_t bytes);

private:
    // The trim itself; the cache's word is held. Removed bitmaps go to
    // dropped, so that they are destroyed after the word is released.
    void TrimLocked(const std::string& key, std::vector<std::shared_ptr<CWrapBitmap>>& dropped);

    LockWordPtr m_documentsLock;
    std::unordered_map<std::string, std::shared_ptr<CDocument>> m_documents;
    LockWordPtr m_bitmapLock;
    std::unordered_map<std::string, std::unordered_map<uint32_t, std::shared_ptr<CWrapBitmap>>>
        m_bitmaps;
    uint64_t m_bitmapBytes = 0;  // 64-bit: many large bitmaps overflow 32 bits
    uint64_t m_budget = 0;       // computed at the first trim
    bool m_budgetKnown = false;
    uint64_t m_physicalOverride = 0;
    bool m_hasPhysicalOverride = false;
};

// The process-wide registry; never null.
CDocumentRegistry* GetDocumentRegistry();

}  // namespace XK
