/*
 * Checks the library's start and stop calls over repeated rounds in one process, and that a thread
 * started through its wrapper still runs after its handle is closed.
 */
#include "ofd/package/Library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace XK {
namespace {

TEST(Library, VersionText) { EXPECT_EQ(GetLibraryVersion(), "1.3.1"); }

TEST(Library, StopAndStartTwiceInOneProcess) {
    ASSERT_TRUE(IsLibraryStarted());  // started by the test main
    EXPECT_TRUE(InitLibrary());       // a second start is harmless
    for (int round = 0; round < 2; ++round) {
        DestroyLibrary();
        EXPECT_FALSE(IsLibraryStarted());
        DestroyLibrary();  // harmless when stopped
        ASSERT_TRUE(InitLibrary()) << GetLibraryStartError();
        EXPECT_TRUE(IsLibraryStarted());
    }
}

TEST(Library, StartThreadRunsDetached) {
    // Static, so the detached thread can still store into it if the test returns first.
    static std::atomic<int> ran{0};
    ran = 0;
    ThreadHandle* handle = StartThread([](void* p) { static_cast<std::atomic<int>*>(p)->store(7); }, &ran);
    ASSERT_NE(handle, nullptr);
    CloseHandleWrap(handle);
    // Gives the thread about a second, 500 naps of 2 ms, as a closed handle cannot be joined.
    for (int i = 0; i < 500 && ran.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ran.load(), 7);
    EXPECT_EQ(StartThread(nullptr, nullptr), nullptr);
    CloseHandleWrap(nullptr);
}

}  // namespace
}  // namespace XK
