#include "ofd/package/CSpinLockGuard.h"

#include <thread>

namespace XK {

CSpinLockGuard::CSpinLockGuard(LockWord* word) : m_word(word) {
    if (!m_word) return;
    for (;;) {
        int32_t expected = 0;
        if (m_word->compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                          std::memory_order_relaxed))
            return;
        std::this_thread::yield();
    }
}

CSpinLockGuard::~CSpinLockGuard() {
    if (!m_word) return;
    // Only the holder releases; the word is 1 here unless someone broke the
    // protocol, in which case the store still leaves it free.
    m_word->store(0, std::memory_order_release);
}

}  // namespace XK
