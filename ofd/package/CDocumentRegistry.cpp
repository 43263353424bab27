/*
 * Maps string keys to open documents and caches bitmaps per document key and resource ID. The two
 * maps have separate locks that are never held together. Operations on a document take a shared
 * reference under the map's lock, release the lock and only then call the document, so it stays
 * alive even if it is unregistered meanwhile. A running byte total follows the cached bitmaps, and
 * trimming compares it with a budget derived from physical memory. Whatever is removed from either
 * map is moved out under the lock and destroyed after it.
 */
#include "ofd/package/CDocumentRegistry.h"

#include <unistd.h>

#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

// Trimming stops once the cache holds less than this.
constexpr uint64_t kBitmapFloor = 102'400'000;
// Machines with more physical memory than this get the fixed budget.
constexpr uint64_t kLargeMachine = 1'024'000'000;
// The budget jumps at the limit: exactly 1,024,000,000 bytes of memory still take the 0.4 factor
// and give 409,600,006, while one byte more gives this value.
constexpr uint64_t kLargeMachineBudget = 921'600'000;
// Assumed when the physical memory cannot be measured.
constexpr uint64_t kAssumedPhysicalMemory = 921'600'000;
// A document with more cached bitmaps than this may be trimmed even while
// the cache is under the budget.
constexpr size_t kPerDocumentThreshold = 50;

// Returns 0 when either value is unavailable, which BitmapBudgetFor takes as unknown. Both factors
// are widened before multiplying, so the product does not overflow where long has 32 bits.
uint64_t MeasurePhysicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

CDocumentRegistry::CDocumentRegistry()
    : m_documentsLock(NewLockWord()), m_bitmapLock(NewLockWord()) {}

// Clearing here makes the registry's references go while both maps and locks still exist, since a
// document's destructor may call back into the registry.
CDocumentRegistry::~CDocumentRegistry() { Clear(); }

std::string CDocumentRegistry::NewDocumentKey() { return NewGuidString(); }

// Takes ownership of the raw pointer at once. When the key is empty or already in use the document
// is deleted before this returns, so the caller must not touch it after false, nor pass a pointer
// that another shared_ptr owns.
bool CDocumentRegistry::Register(const std::string& key, CDocument* document) {
    return Register(key, std::shared_ptr<CDocument>(document));
}

bool CDocumentRegistry::Register(const std::string& key, std::shared_ptr<CDocument> document) {
    if (key.empty() || !document) return false;
    bool inserted = false;
    {
        CSpinLockGuard guard(m_documentsLock.get());
        // try_emplace leaves an existing entry alone: the first document registered under a key
        // stays, and the second call returns false.
        inserted = m_documents.try_emplace(key, document).second;
    }
    // A refused document dies here, outside the lock, when the caller held no
    // other reference to it.
    return inserted;
}

void CDocumentRegistry::Unregister(const std::string& key) {
    if (key.empty()) return;
    std::shared_ptr<CDocument> removed;
    {
        CSpinLockGuard guard(m_documentsLock.get());
        auto it = m_documents.find(key);
        if (it == m_documents.end()) return;
        removed = std::move(it->second);
        m_documents.erase(it);
    }
    // The document's destructor runs without the map's word, so it may use
    // the registry.
}

// Unregistering comes first because AddBitmap refuses keys without a document; in the other order,
// new bitmaps could be cached between the two steps. Unregister alone leaves the document's
// bitmaps in the cache.
void CDocumentRegistry::CloseDocument(const std::string& key) {
    if (key.empty()) return;
    Unregister(key);
    ClearBitmaps(key);
}

void CDocumentRegistry::Clear() {
    std::unordered_map<std::string, std::shared_ptr<CDocument>> documents;
    {
        CSpinLockGuard guard(m_documentsLock.get());
        documents.swap(m_documents);
    }
    std::unordered_map<std::string, std::unordered_map<uint32_t, std::shared_ptr<CWrapBitmap>>>
        bitmaps;
    {
        CSpinLockGuard guard(m_bitmapLock.get());
        bitmaps.swap(m_bitmaps);
        // The total is reset under the same lock as the swap, so it never disagrees with the map
        // that other threads see.
        m_bitmapBytes = 0;
    }
    // Both maps die here, outside the locks.
}

