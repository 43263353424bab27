// OFD render pages and the OFD render proxy: page sizes from the page-area
// records and the document's PageArea, records arriving while the view is
// open, reading colours, render flags and the page cache, the overlay hooks,
// destinations, a real page drawn through the engine, and corpus documents
// scrolled end to end.
#include "docview/CQD_OFD_RenderProxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <map>
#include <vector>

#include <QImage>

#include "app/AppFakes.h"
#include "app/CQD_SealProxy.h"
#include "app/RenderPageToBitmap.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/CQD_OFD_RenderPage.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_RenderModel.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CRipContext.h"
#include "support/OfdFixture.h"

namespace {

// The view's document: page-area records set by the test.
struct FakeOfdDocument : apptest::FakeDocumentOf<IQD_OFD_Document> {
    // Keyed by zero-based page index. A page without an entry makes GetPageArea answer null, which
    // is how a test leaves that page to the size from the document's PageArea.
    std::map<int, OFDPageArea> records;
    // The parsed document reaches the proxy through its constructor, so the view's document can
    // answer null here.
    XK::CDocument* GetSdkDocument() override { return nullptr; }
    // The pointer goes into the map's own node: adding records for other pages leaves it good,
    // ClearPageAreas ends it.
    const OFDPageArea* GetPageArea(int pageIndex) override {
        auto it = records.find(pageIndex);
        return it == records.end() ? nullptr : &it->second;
    }
    int GetPageAreaRecordCount() override { return static_cast<int>(records.size()); }
    // The scan counts as still running whatever records are set, so a test can add more of them
    // while the view is open.
    bool IsPageAreaScanDone() override { return false; }
    void ClearPageAreas() override { records.clear(); }
    bool CheckNamespaces(std::map<std::string, QString>&) override { return true; }
    bool IsOfdA() override { return false; }
    bool IsDestroyAfterReading() override { return false; }
};

struct FakeHost : IQD_OFD_RenderHost {
    FakeOfdDocument document;
    // Lets a test write host.records. It binds to a member of document, so document has to stay
    // declared before it.
    std::map<int, OFDPageArea>& records = document.records;
    std::vector<std::pair<int, bool>> visibility;
    IQD_OFD_Document* GetOFDDocument() override { return &document; }
    void OnPageVisibilityChanged(int pageIndex, bool visible) override { visibility.emplace_back(pageIndex, visible); }
};

// A document-event handler that logs the page-draw event.
struct DrawLog : IQD_OFD_DocEventHandler {
    // Null means just the contexts are kept. The hook test points it at the app's log, so that
    // both parties write into one list and their order can be compared.
    std::vector<std::string>* log = nullptr;
    std::vector<XK::CRipContext*> contexts;
    void OnPageVisibilityChanged(int, XK::CRipContext* context) override {
        contexts.push_back(context);
        if (log) log->push_back("broadcast");
    }
};

// Logs the purpose and the context of each overlay call and adds nothing to the context, so the
// pictures stay those of the page alone.
struct LoggingApp : apptest::FakeApp {
    std::vector<std::string> log;
    std::vector<XK::CRipContext*> contexts;
    uint8_t AddCoverupOverlays(int, XK::CRipContext* context, int purpose) override {
        log.push_back("coverup " + std::to_string(purpose));
        contexts.push_back(context);
        return 0;
    }
};

// A package of n empty pages without their own Area under the document's
// PageArea (none when commonArea is empty).
std::unique_ptr<XK::CParser> OpenPages(int n, const std::string& commonArea) {
    std::vector<XK::test::PartText> parts;
    std::string pages;
    for (int i = 0; i < n; ++i) {
        // IDs start at 1 while indexes start at 0, so page index 2 has ID 3; the destination test
        // relies on this.
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content/></ofd:Page>"});
    }
    const std::string area =
        commonArea.empty() ? "" : "<ofd:PageArea><ofd:PhysicalBox>" + commonArea + "</ofd:PhysicalBox></ofd:PageArea>";
    // The page parts were collected first, as the loop builds the page list that Document.xml
    // needs; the two root parts then go in front of them.
    parts.insert(parts.begin(), {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                                 {"Doc_0/Document.xml",
                                  XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>" + area, pages)}});
    return XK::test::OpenPackage(XK::test::MakePackage(parts));
}

// Owns the chain a test view needs. Members are destroyed in reverse order, so the engine goes
// before the proxy it draws through, and the proxy before the host, the app and the parser that it
// was built on.
struct OfdView {
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
    LoggingApp app;
    FakeHost host;
    std::unique_ptr<CQD_OFD_RenderProxy> proxy;
    std::unique_ptr<CQD_RenderEngine> engine;

    // A package that does not open leaves document null, which the tests can assert on; the proxy
    // is made either way.
    OfdView(int pages, const std::string& commonArea) : parser(OpenPages(pages, commonArea)) {
        if (parser) document = parser->GetDocument(XK::DocRef{0, -1});
        proxy = std::make_unique<CQD_OFD_RenderProxy>(&app, &host, document);
    }
    // Kept apart from the constructor so that a test can set page records and registry values
    // before the engine is built and reads them.
    void Start(int kind = 0) {
        engine = std::make_unique<CQD_RenderEngine>(proxy.get(), kind, 96.0f);
        engine->SetViewportSize(900, 700);
    }
    CQD_RenderPage& page(int i) { return *engine->GetRenderPage(i); }
};

TEST(OfdRenderPage, SizesAt96Dpi) {
    OfdView view(3, "0 0 210 140");
    ASSERT_NE(view.document, nullptr);
    // The first field is the rotation, then left, top, width and height in millimetres. Pixel
    // sizes drop the fraction: 210 / 25.4 x 96 = 793.7 gives 793, and 297 mm gives 1122.5, so
    // 1122.
    view.host.records[0] = OFDPageArea{0, 0, 0, 210, 297};
    view.host.records[1] = OFDPageArea{90, 0, 0, 210, 297};
    view.Start();
    EXPECT_EQ(view.page(0).GetPixelWidth(), 793);
    EXPECT_EQ(view.page(0).GetPixelHeight(), 1122);
    EXPECT_EQ(view.page(1).GetPixelWidth(), 1122);  // the area turned a quarter
    EXPECT_EQ(view.page(1).GetPixelHeight(), 793);
    EXPECT_EQ(view.page(2).GetPixelWidth(), 793);  // the document's PageArea
    EXPECT_EQ(view.page(2).GetPixelHeight(), 529);
    // Quarter turns swap the sides in either direction, so -90 and 270 both give a width of 297,
    // while a half turn keeps 210.
    for (int rotation : {-90, 270, 180}) {
        view.engine->SetPageArea(0, rotation, 0, 0, 210, 297);
        EXPECT_EQ(view.page(0).GetArea().width, rotation == 180 ? 210 : 297) << rotation;
    }
    // Page 0 goes back to rotation 0 first, so that the swap checked next comes from the rotation
    // of the whole view and not from the page's own.
    view.engine->SetPageArea(0, 0, 0, 0, 210, 297);
    view.engine->SetRotation(90);
    EXPECT_EQ(view.page(0).GetPixelWidth(), 1122);
    EXPECT_EQ(view.page(0).GetPixelHeight(), 793);

    // With neither a record nor a PageArea the page still gets a size, the same 793 x 1122 as an
    // A4 page.
    OfdView bare(1, "");
    bare.Start();
    EXPECT_EQ(bare.page(0).GetPixelWidth(), 793);
    EXPECT_EQ(bare.page(0).GetPixelHeight(), 1122);
}

TEST(OfdRenderPage, RecordsArrivingKeepTheTopLeftPagePoint) {
    OfdView view(6, "0 0 210 140");
    view.Start();
    // Puts the point 20 mm across and 30 mm down page 3 at the view's top left, at zoom 1.
    view.engine->ScrollToPagePoint(3, 1.0f, 20, 30, true);
    view.engine->GetBitmap();
    ASSERT_EQ(view.engine->GetCurrentPage(), 3);
    const float leftBefore = view.engine->GetPageViewRect(3).left;
    // Each page grows from 529 to 1122 px in height. The three pages above page 3 thus add 3 x 593
    // = 1779 px, and an unchanged scroll position would show another part of the document.
    for (int i = 0; i < 6; ++i) view.host.records[i] = OFDPageArea{0, 0, 0, 210, 297};
    view.engine->RefreshPageSizes();
    EXPECT_EQ(view.page(2).GetPixelHeight(), 1122);
    // The page point 30 mm down page 3 is still at the view's top (the page
    // is narrower than the view and stays centred).
    const RenderRect rect = view.engine->GetPageViewRect(3);
    EXPECT_NEAR(-rect.top, 30 / 25.4 * 96, 1.0);
    EXPECT_FLOAT_EQ(rect.left, leftBefore);
    view.engine->GetBitmap();
}

TEST(OfdRenderPage, ReadingColours) {
    struct Case {
        bool useApp;
        uint32_t background;
        bool onlyForWb;
        int kind;
        uint32_t expectPixel;
        int expectMode;
    };
    // Red sits in the low byte of the setting: 199, 237 and 204 are C7, ED and CC, which come out
    // as ARGB FFC7EDCC. In the same way 255 is pure red.
    const uint32_t green = 199 + 256 * 237 + 65536 * 204;
    const Case cases[] = {
        {false, green, false, 0, 0xFFC7EDCC, 1},
        {false, 255, true, 0, 0xFFFF0000, 4},
        {false, green, false, 1, 0xFFFFFFFF, 0},  // thumbnails keep the document's colours
        {true, green, false, 0, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        OfdView view(1, "0 0 100 100");
        // The reading colours are written before Start, so the engine already finds them for its
        // first bitmap. With bUseAppColor set, the page stays white although a background is
        // given.
        view.app.registry.SetValue("bUseAppColor", c.useApp, "prefersetting");
        view.app.registry.SetValue("PageBgColor", c.background, "prefersetting");
        view.app.registry.SetValue("bOnlyForWB", c.onlyForWb, "prefersetting");
        view.Start(c.kind);
        const XK::CFX_DIBitmap* bitmap = view.engine->GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        const RenderRect rect = view.engine->GetPageViewRect(0);
        // The sample lies 20 px inside the page's corner, clear of the page's edge; the page is
        // empty, so what is read there is the background.
        EXPECT_EQ(bitmap->GetPixel(static_cast<int>(rect.left) + 20, static_cast<int>(rect.top) + 20), c.expectPixel)
            << c.background;
        // One overlay call for one page: the single page was rendered once.
        ASSERT_EQ(view.app.contexts.size(), 1u);
    }
    EXPECT_EQ(SettingColorToArgb(255), 0xFFFF0000u);
}

// Keeps the colour mode found in the context before the base class prepares it, so the recorded
// value is the one already chosen at that point.
struct ModeProbe : CQD_OFD_RenderProxy {
    using CQD_OFD_RenderProxy::CQD_OFD_RenderProxy;
    std::vector<int> modes;
    bool opg = false;
    bool IsOpgDocument() override { return opg; }
    bool IsOfdPage(int) override { return true; }
    void PrepareRenderContext(int index, XK::CRipContext* context) override {
        modes.push_back(context->GetOptions()->ColorMode);
        CQD_OFD_RenderProxy::PrepareRenderContext(index, context);
    }
};

TEST(OfdRenderPage, ColourModes) {
    for (int opg = 0; opg < 2; ++opg) {
        for (bool onlyForWb : {false, true}) {
            OfdView view(1, "0 0 100 100");
            view.app.registry.SetValue("bUseAppColor", false, "prefersetting");
            view.app.registry.SetValue("bOnlyForWB", onlyForWb, "prefersetting");
            // The probe takes the place of the view's own proxy and borrows its app, host and
            // document; the view is never started.
            ModeProbe probe(&view.app, &view.host, view.document);
            probe.opg = opg != 0;
            CQD_RenderEngine engine(&probe, 0, 96.0f);
            engine.SetViewportSize(500, 500);
            engine.GetBitmap();
            ASSERT_EQ(probe.modes.size(), 1u);
            // An OPG document keeps mode 0 whatever the setting says. Otherwise bOnlyForWB chooses
            // between 4 and 1.
            EXPECT_EQ(probe.modes[0], opg ? 0 : (onlyForWb ? 4 : 1));
        }
    }
}

TEST(OfdRenderProxy, FlagsPageCacheAndHooks) {
    OfdView view(5, "0 0 100 100");
    CQD_OFD_RenderProxy& proxy = *view.proxy;
    EXPECT_EQ(proxy.GetMappedValue(3), 0);
    proxy.SetMappedValue(3, 0x08);
    // The second call replaces the first: the value read back is 0x20, not the combined 0x28.
    proxy.SetMappedValue(3, 0x20);
    EXPECT_EQ(proxy.GetMappedValue(3), 0x20);

    // Fetched before the deletion, since this page then moves from index 3 to index 2.
    XK::CPage* third = view.document->GetPage(3);
    EXPECT_EQ(proxy.GetPage(2), view.document->GetPage(2));
    ASSERT_TRUE(view.document->DeletePage(2, false, false));
    // The proxy has already handed out the page at index 2. Without clearing the cache it could go
    // on answering with the page that was deleted.
    proxy.ClearPageCache();
    EXPECT_EQ(proxy.GetPage(2), third);

    CQD_OFDProviderInstance provider(&view.app);
    view.app.providers.SetOFDProvider(&provider);
    DrawLog handler;
    handler.log = &view.app.log;
    provider.RegisterDocEventHandler(&handler);
    view.Start();
    view.engine->GetBitmap();
    ASSERT_FALSE(view.app.contexts.empty());
    // Two entries for each context: the overlay hook at the even places, then the broadcast, both
    // with the same context pointer.
    ASSERT_EQ(view.app.log.size(), 2u * view.app.contexts.size());
    for (size_t i = 0; i < view.app.contexts.size(); ++i) {
        EXPECT_EQ(view.app.log[2 * i], "coverup 0");
        EXPECT_EQ(view.app.log[2 * i + 1], "broadcast");
        EXPECT_EQ(handler.contexts[i], view.app.contexts[i]);
    }
    // The provider is a local made after the view and goes first, so the app has to let go of it
    // here.
    view.app.providers.SetOFDProvider(nullptr);
    // Every page once per rebuild, then the current page once more.
    EXPECT_EQ(view.host.visibility.size(), 5u);
}

TEST(OfdRenderModel, Destinations) {
    OfdView view(4, "0 0 210 297");
    view.Start();
    view.engine->SetZoom(0, 1.5f);
    struct Case {
        int type;
        std::array<float, 4> values;
        float zoom;
        int expectMode;
        float expectZoom;
    };
    const Case cases[] = {
        {XK::kDestXYZ, {10, 20, 0.085f, 0}, 0, 0, 1.5f},
        {XK::kDestXYZ, {10, 20, 80.0f, 0}, 0, 0, 64.0f},
        {XK::kDestFitR, {10, 20, 10.4f, 20.3f}, 0, 5, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from 1.5 again; otherwise the 64 of one case would carry over into the
        // next.
        view.engine->SetZoom(0, 1.5f);
        XK::CDest dest;
        ASSERT_TRUE(dest.Set(c.type, c.values));
        dest.SetPageID(3);
        view.engine->GoToOfdDest(dest);
        EXPECT_EQ(view.engine->GetCurrentPage(), 2);
        EXPECT_EQ(view.engine->GetZoomMode(), c.expectMode) << c.type;
        EXPECT_FLOAT_EQ(view.engine->GetZoom(), c.expectZoom > 0 ? c.expectZoom : view.engine->GetFitZoom(5));
    }
}

// Takes strong red with little green and blue. White paper and black text both fail: one has too
// much green, the other too little red.
bool IsSealRed(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 150 && ((pixel >> 8) & 0xFF) < 120 && (pixel & 0xFF) < 120;
}

// A corpus document in an engine over the real OFD proxy at 96 dpi.
struct CorpusView {
    // The seal proxy goes after the parser that holds it, the engine before
    // its proxy.
    SealProxyPtr sealProxy{CreateSealProxy()};
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
    LoggingApp app;
    FakeHost host;
    std::unique_ptr<CQD_OFD_RenderProxy> proxy;
    std::unique_ptr<CQD_RenderEngine> engine;

    explicit CorpusView(const std::filesystem::path& source)
        : parser(XK::CreateParser(source.wstring(), sealProxy.get())) {
        if (parser) document = parser->GetDocument(XK::DocRef{0, -1});
        // Leaves proxy and engine null when the file gives no document, so callers assert on the
        // engine before using it.
        if (!document) return;
        proxy = std::make_unique<CQD_OFD_RenderProxy>(&app, &host, document);
        engine = std::make_unique<CQD_RenderEngine>(proxy.get(), 0, 96.0f);
    }
};

TEST(OfdRenderEngine, RealPageMatchesTheExportRendering) {
    const std::filesystem::path source =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "corpus not present";
    CorpusView corpus(source);
    ASSERT_NE(corpus.engine, nullptr);
    XK::CDocument* document = corpus.document;
    CQD_RenderEngine& engine = *corpus.engine;
    engine.SetViewportSize(1000, 1300);
    const XK::CFX_DIBitmap* view = engine.GetBitmap();
    ASSERT_NE(view, nullptr);
    const RenderRect rect = engine.GetPageViewRect(0);
    const int left = static_cast<int>(rect.left + 0.5f);
    const int top = static_cast<int>(rect.top + 0.5f);
    const int w = static_cast<int>(rect.width);
    // Stops the comparison at the view's lower edge when the page is taller than what is shown.
    const int h = std::min(static_cast<int>(rect.height), view->GetHeight() - top);

    auto page = XK::CFX_DIBitmap::Create(w, static_cast<int>(rect.height), XK::DibFormat::kBgra);
    ASSERT_NE(page, nullptr);
    page->Clear(0xFFFFFFFF);
    ASSERT_TRUE(RenderPageToBitmap(*page, document, 0, XK::FX_RECT{0, 0, w, static_cast<int>(rect.height)},
                                   PageRenderOptions{}, false, true, true, true));
    int differ = 0;
    // Two pixels along each edge are left out, since the page's border may fall differently in the
    // view and in the export.
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            const uint32_t a = view->GetPixel(left + x, top + y);
            const uint32_t b = page->GetPixel(x, y);
            for (int s = 0; s < 24; s += 8) {
                // A channel may be off by 24. The break counts a pixel once even when several
                // channels differ, so differ is a number of pixels; for a 793 x 1122 page the
                // limit is 1779 of them.
                if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 24) {
                    ++differ;
                    break;
                }
            }
        }
    }
    EXPECT_LT(differ, (w * h) / 500) << differ;
    // Set the variable to a file path to save the view for looking at by eye; the checks do not
    // depend on it.
    if (const char* dump = std::getenv("KR_DUMP_VIEW")) {
        QImage(view->GetBuffer(), view->GetWidth(), view->GetHeight(), view->GetPitch(),
               QImage::Format_ARGB32_Premultiplied)
            .save(QString::fromUtf8(dump));
    }

    // The seal's red inside its stamp boundary on page 1.
    XK::CSigns* signs = document->GetSignatures();
    ASSERT_NE(signs, nullptr);
    int checked = 0;
    for (int s = 0; s < signs->GetSignCount(); ++s) {
        XK::CSign* sign = signs->GetSign(s);
        for (int n = 0; sign && n < sign->GetStampAnnotCount(); ++n) {
            const XK::CStamp* stamp = sign->GetStampAnnot(n);
            // The stamp names its page by ID, not by index.
            if (stamp->GetPageRef() != document->GetPage(0)->GetID()) continue;
            const XK::OfdBox& box = stamp->GetBoundary();
            const double scale = 96.0 / 25.4;
            int red = 0;
            int area = 0;
            for (int y = static_cast<int>(box.y * scale); y < static_cast<int>((box.y + box.height) * scale); ++y) {
                for (int x = static_cast<int>(box.x * scale); x < static_cast<int>((box.x + box.width) * scale); ++x) {
                    // Rows below the view count neither as area nor as red, so a stamp that is cut
                    // off keeps a fair share.
                    if (top + y >= view->GetHeight()) continue;
                    ++area;
                    red += IsSealRed(view->GetPixel(left + x, top + y)) ? 1 : 0;
                }
            }
            EXPECT_GT(red, area / 20);
            ++checked;
        }
    }
    // Without this a document with no stamp on the first page would pass with nothing checked.
    EXPECT_GT(checked, 0);
}

// Scrolls through the document end to end in steps of 350 px: every step
// gives an opaque bitmap of the viewport's size, the view reaches the end
// of the content, and the picture composed from the exposed strips equals
// a full rebuild of the same position.
void ScrollEndToEnd(const std::filesystem::path& source) {
    CorpusView corpus(source);
    ASSERT_NE(corpus.engine, nullptr);
    XK::CDocument* document = corpus.document;
    CQD_RenderEngine& engine = *corpus.engine;
    constexpr int kWidth = 900;
    constexpr int kHeight = 700;
    engine.SetViewportSize(kWidth, kHeight);
    const int pages = document->GetPageCount();
    ASSERT_GT(pages, 0);
    // No scroll position is -1, so the loop runs at least once. It ends when a step no longer
    // moves the view; the step limit stops it should the position never settle.
    int lastY = -1;
    int steps = 0;
    std::vector<int> seen(static_cast<size_t>(pages), 0);
    while (engine.GetScrollPos().second != lastY && steps < 100000) {
        lastY = engine.GetScrollPos().second;
        const XK::CFX_DIBitmap* view = engine.GetBitmap();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetWidth(), kWidth);
        ASSERT_EQ(view->GetHeight(), kHeight);
        // Collected before scrolling on. The step is half the viewport's height, so neighbouring
        // positions overlap.
        for (int i = 0; i < pages; ++i) seen[static_cast<size_t>(i)] |= engine.IsPageVisible(i) ? 1 : 0;
        engine.ScrollBy(0, 350, false);
        ++steps;
    }
    const auto [contentW, contentH] = engine.GetContentSize();
    (void)contentW;
    EXPECT_EQ(engine.GetScrollPos().second, std::max(0, contentH - kHeight));
    for (int i = 0; i < pages; ++i) EXPECT_TRUE(seen[static_cast<size_t>(i)]) << "page " << i << " never shown";

    // Back up by odd steps, then compare with a full rebuild.
    engine.ScrollBy(0, -250, false);
    engine.GetBitmap();
    engine.ScrollBy(0, -333, false);
    // The engine keeps its bitmap, and the next GetBitmap may draw into it, so the composed
    // picture is copied first.
    const std::unique_ptr<XK::CFX_DIBitmap> composed = engine.GetBitmap()->Clone();
    engine.MarkDirty(false);
    const XK::CFX_DIBitmap* full = engine.GetBitmap();
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(composed->GetPixel(x, y) >> 24, 0xFFu);
            differ += composed->GetPixel(x, y) != full->GetPixel(x, y) ? 1 : 0;
        }
    }
    // Allows 0.5 % of the viewport, 3150 of 630000 pixels.
    EXPECT_LT(differ, kWidth * kHeight / 200) << differ;
}

TEST(OfdRenderEngine, CorpusDocumentsScrollEndToEnd) {
    const std::filesystem::path corpus(KR_CORPUS_DIR);
    const std::filesystem::path files[] = {
        corpus / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd",
        corpus / "ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd",
        corpus / "ofd/ofd.js-npm-0.2.6/dist/2.ofd",
    };
    int found = 0;
    for (const auto& file : files) {
        if (!std::filesystem::exists(file)) continue;
        ++found;
        SCOPED_TRACE(file.filename().string());
        // A failed assertion in there ends that call alone; the loop goes on to the next file, and
        // the trace names the one that failed.
        ScrollEndToEnd(file);
    }
    if (found == 0) GTEST_SKIP() << "corpus not present";
}

}  // namespace
