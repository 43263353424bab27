// The engine's viewport bitmap and composer with fake render pages that
// record every Render rectangle: strips after scrolls, what marks the engine
// dirty, the saved picture, the visibility window, the current page.
#include "docview/CQD_RenderEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "RenderFakes.h"

using docviewtest::FakeEngine;
using docviewtest::PageColor;

namespace {

// Sizes are compared first because memcmp reads a's byte count from both buffers; with unequal
// sizes it could run past the end of b. The pixel format is not compared, so callers pass bitmaps
// of like engines.
bool SamePixels(const XK::CFX_DIBitmap& a, const XK::CFX_DIBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        return false;
    }
    return std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetMemoryUsage()) == 0;
}

// The first GetBitmap draws everything, so its records are cleared and only the work caused by the
// scroll is counted. Moving 37 px leaves rows 563 to 599 without a picture, and the 3000-px page
// alone fills them.
TEST(RenderEngine, ScrollingDownRendersOnlyTheExposedStrip) {
    FakeEngine f(2, 1000, 3000);
    f.Setup(2, 800, 600);
    f.engine->GetBitmap();
    f.renders.clear();
    f.engine->ScrollBy(0, 37, false);
    f.engine->GetBitmap();
    ASSERT_EQ(f.renders.size(), 1u);
    // A record is {page index, left, top, right, bottom} in viewport pixels, with right and bottom
    // exclusive.
    const auto& r = f.renders[0];
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 600 - 37);
    EXPECT_EQ(r[4], 600);
    EXPECT_EQ(r[1], 10);  // the page's left edge, at the 10-px margin
    // The page would reach 10 + 1000 = 1010, so its right edge is cut to the viewport's 800.
    EXPECT_EQ(r[3], 800);
}

// Rows lie 160 px apart (150 plus a 10-px gap). At scroll 420 the pages 3, 4 and 5 start at 70,
// 230 and 390 in the viewport and end by 540, above the exposed strip at 580. Page 6 starts at 550
// and crosses into the strip.
TEST(RenderEngine, PagesInsideTheCopiedRegionRenderWhole) {
    FakeEngine f(30, 200, 150);
    f.Setup(2, 800, 600);
    f.engine->ScrollBy(0, 400, false);
    f.engine->GetBitmap();
    f.renders.clear();
    f.engine->ScrollBy(0, 20, false);
    f.engine->GetBitmap();
    // Pages wholly inside what was copied are drawn again in full; the one
    // reaching into the exposed strip only there.
    int whole = 0;
    for (const auto& r : f.renders) {
        if (r[4] - r[2] == 150) {
            ++whole;
        }
    }
    EXPECT_GE(whole, 2);

    // A rebuild without any scroll serves as the counterpart: one render for each visible page, no
    // more.
    f.renders.clear();
    f.engine->MarkDirty(false);
    f.engine->GetBitmap();
    int visible = 0;
    for (int i = 0; i < 30; ++i) {
        visible += f.engine->IsPageVisible(i) ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int>(f.renders.size()), visible);
    // Each render is the page cut to the viewport's height. Page 2, for example, starts at 330 -
    // 420 = -90 and ends at 60, so 60 rows are drawn. Adding 0.5 before the cast rounds to the
    // nearest pixel, and max and min do the cutting.
    for (const auto& r : f.renders) {
        const RenderRect rect = f.engine->GetPageViewRect(r[0]);
        EXPECT_EQ(r[3] - r[1], 200);
        EXPECT_EQ(r[4] - r[2], std::min(static_cast<int>(rect.bottom() + 0.5f), 600) -
                                   std::max(static_cast<int>(rect.top + 0.5f), 0));
    }
}

TEST(RenderEngine, WhatMarksTheEngineDirty) {
    FakeEngine f(3, 1200, 800);
    f.Setup(2, 800, 600);
    f.engine->GetBitmap();
    f.engine->SetScrollX(0);
    EXPECT_FALSE(f.engine->IsDirty());
    f.engine->ScrollBy(0, 30, true);
    EXPECT_FALSE(f.engine->IsDirty());
    // The value passed is the position the engine already reports, so it is the call itself and
    // not a movement that makes the engine dirty.
    f.engine->SetScrollY(f.engine->GetScrollPos().second);
    EXPECT_TRUE(f.engine->IsDirty());
    f.engine->GetBitmap();
    EXPECT_TRUE(f.engine->GetComposer().HasSaved());

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps run in order on one engine, and each starts from the state its predecessors left:
    // the rotation, for instance, happens at zoom 1.25. A step added here must still change
    // something after those before it.
    const Step steps[] = {
        {"zoom", [&] { f.engine->SetZoom(0, 1.25f); }},
        {"rotation", [&] { f.engine->SetRotation(90); }},
        {"resize", [&] { f.engine->SetViewportSize(700, 500); }},
        {"page point", [&] { f.engine->ScrollToPagePoint(1, 1.0f, 0, 0, false); }},
        {"pdf destination", [&] { f.engine->GoToPdfDest(PdfDest{1, 2, {}}); }},
        {"cover page", [&] { f.engine->SetCoverPageAlone(1); }},
    };
    for (const Step& step : steps) {
        f.engine->GetBitmap();
        // Without a saved picture at this point, the check after the step would pass even if the
        // step dropped nothing.
        ASSERT_TRUE(f.engine->GetComposer().HasSaved()) << step.name;
        step.run();
        EXPECT_FALSE(f.engine->GetComposer().HasSaved()) << step.name;
        EXPECT_TRUE(f.engine->IsDirty()) << step.name;
    }
}