// The result carries no reference: it is valid only while the registry or someone else holds the
// document. FindShared is the choice when another thread may close it.
CDocument* CDocumentRegistry::Find(const std::string& key) {
    if (key.empty()) return nullptr;
    CSpinLockGuard guard(m_documentsLock.get());
    auto it = m_documents.find(key);
    return it == m_documents.end() ? nullptr : it->second.get();
}

// The reference is copied while the lock is held, so a concurrent Unregister cannot destroy the
// document between lookup and use.
std::shared_ptr<CDocument> CDocumentRegistry::FindShared(const std::string& key) {
    if (key.empty()) return {};
    CSpinLockGuard guard(m_documentsLock.get());
    auto it = m_documents.find(key);
    return it == m_documents.end() ? nullptr : it->second;
}

// The mode picks which flags take the value: 0 the document root, 2 the document and its root, 3
// the document body, 4 all three. Any other mode, 1 included, sets the document's own flag only.
// Flags outside the chosen mode keep their state.
void CDocumentRegistry::SetModified(const std::string& key, bool value, int mode) {
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return;
    switch (mode) {
        case 0:
            document->SetDocRootModified(value);
            break;
        case 2:
            document->SetModified(value);
            document->SetDocRootModified(value);
            break;
        case 3:
            document->SetDocBodyModified(value);
            break;
        case 4:
            document->SetModified(value);
            document->SetDocRootModified(value);
            document->SetDocBodyModified(value);
            break;
        default:
            document->SetModified(value);
            break;
    }
}

void CDocumentRegistry::MarkDocInfoChanged(const std::string& key, uint32_t bits) {
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return;
    if (CParser* parser = document->GetParser()) parser->MarkDocInfoChanged(bits);
}

// An unknown key gives -1, so callers have to test for it before using the result as an ID.
int64_t CDocumentRegistry::NewUnitID(const std::string& key) {
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return -1;
    return document->NewUnitID();
}

SharedDiagnostics CDocumentRegistry::GetDiagnostics(const std::string& key) {
    std::shared_ptr<CDocument> document = FindShared(key);
    CParser* parser = document ? document->GetParser() : nullptr;
    return parser ? parser->GetDiagnostics() : nullptr;
}

IFileStream* CDocumentRegistry::OpenPart(const std::string& key, const std::wstring& path) {
    if (path.empty()) return nullptr;
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return nullptr;
    return document->OpenPartEntry(path);
}

CStreamRef CDocumentRegistry::OpenPartShared(const std::string& key, const std::wstring& path,
                                             int fromAdded) {
    if (path.empty()) return {};
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return {};
    // Only the exact value 1 limits the search to added parts; any other value takes the general
    // lookup.
    if (fromAdded == 1) return document->FindAddedPartStream(path);
    return document->OpenPartStream(path);
}

void CDocumentRegistry::AddPartStream(const std::string& key, const std::wstring& path,
                                      const CStreamRef& stream) {
    if (path.empty() || !stream) return;
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return;
    document->AddPartStream(path, stream);
}

// Referenced streams are kept in the document's signature streams, apart from the parts
// AddPartStream adds, so OpenReferencedStream is the call that reads them back.
void CDocumentRegistry::AddReferencedStream(const std::string& key, const std::wstring& path,
                                            const CStreamRef& stream) {
    if (path.empty() || !stream) return;
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return;
    document->SetSignatureStream(path, stream);
}

CStreamRef CDocumentRegistry::OpenReferencedStream(const std::string& key,
                                                   const std::wstring& path) {
    if (path.empty()) return {};
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return {};
    return document->GetSignatureStream(path);
}

