// Recursive critical sections and their scope guard.
//
// These serialise library-wide work that may re-enter itself on the same
// thread (font face creation, font mapping): unlike lock words they nest.
#pragma once

#include <mutex>

namespace XK {

using CCriticalSection = std::recursive_mutex;

class CCriticalSectionGuard {
public:
    explicit CCriticalSectionGuard(CCriticalSection* section) : m_section(section) {
        if (m_section) m_section->lock();
    }
    ~CCriticalSectionGuard() {
        if (m_section) m_section->unlock();
    }
    CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
    CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;

private:
    CCriticalSection* m_section;
};

}  // namespace XK