// The three scrolls add up to 70 + 55 - 30 = 95, the position given to the second engine. No
// bitmap is taken between them, so the picture from before the first scroll has to be brought to
// the sum, not just to the last step.
TEST(RenderEngine, TwoScrollsBeforeOneBitmapGiveAFullRebuild) {
    std::vector<std::pair<float, float>> sizes;
    for (int i = 0; i < 12; ++i) {
        // Three widths and four heights repeat with periods 3 and 4, so the 12 pages all differ in
        // size and a page drawn in another's place shows up.
        sizes.emplace_back(300.0f + 20.0f * static_cast<float>(i % 3), 200.0f + 30.0f * static_cast<float>(i % 4));
    }
    FakeEngine f(sizes);
    f.Setup(2, 800, 600);
    f.engine->GetBitmap();
    f.engine->ScrollBy(0, 70, false);
    f.engine->ScrollBy(0, 55, false);
    f.engine->ScrollBy(0, -30, false);
    const XK::CFX_DIBitmap* scrolled = f.engine->GetBitmap();

    FakeEngine fresh(sizes);
    fresh.Setup(2, 800, 600);
    fresh.engine->SetScrollY(95);
    // Equal positions are required first; otherwise a difference in scrolling would surface only
    // as differing pixels.
    ASSERT_EQ(fresh.engine->GetScrollPos(), f.engine->GetScrollPos());
    EXPECT_TRUE(SamePixels(*scrolled, *fresh.engine->GetBitmap()));
}

// A page whose every pixel tells where on the page it lies, so that a
// picture moved by a wrong offset shows.
struct PatternPage : docviewtest::FakePage {
    using FakePage::FakePage;
    // The rectangle is in viewport pixels, while the pattern is tied to the page: the page's
    // current view rectangle is subtracted, so the same page pixel gets the same colour at every
    // whole-pixel scroll position.
    XK::CFX_DIBitmap* Render(int l, int t, int r, int b) override {
        XK::CFX_DIBitmap* strip = NewStrip(r - l, b - t);
        const RenderRect rect = GetPageViewRect();
        // A null strip skips the loops and is returned as it is.
        for (int y = 0; strip && y < b - t; ++y) {
            for (int x = 0; x < r - l; ++x) {
                // The page pixel under the device pixel's centre.
                const auto px = static_cast<uint32_t>(std::floor(static_cast<float>(l + x) + 0.5f - rect.left));
                const auto py = static_cast<uint32_t>(std::floor(static_cast<float>(t + y) + 0.5f - rect.top));
                // Page 1 at px 3, py 2 gives 21 + 26 + 101 = 148. A shift of one pixel changes the
                // sum by 7 sideways or 13 up or down, and the mask keeps the sum out of the opaque
                // alpha byte.
                strip->SetPixel(x, y, 0xFF000000u | ((px * 7 + py * 13 + static_cast<uint32_t>(GetPageIndex()) * 101) & 0xFFFFFFu));
            }
        }
        return strip;
    }
};

// The engine receives the proxy by pointer, so the caller must keep the proxy alive longer than
// the engine. Pages are 700 or 740 px wide and 500 high against a viewport of 500 by 400, which
// leaves room to scroll along both axes.
std::unique_ptr<CQD_RenderEngine> PatternEngine(docviewtest::FakeProxy& proxy) {
    proxy.pageCount = 6;
    auto engine = std::make_unique<CQD_RenderEngine>(&proxy, 0, 96.0f, [](CQD_RenderEngine* e, int i) {
        return std::make_unique<PatternPage>(e, i, 700.0f + 40.0f * static_cast<float>(i % 2), 500.0f, nullptr);
    });
    engine->SetViewSettings(0, 4, 2, 0, 1.0f, 0);
    engine->SetViewportSize(500, 400);
    return engine;
}