bool CDocumentRegistry::MarkPartDeleted(const std::string& key, const std::wstring& path) {
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return false;
    return document->MarkPartDeleted(path);
}

bool CDocumentRegistry::UnmarkPartDeleted(const std::string& key, const std::wstring& path) {
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return false;
    return document->UnmarkPartDeleted(path);
}

void CDocumentRegistry::MarkUnknownContent(const std::string& key, bool value) {
    std::shared_ptr<CDocument> document = FindShared(key);
    if (!document) return;
    if (CParser* parser = document->GetParser()) parser->MarkUnknownContent(value);
}

void CDocumentRegistry::MarkUnknownNode(const std::string& key, int nodeType, bool value) {
    // Unknown elements are reported by the readers themselves; only other
    // node kinds (attributes, text) arrive here.
    if (nodeType == 1) return;
    MarkUnknownContent(key, value);
}

// Returns a shared reference, so a bitmap in use survives being trimmed or removed from the cache.
std::shared_ptr<CWrapBitmap> CDocumentRegistry::GetBitmap(const std::string& key,
                                                          uint32_t resourceId) {
    if (key.empty()) return {};
    CSpinLockGuard guard(m_bitmapLock.get());
    auto doc = m_bitmaps.find(key);
    if (doc == m_bitmaps.end()) return {};
    auto it = doc->second.find(resourceId);
    return it == doc->second.end() ? nullptr : it->second;
}

void CDocumentRegistry::AddBitmap(const std::string& key, uint32_t resourceId,
                                  std::shared_ptr<CWrapBitmap> bitmap) {
    if (!bitmap) return;
    // Only registered documents cache bitmaps: a bitmap stored for a document
    // that is already closed would never be dropped. The map's word is
    // released before the cache's is taken.
    if (!FindShared(key)) return;
    std::shared_ptr<CWrapBitmap> refused;
    {
        CSpinLockGuard guard(m_bitmapLock.get());
        auto& bitmaps = m_bitmaps[key];
        // The first bitmap stored for a resource stays, and the total grows only when an entry was
        // really inserted; counting a refused one would inflate it for good.
        if (bitmaps.try_emplace(resourceId, bitmap).second)
            m_bitmapBytes += bitmap->GetMemoryUsage();
        else
            refused = std::move(bitmap);
    }
}

void CDocumentRegistry::RemoveBitmap(const std::string& key, uint32_t resourceId) {
    if (key.empty()) return;
    std::shared_ptr<CWrapBitmap> removed;
    {
        CSpinLockGuard guard(m_bitmapLock.get());
        auto doc = m_bitmaps.find(key);
        if (doc == m_bitmaps.end()) return;
        auto it = doc->second.find(resourceId);
        if (it == doc->second.end()) return;
        removed = std::move(it->second);
        doc->second.erase(it);
        // Subtracts what AddBitmap added, so the total stays exact as long as a bitmap reports the
        // same size for as long as it is cached.
        m_bitmapBytes -= removed->GetMemoryUsage();
    }
}

void CDocumentRegistry::ClearBitmaps(const std::string& key) {
    if (key.empty()) return;
    std::unordered_map<uint32_t, std::shared_ptr<CWrapBitmap>> removed;
    {
        CSpinLockGuard guard(m_bitmapLock.get());
        auto doc = m_bitmaps.find(key);
        if (doc == m_bitmaps.end()) return;
        removed.swap(doc->second);
        m_bitmaps.erase(doc);
        // The sizes are summed from the swapped-out map, still under the lock, so that entries and
        // total change together for other threads.
        for (const auto& entry : removed) m_bitmapBytes -= entry.second->GetMemoryUsage();
    }
}

void CDocumentRegistry::TrimBitmapCache(const std::string& key) {
    if (key.empty()) return;
    // The cache lets go of the bitmaps under its word; the last references
    // (and with them the pixel buffers) are dropped after it is released.
    std::vector<std::shared_ptr<CWrapBitmap>> dropped;
    // Must stay declared after dropped: locals are destroyed in reverse order, so the lock is
    // released before the bitmaps are freed.
    CSpinLockGuard guard(m_bitmapLock.get());
    TrimLocked(key, dropped);
}

