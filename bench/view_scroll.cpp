// Scrolling a document view: the render engine over the OFD render proxy in
// the continuous layout at 100 % in a 1920 x 1080 viewport.
// - Scroll1000: a generated 1,000-page package (A4, 40 lines of CJK and
//   Latin text, 20 paths and one shared 300 x 300 JPEG per page); 120-px
//   steps (ScrollBy + GetBitmap) over pages 1-50 and 950-1000; counters
//   median_ms, max_ms and full_ms (a full refresh).
// - Scroll999: the corpus' 999.ofd scrolled by one page height per step, so
//   that a whole new page is drawn; counters cold_ms and median_ms.
// - Open10000: the generator at 10,000 pages: engine construction plus the
//   first GetBitmap (construct_ms), the visibility pass (visibility_ms), a
//   zoom step (zoom_ms) and RefreshPageSizes after every record (refresh_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "app/AppFakes.h"
#include "bench/GeneratedViewPackage.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_RenderModel.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/ZipArchive.h"

namespace {

using Clock = std::chrono::steady_clock;
// The cast to a double count of milliseconds keeps fractions, so 1,500 microseconds come back as
// 1.5.
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A view host whose records are all there (or none).
struct Records : apptest::FakeDocumentOf<IQD_OFD_Document> {
    // False at first, so GetPageArea answers null for each page. Open10000 sets it through Host to
    // make the records appear.
    bool records = false;
    // One area serves every page index. GetPageArea hands out its address, so the pointer is valid
    // only as long as this object lives.
    OFDPageArea a4{0, 0, 0, 210, 297};
    XK::CDocument* GetSdkDocument() override { return nullptr; }
    const OFDPageArea* GetPageArea(int) override { return records ? &a4 : nullptr; }
    int GetPageAreaRecordCount() override { return 0; }
    bool IsPageAreaScanDone() override { return records; }
    void ClearPageAreas() override {}
    bool CheckNamespaces(std::map<std::string, QString>&) override { return true; }
    bool IsOfdA() override { return false; }
    bool IsDestroyAfterReading() override { return false; }
};
struct Host : IQD_OFD_RenderHost {
    Records document;
    // An alias for the flag inside document, which is why document has to be declared before it.
    // Setting it changes what the document answers at once.
    bool& records = document.records;
    IQD_OFD_Document* GetOFDDocument() override { return &document; }
    void OnPageVisibilityChanged(int, bool) override {}
};

// Takes the vector by value, so sorting leaves the caller's order alone; Scroll999 depends on the
// order of its own list. For an even count it takes the upper of the two middle values: 1, 2, 3, 4
// gives index 2, hence 3. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Scroll1000(benchmark::State& state) {
    // Generated once and outside the loop, so the counters below don't include the cost of
    // building the package.
    XK::CStreamRef package = MakeViewBenchPackage(1000);
    for (auto _ : state) {
        std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(package.Get()->Retain()));
        // A raw pointer that is not deleted here. The parser is declared before host, proxy and
        // engine, so it is destroyed after them, and the engine goes before the proxy it points
        // to.
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (!document) {
            state.SkipWithError("package");
            return;
        }
        Host host;
        CQD_OFD_RenderProxy proxy(nullptr, &host, document);
        CQD_RenderEngine engine(&proxy, 0, 96.0f);
        engine.SetViewportSize(1920, 1080);
        // Draws the first view before any clock starts, so its cost stays out of the step times.
        engine.GetBitmap();
        std::vector<double> steps;
        // Page numbers are zero-based. Both calls append to the same steps list, so the median and
        // maximum cover the two stretches together.
        auto run = [&](int firstPage, int lastPage) {
            engine.ScrollToPagePoint(firstPage, 1.0f, 0, 0, false);
            engine.GetBitmap();
            // The rectangle is relative to the viewport, so the scroll position is added to get a
            // fixed position in the whole layout. With a bottom of 56,000 at scroll position
            // 1,000, end is 57,000. It is computed once, before the loop moves the view.
            const int end = static_cast<int>(engine.GetPageViewRect(lastPage).bottom()) + engine.GetScrollPos().second;
            // 1080 is the viewport height set above and must change with it. The loop stops once
            // the lower edge of the view reaches the end of the last page.
            while (engine.GetScrollPos().second + 1080 < end) {
                const auto a = Clock::now();
                engine.ScrollBy(0, 120, false);
                // Drawing belongs to the timed step; without it only the change of position would
                // be measured.
                engine.GetBitmap();
                steps.push_back(Ms(a, Clock::now()));
            }
        };
        run(0, 49);
        // Indexes 949 to 999 are pages 950 to 1000.
        run(949, 999);
        const auto a = Clock::now();
        // Marks the view dirty where the second run ended, so this call is timed without any
        // scrolling.
        engine.MarkDirty(true);
        engine.GetBitmap();
        state.counters["full_ms"] = Ms(a, Clock::now());
        state.counters["median_ms"] = Median(steps);
        state.counters["max_ms"] = *std::max_element(steps.begin(), steps.end());
        state.counters["steps"] = static_cast<double>(steps.size());
    }
}
// One iteration is enough because the body collects its own samples. The counters are assigned,
// not summed, so further iterations would overwrite them.
BENCHMARK(Scroll1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void Scroll999(benchmark::State& state) {
    const std::filesystem::path source =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::exists(source)) {
        state.SkipWithError("corpus not present");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(source.wstring()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (!document) {
            state.SkipWithError("open");
            return;
        }
        Host host;
        CQD_OFD_RenderProxy proxy(nullptr, &host, document);
        CQD_RenderEngine engine(&proxy, 0, 96.0f);
        engine.SetViewportSize(1920, 1080);
        engine.GetBitmap();
        // The distance between two page tops holds the page height and the gap between pages, so
        // each step shows the next page at the same place. It needs two pages at least, and the
        // fraction is cut off.
        const int step = static_cast<int>(engine.GetPageViewRect(1).top - engine.GetPageViewRect(0).top);
        std::vector<double> times;
        for (int round = 0; round < 3; ++round) {
            // Each round goes back to the top and draws there untimed, so its first timed step is
            // the move from the first page to the second.
            engine.SetScrollY(0);
            engine.GetBitmap();
            // One step per page change: five pages give 4 steps a round and 12 times in all.
            for (int i = 0; i + 1 < document->GetPageCount(); ++i) {
                const auto a = Clock::now();
                engine.ScrollBy(0, step, false);
                engine.GetBitmap();
                times.push_back(Ms(a, Clock::now()));
            }
        }
        // The very first step of round one stands alone as the cold value. With 12 times, the
        // other 11 go into the median, including the later steps of round one.
        state.counters["cold_ms"] = times.front();
        state.counters["median_ms"] = Median(std::vector<double>(times.begin() + 1, times.end()));
    }
}
BENCHMARK(Scroll999)->Iterations(1)->Unit(benchmark::kMillisecond);

void Open10000(benchmark::State& state) {
    XK::CStreamRef package = MakeViewBenchPackage(10000);
    for (auto _ : state) {
        std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(package.Get()->Retain()));
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (!document) {
            state.SkipWithError("package");
            return;
        }
        Host host;
        CQD_OFD_RenderProxy proxy(nullptr, &host, document);
        // The clock starts after parsing and after the proxy is built, so construct_ms covers the
        // engine, its viewport size and the first bitmap.
        auto a = Clock::now();
        CQD_RenderEngine engine(&proxy, 0, 96.0f);
        engine.SetViewportSize(1920, 1080);
        engine.GetBitmap();
        state.counters["construct_ms"] = Ms(a, Clock::now());

        // Moves and draws before the clock restarts, so that visibility_ms holds only the
        // rectangle lookups.
        engine.ScrollToPagePoint(5000, 1.0f, 0, 0, false);
        engine.GetBitmap();
        a = Clock::now();
        // The pass over the 60 pages around the top page.
        for (int i = 4970; i < 5030; ++i) engine.GetModel()->GetPageViewRect(i);
        state.counters["visibility_ms"] = Ms(a, Clock::now());

        a = Clock::now();
        // No GetBitmap follows, so zoom_ms is the cost of the zoom call without a redraw requested
        // here.
        engine.SetZoom(0, 1.25f);
        state.counters["zoom_ms"] = Ms(a, Clock::now());

        // Must come before RefreshPageSizes: from here on the host answers an area for each page
        // and reports the scan as done.
        host.records = true;
        a = Clock::now();
        engine.RefreshPageSizes();
        state.counters["refresh_ms"] = Ms(a, Clock::now());
    }
}
BENCHMARK(Open10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
