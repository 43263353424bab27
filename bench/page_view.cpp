// OFD page views.
//
//   BuildTextRecords10000  a page view's text records of a page of 10,000
//                          characters in 200 lines, made as when the page
//                          first scrolls into view (its text data made
//                          too); should stay under 30 ms.
//   Scroll1000PageViews    a continuous view over 1,000 pages at 100 % in a
//                          1920 x 1080 viewport, scrolled top to bottom in
//                          120-px steps, without page views (/0) and with
//                          them attached (/1); counters median_ms and max_ms
//                          per step, and afterwards content_pages and
//                          record_pages, the pages that still hold content
//                          or text records (with page views: the visible
//                          pages, their neighbours and the end pages).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_OFD_DisplayView.h"
#include "docview/IQD_OFD_RenderHost.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "bench/TextPagePackage.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// 50 characters of Latin letters and ideographs.
std::string LineText(int line) {
    static const char* const kUnits[] = {"A", "B", "C", "D", "E", " ", "第", "一", "页"};
    std::string text;
    for (int i = 0; i < 50; ++i) text += kUnits[(line + i) % 9];
    return text;
}

// A package of pages, each lines x 50 characters of the tiny test font at
// Size 3.5 on 1.4 mm baselines, one text object per line.
std::string Package(int pages, int lines) {
    std::vector<std::string> texts;
    for (int i = 0; i < lines; ++i) texts.push_back(LineText(i));
    return TextPagePackage(pages, texts, 5, 1.4, "g 49 3.9");
}

// The display view of the page views: no widget, the engine and document
// given; it makes the page views on first request and passes the engine's
// visibility on.
class BenchView : public IQD_OFD_DisplayView, public IQD_OFD_RenderHost {
public:
    explicit BenchView(CQD_OFD_Document* document) : m_document(document) {}
    QWidget* GetWidget() override { return nullptr; }
    CQD_OFD_Document* GetDocument() override { return m_document; }
    IQD_RenderEngine* GetRenderEngine() override { return engine; }
    void ScrollToPagePoint(int, float, float) override {}
    void DragScroll(const QPoint&, const QPoint&) override {}
    void GoToOfdDest(const XK::CDest&) override {}
    IQD_OFD_Document* GetOFDDocument() override { return m_document; }
    void OnPageVisibilityChanged(int pageIndex, bool visible) override {
        if (!attach) return;
        auto& view = views[pageIndex];
        if (!view) {
            if (!visible) return;  // a view is made when someone needs the page
            view = std::make_unique<CQD_PageView>(this, pageIndex);
        }
        view->OnVisibilityChanged(visible);
    }

    IQD_RenderEngine* engine = nullptr;
    bool attach = true;
    std::map<int, std::unique_ptr<CQD_PageView>> views;

private:
    CQD_OFD_Document* m_document;
};

std::unique_ptr<CQD_OFD_Document> OpenDocument(const std::string& bytes) {
    auto document = std::make_unique<CQD_OFD_Document>(nullptr);
    document->SetMessageSink([](const QString&) {});
    if (!document->OpenFromMemory(bytes.data(), static_cast<qint64>(bytes.size()))) return nullptr;
    return document;
}

void BuildTextRecords10000(benchmark::State& state) {
    std::unique_ptr<CQD_OFD_Document> document = OpenDocument(Package(1, 200));
    if (!document) {
        state.SkipWithError("the document does not open");
        return;
    }
    BenchView view(document.get());
    document->GetSdkDocument()->GetPage(0)->LoadContent();
    size_t records = 0;
    for (auto _ : state) {
        CQD_PageView page(&view, 0);
        page.BuildTextRecords();
        records = page.GetTextRecords().size();
        benchmark::DoNotOptimize(records);
    }
    if (records != 10000) state.SkipWithError("not 10,000 records");
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BuildTextRecords10000)->Unit(benchmark::kMillisecond);

void Scroll1000PageViews(benchmark::State& state) {
    const std::string bytes = Package(1000, 40);
    for (auto _ : state) {
        std::unique_ptr<CQD_OFD_Document> document = OpenDocument(bytes);
        if (!document) {
            state.SkipWithError("the document does not open");
            return;
        }
        BenchView view(document.get());
        view.attach = state.range(0) != 0;
        CQD_OFD_RenderProxy proxy(nullptr, &view, document->GetSdkDocument());
        CQD_RenderEngine engine(&proxy, 0, 96.0f);
        view.engine = &engine;
        engine.SetViewportSize(1920, 1080);
        engine.GetBitmap();
        std::vector<double> steps;
        const int end = static_cast<int>(engine.GetContentSize().second);
        while (engine.GetScrollPos().second + 1080 < end) {
            const auto a = Clock::now();
            engine.ScrollBy(0, 120, false);
            engine.GetBitmap();
            steps.push_back(Ms(a, Clock::now()));
        }
        int content = 0;
        int records = 0;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            XK::CPage* page = document->GetSdkDocument()->GetPage(i);
            if (page->GetLoadedMask() & XK::kPageLoadedContent) ++content;
        }
        for (const auto& entry : view.views)
            if (!entry.second->GetTextRecords().empty()) ++records;
        std::sort(steps.begin(), steps.end());
        state.counters["median_ms"] = steps.empty() ? 0 : steps[steps.size() / 2];
        state.counters["max_ms"] = steps.empty() ? 0 : steps.back();
        state.counters["steps"] = static_cast<double>(steps.size());
        state.counters["content_pages"] = content;
        state.counters["record_pages"] = records;
        view.views.clear();
    }
}
BENCHMARK(Scroll1000PageViews)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