TEST(RenderEngine, AMovedPictureEqualsAFreshOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> scrolls;  // each followed by a bitmap
    };
    // Steps smaller than the viewport leave an overlap that can be moved. The 600 and 450 px steps
    // exceed its height of 400, so nothing of the former picture remains in view; the final -1000
    // asks for a position above the start of the document.
    const Case cases[] = {
        {"down", {{0, 37}, {0, 120}, {0, 120}}},
        {"up", {{0, 600}, {0, -45}, {0, -120}}},
        {"right and left", {{23, 0}, {60, 0}, {-41, 0}}},
        {"both axes", {{15, 40}, {-9, 70}, {30, -20}}},
        {"more than the viewport", {{0, 450}, {300, 0}, {0, -1000}}},
    };
    for (const Case& c : cases) {
        // Both proxies are declared before the engines and are therefore destroyed after them.
        docviewtest::FakeProxy proxyA;
        docviewtest::FakeProxy proxyB;
        auto moved = PatternEngine(proxyA);
        auto fresh = PatternEngine(proxyB);
        moved->GetBitmap();
        for (const auto& [dx, dy] : c.scrolls) {
            moved->ScrollBy(dx, dy, false);
            const XK::CFX_DIBitmap* picture = moved->GetBitmap();
            // The next scroll can only move a picture that was saved. Without this check, a run of
            // plain rebuilds would also match and the comparison would say nothing about moving.
            ASSERT_TRUE(moved->GetComposer().HasSaved()) << c.name;
            const auto [x, y] = moved->GetScrollPos();
            // Jumping to a page point drops the saved picture, as the "page point" step above
            // shows. The scroll setters then bring the engine to the same position, so its picture
            // is drawn anew and not moved.
            fresh->ScrollToPagePoint(0, 1.0f, 0.0f, 0.0f, false);
            fresh->SetScrollX(x);
            fresh->SetScrollY(y);
            fresh->MarkDirty(true);
            ASSERT_EQ(fresh->GetScrollPos(), moved->GetScrollPos()) << c.name;
            ASSERT_TRUE(SamePixels(*picture, *fresh->GetBitmap())) << c.name << " at " << x << ", " << y;
        }
    }
}

TEST(RenderEngine, AMarkedRectangleIsAllThatIsDrawnAgain) {
    FakeEngine f(3, 600, 400);
    f.Setup(2, 800, 600);
    const XK::CFX_DIBitmap* first = f.engine->GetBitmap();
    const RenderRect top = f.engine->GetPageViewRect(0);
    const RenderRect next = f.engine->GetPageViewRect(1);
    // These conditions hold the geometry the expected numbers rest on: pages centred at (800 -
    // 600) / 2 = 100, with the gap between them, 410 to 420, inside the marked rows 380 to 450.
    ASSERT_EQ(top.left, 100.0f);
    ASSERT_LT(top.bottom(), 450.0f);
    ASSERT_GT(next.top, 380.0f);
    f.renders.clear();
    f.proxy.visibleCalls.clear();
    // Two rectangles: one around both, across the gap between the pages.
    f.engine->MarkDirtyRect(50, 380, 300, 450);
    f.engine->MarkDirtyRect(250, 420, 320, 440);
    // Left equals right, so the rectangle has no area and must not widen the union; counted in, it
    // would pull the redraw up to row 10.
    f.engine->MarkDirtyRect(10, 10, 10, 90);  // empty
    // A marked rectangle is kept apart from the dirty flag. GetBitmap repairs the existing bitmap
    // in place, returns the same pointer and clears the mark.
    EXPECT_FALSE(f.engine->IsDirty());
    EXPECT_TRUE(f.engine->HasDirtyRect());
    EXPECT_EQ(f.engine->GetBitmap(), first);
    EXPECT_FALSE(f.engine->HasDirtyRect());
    const int topBottom = static_cast<int>(top.bottom() + 0.5f);
    const int nextTop = static_cast<int>(next.top + 0.5f);
    ASSERT_EQ(f.renders.size(), 2u);
    // The union is 50 to 320 by 380 to 450. Each page gets its own part: the left side is cut to
    // the page's 100, page 0 ends at its bottom edge and page 1 begins at its top edge.
    EXPECT_EQ(f.renders[0], (std::array<int, 5>{0, 100, 380, 320, topBottom}));
    EXPECT_EQ(f.renders[1], (std::array<int, 5>{1, 100, nextTop, 320, 450}));
    // Visibility is the last rebuild's; nobody is told again.
    EXPECT_TRUE(f.proxy.visibleCalls.empty());
    f.renders.clear();
    f.engine->GetBitmap();
    EXPECT_TRUE(f.renders.empty());
}

