// Test doubles of the render engine: a proxy that records what the engine
// tells it, and render pages of fixed pixel sizes whose Render records every
// rectangle and paints it in the page's own colour.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_RenderModel.h"

namespace docviewtest {

struct FakeProxy : IQD_RenderProxy {
    int pageCount = 0;
    bool ofd = true;
    std::vector<std::pair<int, bool>> visibleCalls;
    bool IsOfdDocument() override { return ofd; }
    int GetPageCount() override { return pageCount; }
    void SetPageVisible(int pageIndex, bool visible) override { visibleCalls.emplace_back(pageIndex, visible); }
};

// Pixel colour of page i: opaque, distinct per page.
inline uint32_t PageColor(int index) {
    return 0xFF000000u | (static_cast<uint32_t>(40 + index * 37 % 200) << 16) |
           (static_cast<uint32_t>(90 + index * 53 % 150) << 8) | static_cast<uint32_t>(index * 71 % 256);
}

struct FakePage : CQD_RenderPage {
    FakePage(CQD_RenderEngine* engine, int index, float w, float h, std::vector<std::array<int, 5>>* log)
        : CQD_RenderPage(engine, index), m_log(log) {
        SetPixelSize(w, h);
        m_area = {0.0f, 0.0f, w, h};
    }
    // Pixel (x, y) of the page at zoom z shows the colour of the page; the
    // rectangle is logged with the page index.
    XK::CFX_DIBitmap* Render(int l, int t, int r, int b) override {
        if (m_log) {
            m_log->push_back({GetPageIndex(), l, t, r, b});
        }
        XK::CFX_DIBitmap* strip = NewStrip(r - l, b - t);
        if (strip) {
            strip->Clear(PageColor(GetPageIndex()));
        }
        return strip;
    }
    // Page units are pixels at zoom 1.0, unrotated.
    bool GetPagePointMatrix(XK::CFX_Matrix& out, XK::CFX_RectF& box) override {
        out = XK::CFX_Matrix();
        box = {0.0f, 0.0f, m_pxW, m_pxH};
        return true;
    }
    std::vector<std::array<int, 5>>* m_log;
};

// An engine over n fake pages of the given sizes (all w x h when sizes is
// one entry).
struct FakeEngine {
    FakeProxy proxy;
    std::vector<std::array<int, 5>> renders;
    std::vector<std::pair<float, float>> sizes;
    std::unique_ptr<CQD_RenderEngine> engine;

    FakeEngine(int n, float w, float h, int kind = 0) : FakeEngine(std::vector<std::pair<float, float>>(n, {w, h}), kind) {}
    explicit FakeEngine(std::vector<std::pair<float, float>> pageSizes, int kind = 0) : sizes(std::move(pageSizes)) {
        proxy.pageCount = static_cast<int>(sizes.size());
        engine = std::make_unique<CQD_RenderEngine>(&proxy, kind, 96.0f, [this](CQD_RenderEngine* e, int i) {
            const auto size = i < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(i)] : sizes.back();
            return std::make_unique<FakePage>(e, i, size.first, size.second, &renders);
        });
    }
    CQD_RenderModel& model() { return *static_cast<CQD_RenderModel*>(engine->GetModel()); }
    CQD_RenderPage& page(int i) { return *engine->GetRenderPage(i); }
    // Sets layout, zoom 1.0 actual size, and the viewport.
    void Setup(int layout, int width, int height, uint8_t cover = 0) {
        engine->SetViewSettings(0, 4, layout, 0, 1.0f, cover);
        engine->SetViewportSize(width, height);
    }
};

}  // namespace docviewtest
