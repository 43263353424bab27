#include "ofd/document/CPageAreaScans.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "ofd/package/CPackageArchive.h"
#include "ofd/package/Library.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

namespace {

// Only this much of a page's content part is read for its Area.
constexpr size_t kExcerptSize = 4096;

struct ScanJob {
    const CPageAreaScans* owner = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::thread thread;

    // The scan's own archive: sharing the document's zip when it was given,
    // else opened on the scan's thread, so that reading a large package's
    // zip index is no cost of the thread that starts it.
    std::unique_ptr<CPackageArchive> archive;
    CStreamRef stream;
    std::unique_ptr<getPageAreadata> callback;
    std::shared_ptr<const CReadPageList> pages;
    CPageArea documentArea;
    std::wstring filePath;
};

std::mutex g_jobsMutex;
std::vector<std::shared_ptr<ScanJob>> g_jobs;  // guarded by g_jobsMutex

struct Rect {
    float x, y, width, height;
};

// PhysicalBox ∩ CropBox; an empty CropBox counts as the PhysicalBox. Width
// and height may be negative for disjoint boxes.
Rect VisibleRect(const CPageArea& area) {
    OfdBox physical, crop;
    area.GetBox(kPhysicalBox, physical);
    area.GetBox(kCropBox, crop);
    if (crop.width <= 0 || crop.height <= 0) crop = physical;
    const float left = std::max(physical.x, crop.x);
    const float top = std::max(physical.y, crop.y);
    const float right = std::min(physical.x + physical.width, crop.x + crop.width);
    const float bottom = std::min(physical.y + physical.height, crop.y + crop.height);
    return {left, top, right - left, bottom - top};
}

// Fills the boxes the page's Area lacks from the document PageArea.
void CompleteArea(CPageArea& area, const CPageArea& document) {
    for (int box = kPhysicalBox; box <= kCropBox; ++box) {
        const uint32_t bit = 1u << box;
        if (area.HasAttribute(bit) || !document.HasAttribute(bit)) continue;
        OfdBox value;
        document.GetBox(box, value);
        area.SetBox(box, value);
    }
}

// kMissing: no such part; kNoArea: unreadable, or no Area in the excerpt;
// kSkip: a malformed Area, not reported.
enum class PageResult { kArea, kMissing, kNoArea, kSkip };

// Reads the Area of one page from the head of its content part into area.
// The part is looked up as the package archive looks parts up, so a BaseLoc
// that differs from its entry only in letter case reads that entry.
PageResult ReadPageArea(ScanJob& job, const std::wstring& path, CPageArea& area) {
    CStreamRef entry = CStreamRef::Adopt(job.archive->OpenStoredEntry(path));
    if (!entry) return job.archive->HasEntry(path) ? PageResult::kNoArea : PageResult::kMissing;
    const FileSize size = entry->GetSize();
    if (size <= 0) return PageResult::kNoArea;
    std::string text(std::min<size_t>(static_cast<size_t>(size), kExcerptSize), '\0');
    size_t got = 0;
    if (!entry->ReadBlock(text.data(), 0, text.size(), &got)) return PageResult::kNoArea;
    text.resize(got);

    // An Area after the start of Content belongs to a clip.
    XmlDocumentPtr doc;
    switch (XmlReadHeadChild(text.data(), text.size(), "Area", "Content", doc)) {
        case XmlHeadChild::kFound: break;
        case XmlHeadChild::kAbsent:
        case XmlHeadChild::kCutOff: return PageResult::kNoArea;
        case XmlHeadChild::kIncomplete: return PageResult::kSkip;
    }
    XmlNodePtr root = XmlGetRootElement(doc.get());
    if (!area.Read(root)) return PageResult::kNoArea;
    CompleteArea(area, job.documentArea);
    return PageResult::kArea;
}

// False when the scan is to end.
bool Report(ScanJob& job, int index, std::unique_ptr<CPageArea> area, const Rect& rect) {
    if (job.stop.load(std::memory_order_acquire)) return false;
    const int answer = job.callback->OnPageArea(job.callback->GetTag(), index, std::move(area),
                                                rect.x, rect.y, rect.width, rect.height);
    return answer != kPageAreaScanStop;
}

void RunScan(ScanJob& job) {
    const Rect documentRect = VisibleRect(job.documentArea);
    bool opened = job.archive != nullptr;
    if (!opened) {
        job.archive = std::make_unique<CPackageArchive>();
        opened = job.archive->Open(job.stream.Get());
    }
    // A package whose index does not read reports nothing.
    const size_t pages = job.pages && opened ? job.pages->GetCount() : 0;
    for (size_t i = 0; i < pages; ++i) {
        if (job.stop.load(std::memory_order_acquire)) break;
        const int index = static_cast<int>(i);
        auto area = std::make_unique<CPageArea>();
        const PageResult result = ReadPageArea(job, job.pages->GetPartPath(i), *area);
        if (result == PageResult::kSkip) continue;
        if (result == PageResult::kArea) {
            const Rect rect = VisibleRect(*area);
            if (!Report(job, index, std::move(area), rect)) break;
            continue;
        }
        auto copy = std::make_unique<CPageArea>(job.documentArea);
        if (result == PageResult::kMissing) {
            // A missing part reports the document's PhysicalBox as present.
            OfdBox physical;
            job.documentArea.GetBox(kPhysicalBox, physical);
            copy->SetBox(kPhysicalBox, physical);
        }
        if (!Report(job, index, std::move(copy), documentRect)) break;
    }
    // Everything of the job is released on this thread, before it ends.
    job.archive.reset();
    job.stream.Reset();
    job.callback.reset();
    job.pages.reset();
    job.finished.store(true, std::memory_order_release);
}

// Takes the jobs that match out of the list (all when owner is null), tells
// them to stop and joins them outside the lock.
void StopJobs(const CPageAreaScans* owner) {
    std::vector<std::shared_ptr<ScanJob>> taken;
    {
        std::lock_guard lock(g_jobsMutex);
        auto keep = std::stable_partition(g_jobs.begin(), g_jobs.end(), [&](const auto& job) {
            return owner && job->owner != owner;
        });
        taken.assign(std::make_move_iterator(keep), std::make_move_iterator(g_jobs.end()));
        g_jobs.erase(keep, g_jobs.end());
    }
    for (const auto& job : taken) job->stop.store(true, std::memory_order_release);
    for (const auto& job : taken) {
        if (!job->thread.joinable()) continue;
        if (job->thread.get_id() == std::this_thread::get_id())
            job->thread.detach();  // stopped from its own callback
        else
            job->thread.join();
    }
}

// Joins and drops the jobs that have ended (lock held).
void ReapFinishedLocked() {
    auto done = std::stable_partition(g_jobs.begin(), g_jobs.end(), [](const auto& job) {
        return !job->finished.load(std::memory_order_acquire);
    });
    for (auto it = done; it != g_jobs.end(); ++it)
        if ((*it)->thread.joinable()) (*it)->thread.join();
    g_jobs.erase(done, g_jobs.end());
}

}  // namespace

