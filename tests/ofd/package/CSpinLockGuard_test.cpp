#include "ofd/package/CSpinLockGuard.h"

#include <gtest/gtest.h>

#include <thread>

#include "ofd/package/CCriticalSectionGuard.h"

namespace XK {
namespace {

TEST(CSpinLockGuard, TwoThreadsCountExactly) {
    LockWordPtr word = NewLockWord();
    long total = 0;  // guarded by the word only
    auto work = [&] {
        for (int i = 0; i < 1000000; ++i) {
            CSpinLockGuard guard(word.get());
            ++total;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(total, 2000000);
    EXPECT_EQ(word->load(), 0);
}

TEST(CSpinLockGuard, NullWordNeitherBlocksNorWrites) {
    CSpinLockGuard outer(nullptr);
    CSpinLockGuard inner(nullptr);  // would deadlock if it were a real word
    SUCCEED();
}

TEST(CSpinLockGuard, HeldWordReadsOneAndIsFreedAtScopeEnd) {
    LockWordPtr word = NewLockWord();
    {
        CSpinLockGuard guard(word.get());
        EXPECT_EQ(word->load(), 1);
    }
    EXPECT_EQ(word->load(), 0);
}

TEST(CCriticalSectionGuard, Nests) {
    CCriticalSection section;
    CCriticalSectionGuard outer(&section);
    CCriticalSectionGuard inner(&section);
    SUCCEED();
}

}  // namespace
}  // namespace XK
