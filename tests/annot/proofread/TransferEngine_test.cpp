// The transfer tool's two steps without a window: which release makes the
// To mark, which asks for the destination, and what ends the waiting.
#include <gtest/gtest.h>

#include "annot/proofread/TransferEngine.h"

namespace annottest {
namespace {

using Action = TransferEngine::Action;

// Keys of two documents and two marks.
const char kKeys[4] = {};
const void* const A = &kKeys[0];
const void* const B = &kKeys[1];
const void* const To = &kKeys[2];
const void* const Other = &kKeys[3];

constexpr XK::CFX_RectF kOnCharacter{30, 50, 2, 4};
constexpr XK::CFX_RectF kNoCharacter{};

TEST(TransferEngine, ReleasesIdleAndWaiting) {
    TransferEngine engine;
    // Idle: only a selection with text makes the To mark.
    EXPECT_EQ(engine.Release(A, true, kNoCharacter), Action::kMakeToMark);
    EXPECT_EQ(engine.Release(A, false, kOnCharacter), Action::kNothing);
    EXPECT_EQ(engine.Release(nullptr, true, kOnCharacter), Action::kNothing);
    engine.Wait(A, To);
    ASSERT_TRUE(engine.IsWaiting());
    EXPECT_EQ(engine.Document(), A);
    EXPECT_EQ(engine.ToMark(), To);
    struct Case {
        const char* what;
        const void* document;
        bool text;
        XK::CFX_RectF box;
        Action want;
    } cases[] = {
        {"a character of the same document", A, false, kOnCharacter, Action::kAskForDestination},
        {"a new selection counts by its release point only", A, true, kOnCharacter, Action::kAskForDestination},
        {"the blank margin", A, true, kNoCharacter, Action::kNothing},
        {"a box without height", A, false, {30, 50, 2, 0}, Action::kNothing},
        {"another document's character", B, false, kOnCharacter, Action::kNothing},
        {"no document", nullptr, false, kOnCharacter, Action::kNothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine.Release(c.document, c.text, c.box), c.want) << c.what;
        // A release decides; it never ends the waiting by itself.
        EXPECT_TRUE(engine.IsWaiting()) << c.what;
    }
}

TEST(TransferEngine, WhatEndsTheWaiting) {
    struct Case {
        const char* what;
        void (*end)(TransferEngine&);
        bool waits;
    } cases[] = {
        {"the pair linked or the tool left", [](TransferEngine& e) { e.Forget(); }, false},
        {"its document goes", [](TransferEngine& e) { e.ForgetDocument(A); }, false},
        {"every document goes", [](TransferEngine& e) { e.ForgetDocument(nullptr); }, false},
        {"another document goes", [](TransferEngine& e) { e.ForgetDocument(B); }, true},
        {"its To mark goes", [](TransferEngine& e) { e.ForgetMark(To); }, false},
        {"another mark goes", [](TransferEngine& e) { e.ForgetMark(Other); }, true},
        {"no mark", [](TransferEngine& e) { e.ForgetMark(nullptr); }, true},
    };
    for (const Case& c : cases) {
        TransferEngine engine;
        engine.Wait(A, To);
        c.end(engine);
        EXPECT_EQ(engine.IsWaiting(), c.waits) << c.what;
        EXPECT_EQ(engine.Document(), c.waits ? A : nullptr) << c.what;
        // Idle again, a selection starts a new pair.
        if (!c.waits) {
            EXPECT_EQ(engine.Release(A, true, kOnCharacter), Action::kMakeToMark) << c.what;
        }
    }
    // A To mark without a document, or none, leaves the tool idle.
    TransferEngine engine;
    engine.Wait(nullptr, To);
    EXPECT_FALSE(engine.IsWaiting());
    engine.Wait(A, nullptr);
    EXPECT_FALSE(engine.IsWaiting());
}

}  // namespace
}  // namespace annottest
