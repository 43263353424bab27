// The locks of a package archive and of its entry streams.
//
// They are held across reading and inflating entries (file reads,
// decompression, allocation), so a thread that waits for one sleeps in the
// kernel instead of spinning. Lock order: the package archive's lock, then
// the zip archive's own; code under either never takes the first again.
#pragma once

#include <memory>
#include <mutex>

namespace XK {

// Shared by a package archive and the entry streams opened from it, which
// may outlive it.
using SharedArchiveLock = std::shared_ptr<std::mutex>;
inline SharedArchiveLock NewArchiveLock() { return std::make_shared<std::mutex>(); }

// Holds the lock for its scope; a null lock means no locking.
class CArchiveLockGuard {
public:
    explicit CArchiveLockGuard(std::mutex* lock) : m_lock(lock) {
        if (m_lock) m_lock->lock();
    }
    ~CArchiveLockGuard() {
        if (m_lock) m_lock->unlock();
    }
    CArchiveLockGuard(const CArchiveLockGuard&) = delete;
    CArchiveLockGuard& operator=(const CArchiveLockGuard&) = delete;

private:
    std::mutex* m_lock;
};

}  // namespace XK