bool CPageAreaScans::Start(IFileStream* stream, std::unique_ptr<getPageAreadata> callback,
                           std::shared_ptr<const CReadPageList> pages, const CPageArea& documentArea,
                           std::wstring filePath, CPackageArchive* share) {
    if (!stream || !callback || !IsLibraryStarted()) return false;
    // Only the end record is looked for here; the index is read on the
    // scan's thread.
    if (!ZipHasEndRecord(stream)) {
        stream->Release();
        return false;
    }
    auto job = std::make_shared<ScanJob>();
    job->owner = this;
    job->stream = CStreamRef::Adopt(stream);
    job->callback = std::move(callback);
    job->pages = std::move(pages);
    job->documentArea = documentArea;
    job->filePath = std::move(filePath);
    if (share) {
        auto archive = std::make_unique<CPackageArchive>();
        if (archive->OpenSharing(*share)) job->archive = std::move(archive);
    }

    std::lock_guard lock(g_jobsMutex);
    ReapFinishedLocked();
    try {
        // The thread shares the job, so that one detached by a stop from its
        // own callback still has it; the list keeps it until it is joined.
        job->thread = std::thread([job] { RunScan(*job); });
    } catch (const std::system_error&) {
        return false;  // the stream reference and the callback go with the job
    }
    g_jobs.push_back(std::move(job));
    return true;
}

void CPageAreaScans::StopAll() { StopJobs(this); }

void StopAllPageAreaScans() { StopJobs(nullptr); }

size_t GetRunningPageAreaScanCount() {
    std::lock_guard lock(g_jobsMutex);
    return static_cast<size_t>(std::count_if(g_jobs.begin(), g_jobs.end(), [](const auto& job) {
        return !job->finished.load(std::memory_order_acquire);
    }));
}

}  // namespace XK
