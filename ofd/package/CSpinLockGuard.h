// Busy-wait lock words and their scope guard.
//
// A lock word is a 32-bit integer, 0 free and 1 held. The object that owns
// the state keeps the word (NewLockWord) and frees it in its destructor;
// objects that share the state hold a pointer to the same word. The lock is
// not recursive: a thread that takes a word it already holds spins forever,
// so code under a lock word never calls anything that takes the same word.
// Hold a word only across short, non-blocking work.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace XK {

using LockWord = std::atomic<int32_t>;
using LockWordPtr = std::unique_ptr<LockWord>;

inline LockWordPtr NewLockWord() { return std::make_unique<LockWord>(0); }

// A word shared by its owner and by objects that may outlive it (the entry
// streams of a package archive keep its word alive).
using SharedLockWord = std::shared_ptr<LockWord>;
inline SharedLockWord NewSharedLockWord() { return std::make_shared<LockWord>(0); }

class CSpinLockGuard {
public:
    // A null word means no locking: the guard then neither waits nor writes.
    explicit CSpinLockGuard(LockWord* word);
    ~CSpinLockGuard();

    CSpinLockGuard(const CSpinLockGuard&) = delete;
    CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

private:
    LockWord* m_word;
};

}  // namespace XK