TEST(RenderEngine, AMarkedRectangleIsNotLostToAScrollOrARebuild) {
    struct Case {
        const char* name;
        std::function<void(CQD_RenderEngine&)> then;
        std::array<int, 4> drawn;  // must lie inside what is drawn again
    };
    // A scroll of 30 moves the marked content from rows 100 to 200 up to 70 to 170, so the mark
    // has to travel with it. The other two cases keep the viewport coordinates; after the resize
    // the page starts at 95 and still spans them.
    const Case cases[] = {
        {"scroll", [](CQD_RenderEngine& e) { e.ScrollBy(0, 30, false); }, {150, 70, 250, 170}},
        {"rebuild", [](CQD_RenderEngine& e) { e.MarkDirty(false); }, {150, 100, 250, 200}},
        {"resize", [](CQD_RenderEngine& e) { e.SetViewportSize(790, 590); }, {150, 100, 250, 200}},
    };
    for (const Case& c : cases) {
        FakeEngine f(3, 600, 400);
        f.Setup(2, 800, 600);
        f.engine->GetBitmap();
        f.renders.clear();
        f.engine->MarkDirtyRect(150, 100, 250, 200);
        c.then(*f.engine);
        f.engine->GetBitmap();
        bool covered = false;
        for (const auto& r : f.renders) {
            // A single render of page 0 must contain the whole rectangle; several that cover it
            // only together do not count.
            covered = covered || (r[0] == 0 && r[1] <= c.drawn[0] && r[2] <= c.drawn[1] && r[3] >= c.drawn[2] &&
                                  r[4] >= c.drawn[3]);
        }
        EXPECT_TRUE(covered) << c.name;
    }
}

// A page drawn where StripOrigin puts it: every pixel tells which page
// pixel it shows, so that a strip off by one shows.
struct OriginPage : docviewtest::FakePage {
    using FakePage::FakePage;
    XK::CFX_DIBitmap* Render(int l, int t, int r, int b) override {
        XK::CFX_DIBitmap* strip = NewStrip(r - l, b - t);
        // The origin is the place of the page's first pixel inside the strip. If it is -7
        // vertically, strip row 0 shows page row 7.
        const auto [ox, oy] = StripOrigin(GetPageViewRect(), l, t);
        for (int y = 0; strip && y < b - t; ++y) {
            for (int x = 0; x < r - l; ++x) {
                const auto px = static_cast<uint32_t>(x - ox), py = static_cast<uint32_t>(y - oy);
                strip->SetPixel(x, y, 0xFF000000u | ((px * 7 + py * 131) & 0xFFFFFFu));
            }
        }
        return strip;
    }
};

TEST(RenderEngine, ARedrawnRectangleLinesUpWithTheWholePicture) {
    // At 137 % the second page's top lies a fifth of a pixel below a pixel
    // edge: strips starting lower must put its origin where the whole
    // page's strip does.
    auto make = [](docviewtest::FakeProxy& proxy) {
        proxy.pageCount = 4;
        auto engine = std::make_unique<CQD_RenderEngine>(&proxy, 0, 96.0f, [](CQD_RenderEngine* e, int i) {
            return std::make_unique<OriginPage>(e, i, 500.0f, 333.0f, nullptr);
        });
        engine->SetViewSettings(0, 0, 2, 0, 1.37f, 0);
        engine->SetViewportSize(800, 400);
        engine->SetScrollY(300);
        return engine;
    };
    docviewtest::FakeProxy proxyA;
    docviewtest::FakeProxy proxyB;
    auto redrawn = make(proxyA);
    auto whole = make(proxyB);
    redrawn->GetBitmap();
    const RenderRect page = redrawn->GetPageViewRect(1);
    const float fraction = page.top - std::floor(page.top);
    // The fraction must be clearly above zero, or an origin off by the rounding would go unseen,
    // and below a half, so that the top rounds down to the pixel edge above it.
    ASSERT_GT(fraction, 0.05f);
    ASSERT_LT(fraction, 0.45f);
    const int below = static_cast<int>(page.top) + 7;
    // Together the two marks span the full width and 190 rows, starting 7 rows below the page's
    // truncated top. The redrawn strip thus begins inside the page, while the other engine draws
    // the page in one piece.
    redrawn->MarkDirtyRect(0, below, 800, below + 60);
    redrawn->MarkDirtyRect(200, below + 100, 230, below + 190);
    EXPECT_TRUE(SamePixels(*redrawn->GetBitmap(), *whole->GetBitmap()));
}