// The caller must hold the bitmap lock. The key only helps to decide whether to trim; the bitmaps
// that go may belong to any document.
void CDocumentRegistry::TrimLocked(const std::string& key,
                                   std::vector<std::shared_ptr<CWrapBitmap>>& dropped) {
    // Memory is measured at the first trim and the budget kept from then on, until
    // SetPhysicalMemoryForTest asks for a new one.
    if (!m_budgetKnown) {
        uint64_t physical = m_hasPhysicalOverride ? m_physicalOverride : MeasurePhysicalMemory();
        m_budget = BitmapBudgetFor(physical);
        m_budgetKnown = true;
    }
    auto asking = m_bitmaps.find(key);
    size_t askingCount = asking == m_bitmaps.end() ? 0 : asking->second.size();
    // With 51 bitmaps of the asking document and 150,000,000 bytes cached in all, trimming starts
    // even under a budget of 921,600,000; with 50 it does not. The floor condition keeps many
    // small bitmaps from setting it off.
    bool crowded = askingCount > kPerDocumentThreshold && m_bitmapBytes >= kBitmapFloor;
    if (!crowded && m_bitmapBytes < m_budget) return;

    // Trim to below the floor, or below the budget on a machine whose budget
    // is smaller than the floor.
    uint64_t target = m_budget < kBitmapFloor ? m_budget : kBitmapFloor;
    // Drops in the maps' own unspecified order, not by age or use, and stops as soon as the total
    // is below target. At 120,000,000 bytes in bitmaps of 10,000,000 and a target of 102,400,000,
    // two go and 100,000,000 remain.
    for (auto doc = m_bitmaps.begin(); doc != m_bitmaps.end() && m_bitmapBytes >= target;) {
        auto& bitmaps = doc->second;
        for (auto it = bitmaps.begin(); it != bitmaps.end() && m_bitmapBytes >= target;) {
            // The size has to be read before the move, which leaves the map's pointer null.
            m_bitmapBytes -= it->second->GetMemoryUsage();
            dropped.push_back(std::move(it->second));
            it = bitmaps.erase(it);
        }
        // Emptied documents lose their entry as well. One that still has bitmaps is left only
        // because the target was reached, so the outer loop ends too.
        if (bitmaps.empty())
            doc = m_bitmaps.erase(doc);
        else
            ++doc;
    }
}

uint64_t CDocumentRegistry::GetBitmapBytes() {
    CSpinLockGuard guard(m_bitmapLock.get());
    return m_bitmapBytes;
}

// Zero stands for unknown memory and is replaced by the assumed size, which gives a budget of
// 368,640,005 bytes.
uint64_t CDocumentRegistry::BitmapBudgetFor(uint64_t physicalMemory) {
    if (physicalMemory == 0) physicalMemory = kAssumedPhysicalMemory;
    if (physicalMemory > kLargeMachine) return kLargeMachineBudget;
    // The factor is the single-precision 0.4 (0.4000000059604645), applied in
    // double so that the product is exact enough to truncate.
    return static_cast<uint64_t>(static_cast<double>(physicalMemory) *
                                 static_cast<double>(0.4f));
}

// Forgetting the known budget makes the next trim compute it from the override. An override of 0
// acts like a failed measurement.
void CDocumentRegistry::SetPhysicalMemoryForTest(uint64_t bytes) {
    CSpinLockGuard guard(m_bitmapLock.get());
    m_physicalOverride = bytes;
    m_hasPhysicalOverride = true;
    m_budgetKnown = false;
}

// The one instance is built on the first call, which C++ makes safe across threads. The pointer is
// not the caller's to delete.
CDocumentRegistry* GetDocumentRegistry() {
    static CDocumentRegistry registry;
    return &registry;
}

}  // namespace XK