TEST(RenderEngine, BitmapIsTheViewportWithGreyBetweenPages) {
    FakeEngine f(3, 600, 800);
    f.Setup(2, 801, 599);
    const XK::CFX_DIBitmap* bitmap = f.engine->GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 801);
    EXPECT_EQ(bitmap->GetHeight(), 599);
    EXPECT_EQ(bitmap->GetFormat(), XK::DibFormat::kBgra);
    // Row 5 lies in the 10-px margin above the first page, so it shows the background.
    EXPECT_EQ(bitmap->GetPixel(5, 5), 0xFFF0F2F5u);
    const RenderRect page = f.engine->GetPageViewRect(0);
    // Ten pixels in from the corner, the sample does not depend on how the half pixel at (801 -
    // 600) / 2 = 100.5 is rounded.
    EXPECT_EQ(bitmap->GetPixel(static_cast<int>(page.left) + 10, static_cast<int>(page.top) + 10), PageColor(0));
    EXPECT_EQ(f.engine->GetBitmap(), bitmap);  // clean: the same bitmap
}

TEST(RenderEngine, VisibilityWindowOfLargeDocuments) {
    struct Case {
        int pages;
        int topRow;
        int first;
        int end;
    };
    // With 4000 pages only those near the top row are examined: row 10 ends the window at 40, row
    // 3990 starts it at 3960, 30 either way. With 3999 pages all are examined.
    const Case cases[] = {{4000, 10, 0, 40}, {4000, 3990, 3960, 4000}, {3999, 10, 0, 3999}};
    for (const Case& c : cases) {
        FakeEngine f(c.pages, 100, 100);
        f.Setup(2, 800, 600);
        f.engine->SetScrollY(f.model().GetRowTop(c.topRow));
        for (int i = 0; i < c.pages; ++i) {
            // A negative width marks a page as untouched. It is written after the scroll, so a
            // width of zero or more afterwards comes from GetBitmap.
            f.page(i).m_layoutRect = {-1, -1, -1, -1};
        }
        f.engine->GetBitmap();
        for (int i = 0; i < c.pages; ++i) {
            const bool tested = f.page(i).m_layoutRect.width >= 0;
            EXPECT_EQ(tested, i >= c.first && i < c.end) << c.pages << " " << c.topRow << " page " << i;
            // One mismatch is enough; going on could print thousands of failures.
            if (tested != (i >= c.first && i < c.end)) {
                break;
            }
        }
    }
}

TEST(RenderEngine, CurrentPageAndLastPage) {
    {
        FakeEngine f(20, 200, 300, 1);
        f.Setup(2, 800, 600);
        f.engine->SetScrollY(2000);
        f.engine->GetBitmap();
        EXPECT_EQ(f.engine->GetCurrentPage(), 0);
    }
    {
        FakeEngine f(10, 300, 200);
        f.Setup(3, 800, 300);
        // The position is far past the end and gets limited to the last row, which holds pages 8
        // and 9.
        f.engine->SetScrollY(100000);
        f.engine->GetBitmap();
        EXPECT_EQ(f.engine->GetCurrentPage(), 8);
        // Page 9 shows at least as much as page 8, yet page 8 is current, so a row's first page
        // wins a tie. Being at the last page is therefore not the same as the current page being
        // the last.
        EXPECT_GE(f.page(9).m_visibleShare, f.page(8).m_visibleShare);
        EXPECT_TRUE(f.engine->IsAtLastPage());
    }
}

TEST(RenderEngine, PagesAreToldTheirVisibilityOncePerRebuild) {
    FakeEngine f(7, 600, 400);
    f.Setup(2, 800, 600);
    f.engine->GetBitmap();
    // Seven calls, one per page in index order whether visible or not, and then an eighth naming
    // the current page. The count also shows that Setup itself reports nothing.
    ASSERT_EQ(f.proxy.visibleCalls.size(), 8u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f.proxy.visibleCalls[static_cast<size_t>(i)].first, i);
        EXPECT_EQ(f.proxy.visibleCalls[static_cast<size_t>(i)].second, f.engine->IsPageVisible(i));
    }
    EXPECT_EQ(f.proxy.visibleCalls.back(), std::make_pair(f.engine->GetCurrentPage(), true));
}

TEST(RenderEngine, StopFlagEndsBackgroundSizing) {
    FakeEngine f(300, 600, 800);
    // The value is set before the call, which runs to its end here; the result is still the full
    // page count.
    f.engine->SetOwnValue(1);
    EXPECT_EQ(f.engine->CalcAllPageSizes(), 300);
}

}  // namespace
