/*
 * Builds CQD_App objects from replaceable parts and checks, through event logs and call counters,
 * how the application makes, finds and releases its services and modules. TestApp supplies the
 * parts: a settings file in its own temporary folder and a module factory that can run a hook
 * while a module is being made. The application works with pointers into the fixture, so a test
 * declares the fixture first and the application is destroyed before it. Further tests cover unit
 * conversion, the user name, forwarding to the main window, and choosing a controller by file name
 * or leading bytes.
 */
#include "app/CQD_App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QColor>
#include <QDir>
#include <QTemporaryDir>

#include "app/CQD_CoverupOverlayMgr.h"
#include "app/CQD_FontMgr.h"
#include "app/CQD_ProviderMgr.h"
#include "app/CQD_RegistryManager.h"
#include "tests/app/AppFakes.h"

namespace {

using apptest::EventLog;
using apptest::FakeInstance;

// The parts of an application whose settings live in a file of dir and
// whose module factory knows only the names of known (each a FakeInstance
// logging to log; onMade by name).
struct TestApp {
    TestApp() { EXPECT_TRUE(dir.isValid()); }

    // The factory captures this, so the fixture has to stay in place and outlive the application
    // made from these parts. The settings path is captured by value.
    CQD_AppParts Parts() {
        CQD_AppParts parts;
        const QString ini = dir.filePath("settings.ini");
        parts.registry = [ini] { return std::make_unique<CQD_RegistryManager>(ini); };
        parts.instanceFactory = [this](const QString& name, IQD_App* app) -> IQD_Instance* {
            // Counted before the name is looked up, so requests for unknown names count as well.
            ++factoryCalls[apptest::Utf8(name)];
            if (!known.contains(name)) return nullptr;
            auto hook = onMade.find(apptest::Utf8(name));
            std::function<void(FakeInstance&)> made;
            if (hook != onMade.end()) made = [app, fn = hook->second](FakeInstance& self) { fn(*app, self); };
            return new FakeInstance(name, &log, made);
        };
        return parts;
    }

    QTemporaryDir dir;
    QStringList known;
    std::map<std::string, std::function<void(IQD_App&, FakeInstance&)>> onMade;
    std::map<std::string, int> factoryCalls;
    EventLog log;
};

// Services that log their making and deleting.
template <typename Base>
class Recording : public Base {
public:
    // The base is complete before its making is logged, and its deletion is logged before the base
    // destructor starts. The name is kept as a bare pointer, so it must outlive the object, as a
    // literal does.
    template <typename... Args>
    Recording(EventLog* log, const char* name, Args&&... args)
        : Base(std::forward<Args>(args)...), m_log(log), m_name(name) {
        m_log->push_back(std::string("make ") + m_name);
    }
    ~Recording() override { m_log->push_back(std::string("delete ") + m_name); }

private:
    EventLog* m_log;
    const char* m_name;
};

TEST(CQD_App, MakesItsServicesInOrderAndDeletesTheOverlayManagerAfterTheFontManager) {
    TestApp fixture;
    EventLog log;
    CQD_AppParts parts = fixture.Parts();
    const QString ini = fixture.dir.filePath("settings.ini");
    parts.providerMgr = [&] { return std::make_unique<Recording<CQD_ProviderMgr>>(&log, "providers"); };
    parts.registry = [&] { return std::make_unique<Recording<CQD_RegistryManager>>(&log, "settings", ini); };
    parts.fontMgr = [&] { return std::make_unique<Recording<CQD_FontMgr>>(&log, "fonts"); };
    parts.overlayMgr = [&](IQD_App* app) {
        return std::make_unique<Recording<CQD_CoverupOverlayMgr>>(&log, "overlays", app);
    };
    {
        // The inner scope ends the application's life before the log is compared, so the deletions
        // are in it.
        CQD_App app(std::move(parts));
        EXPECT_NE(app.GetRegistryManager(), nullptr);
        EXPECT_NE(app.GetProviderMgr(), nullptr);
        EXPECT_NE(app.GetFontMgr(), nullptr);
    }
    // Deletion is not the plain reverse of creation: the fonts, made before the overlays, also go
    // before them, and then settings and providers follow.
    const EventLog want = {"make providers", "make settings", "make fonts",    "make overlays",
                           "delete fonts",   "delete overlays", "delete settings", "delete providers"};
    EXPECT_EQ(log, want);
}

TEST(CQD_App, CoverupOverlaysGoToTheOverlayManagerUnchanged) {
    struct Call {
        int page;
        XK::CRipContext* context;
        int purpose;
    };
    class Overlays : public CQD_CoverupOverlayMgr {
    public:
        Overlays(IQD_App* app, std::vector<Call>* calls) : CQD_CoverupOverlayMgr(app), m_calls(calls) {}
        uint8_t AddCoverupOverlays(int page, XK::CRipContext* context, int purpose) override {
            m_calls->push_back({page, context, purpose});
            return 7;
        }

    private:
        std::vector<Call>* m_calls;
    };
    TestApp fixture;
    std::vector<Call> calls;
    CQD_AppParts parts = fixture.Parts();
    parts.overlayMgr = [&](IQD_App* app) { return std::make_unique<Overlays>(app, &calls); };
    CQD_App app(std::move(parts));
    // The pointer is compared but not read through in this test, so the address of an unrelated
    // object will do.
    auto* context = reinterpret_cast<XK::CRipContext*>(&calls);
    EXPECT_EQ(app.AddCoverupOverlays(3, context, 1), 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].page, 3);
    EXPECT_EQ(calls[0].context, context);
    EXPECT_EQ(calls[0].purpose, 1);
    // The manager as built adds nothing yet.
    CQD_CoverupOverlayMgr plain(&app);
    EXPECT_EQ(plain.AddCoverupOverlays(0, nullptr, 0), 0);
}

TEST(CQD_App, LoadsModulesInOrderThenTellsThemReady) {
    TestApp fixture;
    fixture.known = {"OFD_Provider", "PDF_Provider", "OFD_Seal", "OFD_Graphic", "OFD_TextAnnot"};
    // The OFD provider registers its provider; the PDF provider, made after
    // it, finds that service (and the module) in its constructor.
    static int ofdProvider = 0;
    // The variable is static, so the hook can use its address without a capture. The address
    // serves as an identity to compare and is not read as a provider.
    fixture.onMade["OFD_Provider"] = [](IQD_App& app, FakeInstance&) {
        app.GetProviderMgr()->SetOFDProvider(reinterpret_cast<IQD_OFD_Provider*>(&ofdProvider));
    };
    fixture.onMade["PDF_Provider"] = [](IQD_App& app, FakeInstance& self) {
        self.found = app.FindInstance("OFD_Provider");
        self.service = app.GetProviderMgr()->GetOFDProvider();
    };
    // The seal module asks for a later module while the modules are made:
    // it is made and registered then (before the seal module, whose
    // constructor has not returned) and told the application is ready with
    // the others, in registration order.
    fixture.onMade["OFD_Seal"] = [](IQD_App& app, FakeInstance& self) {
        self.found = app.GetInstance("OFD_Graphic");
    };
    {
        CQD_App app(fixture.Parts());
        // Has to be set before the load, since the hook runs inside LoadSubInstances, after the
        // last module is made and before the first is told ready.
        app.SetUiBindingHook([&] { fixture.log.push_back("bind"); });
        app.LoadSubInstances();

        auto* pdf = static_cast<FakeInstance*>(app.FindInstance("PDF_Provider"));
        ASSERT_NE(pdf, nullptr);
        EXPECT_EQ(pdf->found, app.FindInstance("OFD_Provider"));
        EXPECT_EQ(pdf->service, static_cast<void*>(&ofdProvider));
        auto* seal = static_cast<FakeInstance*>(app.FindInstance("OFD_Seal"));
        ASSERT_NE(seal, nullptr);
        EXPECT_EQ(seal->found, app.FindInstance("OFD_Graphic"));
        // This module was made by a GetInstance call during the load. A count of 1 shows that it
        // is not told ready on that call and then again with the others.
        EXPECT_EQ(static_cast<FakeInstance*>(app.FindInstance("OFD_Graphic"))->readyCount, 1);
        // The names of the order this program has no module of are skipped.
        EXPECT_EQ(app.FindInstance("OFD_Print"), nullptr);
        EXPECT_EQ(fixture.factoryCalls["OFD_Graphic"], 1);

        // The seal module logs its making before its hook asks for OFD_Graphic, but it is
        // registered after it. The ready entries follow registration, so these two names change
        // places.
        const EventLog want = {"make OFD_Provider", "make PDF_Provider", "make OFD_Seal", "make OFD_Graphic",
                               "make OFD_TextAnnot", "bind", "ready OFD_Provider", "ready PDF_Provider",
                               "ready OFD_Graphic", "ready OFD_Seal", "ready OFD_TextAnnot"};
        EXPECT_EQ(fixture.log, want);
        fixture.log.clear();
    }
    // Closing in creation order, then released in reverse.
    const EventLog want = {"closing OFD_Provider", "closing PDF_Provider", "closing OFD_Graphic",
                           "closing OFD_Seal",     "closing OFD_TextAnnot", "release OFD_TextAnnot",
                           "delete OFD_TextAnnot", "release OFD_Seal",      "delete OFD_Seal",
                           "release OFD_Graphic",  "delete OFD_Graphic",    "release PDF_Provider",
                           "delete PDF_Provider",  "release OFD_Provider",  "delete OFD_Provider"};
    // The closing entries all come before the first release, so while one module is told of
    // closing, the others still exist.
    EXPECT_EQ(fixture.log, want);
}

TEST(CQD_App, MakesARequestedModuleOnceAndFindNeverMakesOne) {
    TestApp fixture;
    fixture.known = {"OFD_Find", "OFD_Export"};
    CQD_App app(fixture.Parts());
    app.LoadSubInstances();
    // The factory knows both names, yet the load makes neither, and FindInstance does not make
    // them either.
    EXPECT_EQ(app.FindInstance("OFD_Find"), nullptr);
    EXPECT_EQ(app.FindInstance("OFD_Export"), nullptr);
    // Looked up with count because operator[] would add an entry for the name.
    EXPECT_EQ(fixture.factoryCalls.count("OFD_Export"), 0u);

    IQD_Instance* find = app.GetInstance("OFD_Find");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(app.GetInstance("OFD_Find"), find);
    EXPECT_EQ(app.FindInstance("OFD_Find"), find);
    // A module made on request after the load is told ready too, and asking for it a second time
    // does not tell it again.
    EXPECT_EQ(static_cast<FakeInstance*>(find)->readyCount, 1);
    EXPECT_EQ(fixture.factoryCalls["OFD_Find"], 1);

    EXPECT_EQ(app.GetInstance("OFD_Nothing"), nullptr);
    EXPECT_EQ(app.GetInstance(""), nullptr);
}

TEST(CQD_App, RefusesASecondModuleOfATakenName) {
    TestApp fixture;
    CQD_App app(fixture.Parts());
    auto* first = new FakeInstance("OFD_Seal", &fixture.log);
    EXPECT_TRUE(app.RegisterInstance(first));
    auto* second = new FakeInstance("OFD_Seal", &fixture.log);
    // A refused module stays with the caller, who has to release it, while an accepted one belongs
    // to the application. Offering the first one again is refused as well, so it cannot be listed,
    // and later released, twice.
    EXPECT_FALSE(app.RegisterInstance(second));
    EXPECT_FALSE(app.RegisterInstance(first));
    EXPECT_FALSE(app.RegisterInstance(nullptr));
    EXPECT_EQ(app.FindInstance("OFD_Seal"), first);
    second->Release();  // still the caller's
}

TEST(CQD_App, ModuleAskingForItselfWhileMadeGetsNull) {
    TestApp fixture;
    fixture.known = {"OFD_Find"};
    // The module is not registered until its constructor returns, so without a guard this request
    // would call the factory again and recurse without end. The inner call gets null instead, and
    // the factory count stays at 1.
    fixture.onMade["OFD_Find"] = [](IQD_App& app, FakeInstance& self) { self.found = app.GetInstance("OFD_Find"); };
    CQD_App app(fixture.Parts());
    auto* find = static_cast<FakeInstance*>(app.GetInstance("OFD_Find"));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->found, nullptr);
    EXPECT_EQ(fixture.factoryCalls["OFD_Find"], 1);
}

TEST(CQD_App, ConvertUnitOverEveryPair) {
    TestApp fixture;
    CQD_App app(fixture.Parts());
    // One inch in each unit: point, inch, centimetre, millimetre.
    const float inch[] = {72.0f, 1.0f, 2.54f, 25.4f};
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            // The unit code is the index into the table, so from 0 to 3 turns 72 points into 25.4
            // millimetres. Equal units are among the 16 pairs and must leave the value as it is.
            EXPECT_NEAR(app.ConvertUnit(inch[from], from, to), inch[to], 1e-4f);
        }
    }
    struct Case {
        float value;
        int from, to;
        float want;
    };
    // With the unknown to-unit -2, 144 points become 144 / 72 = 2 inches. The last row shows that
    // the sign is kept.
    const Case cases[] = {
        {72.0f, 4, 0, 0.0f},     // an unknown from-unit gives 0
        {72.0f, -1, 0, 0.0f},    //
        {25.4f, 3, 7, 1.0f},     // an unknown to-unit gives inches
        {144.0f, 0, -2, 2.0f},   //
        {0.0f, 2, 3, 0.0f},      //
        {-2.54f, 2, 1, -1.0f},   //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(app.ConvertUnit(c.value, c.from, c.to), c.want, 1e-5f);
    }
}

TEST(CQD_App, UserNameHeldStoredOrTheHomeFolder) {
    // The last part of the home path: "/home/reader" would give "reader". It is worked out at run
    // time because the test main points HOME at a new temporary folder.
    const QString home = QDir::homePath().section('/', -1);
    struct Case {
        const char* name;
        const char* held;    // null: none
        const char* stored;  // null: no key
        QString want;
    };
    const Case cases[] = {
        {"held", "张三", "李四", "张三"},
        {"stored", nullptr, "李四", "李四"},
        {"stored empty", nullptr, "", home},
        {"nothing", nullptr, nullptr, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp fixture;
        CQD_App app(fixture.Parts());
        // A null entry leaves the key out, whereas an empty text stores it. Both lead to the
        // folder name, but the Contains check below tells them apart.
        if (c.stored) app.GetRegistryManager()->SetValue("qsUserName", QString::fromUtf8(c.stored), "prefersetting");
        if (c.held) app.SetUserName(QString::fromUtf8(c.held));
        EXPECT_EQ(app.GetUserName(), c.want);
        // Setting a name stores nothing.
        app.SetUserName("王五");
        EXPECT_EQ(app.GetUserName(), "王五");
        EXPECT_EQ(app.GetRegistryManager()->Contains("qsUserName", "prefersetting"), c.stored != nullptr);
    }
}

TEST(CQD_App, StartFlagsAndStoredServices) {
    TestApp fixture;
    CQD_App app(fixture.Parts());
    EXPECT_EQ(app.IsContextMenuEnabled(), 1);
    EXPECT_TRUE(app.GetShowMessagesFlag());
    EXPECT_FALSE(app.IsEmbedded());
    EXPECT_FALSE(app.IsFullScreen());
    EXPECT_FALSE(app.IsReadingMode());
    EXPECT_FALSE(app.IsAnnotEditBlocked());
    EXPECT_EQ(app.GetUndoMgr(), nullptr);
    EXPECT_EQ(app.GetEncryptService(), nullptr);
    EXPECT_EQ(app.GetProviderMgr()->GetPDFProvider(), nullptr);
    EXPECT_FALSE(app.GetVersionText().isEmpty());
    EXPECT_FALSE(app.GetOfdVersionText().isEmpty());

    app.SetShowMessagesFlag(false);
    EXPECT_FALSE(app.GetShowMessagesFlag());
    app.SetTraceSourceCode("code");
    EXPECT_EQ(app.GetTraceSourceCode(), "code");

    // Without the key the answer is true. The value stored after this first call still takes
    // effect, so the setting is read anew and not remembered.
    EXPECT_TRUE(app.IsSnapshotToFile());
    app.GetRegistryManager()->SetValue("bSnapshotToFile", 0, "prefersetting");
    EXPECT_FALSE(app.IsSnapshotToFile());
}

TEST(CQD_App, WithoutAMainWindowNothingHappensAndWithOneItIsForwarded) {
    TestApp fixture;
    CQD_App app(fixture.Parts());
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_EQ(app.GetUIMgr(), nullptr);
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    app.EnterFullScreen();
    EXPECT_FALSE(app.IsFullScreen());
    app.MinimizeRibbon();
    app.CheckNameSpace();
    app.SetTextColor(Qt::red);
    app.SetOverlayWidget(nullptr);
    app.OpenPendingDocuments();

    apptest::FakeMainFrame frame;
    app.SetMainWindow(&frame, nullptr);
    // A main window alone gives no document; the active one is reached through the frame's active
    // child.
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    apptest::FakeDocument document(&app);
    apptest::FakeChildFrame child(&document);
    frame.active = &child;
    EXPECT_EQ(app.GetActiveDocument(), &document);

    app.EnterFullScreen();
    EXPECT_TRUE(app.IsFullScreen());
    app.ExitFullScreen();
    EXPECT_FALSE(app.IsFullScreen());
    app.MinimizeRibbon();
    app.CheckNameSpace();
    app.SetTextColor(Qt::red);
    app.SetOverlayWidget(nullptr);
    app.OpenPendingDocuments();
    const QStringList want = {"EnterFullScreen", "ExitFullScreen", "MinimizeRibbon",      "CheckNameSpace",
                              "SetTextColor",    "SetOverlayWidget", "OpenPendingDocuments"};
    // Entering full screen was asked for twice but is listed once: calls made without a window are
    // dropped and not replayed when one is set.
    EXPECT_EQ(frame.calls, want);
    // The frame is declared after the application and so is destroyed first. Clearing the window
    // here keeps the application from holding a pointer to a dead object during its own
    // destruction.
    app.SetMainWindow(nullptr, nullptr);
}

// A filter entry holds the patterns, an English text and a Chinese text. The expected filter lists
// below use the Chinese one.
apptest::FakeFileTypeControl OfdControl() {
    return apptest::FakeFileTypeControl({{"*.ofd", "OFD Files(*.ofd)", "OFD文档(*.ofd)"}});
}
apptest::FakeFileTypeControl PdfControl() {
    return apptest::FakeFileTypeControl({{"*.pdf", "PDF Files(*.pdf)", "PDF文档(*.pdf)"}});
}

TEST(CQD_App, FileTypeControllersFirstClaimantWinsAndFiltersMerge) {
    TestApp fixture;
    CQD_App app(fixture.Parts());
    auto ofd = OfdControl();
    auto pdf = PdfControl();
    apptest::FakeFileTypeControl images({{"*.png *.jpg", "Image Files(*.png *.jpg)", "图像文件(*.png *.jpg)"},
                                         {"*.ofd", "OFD Files(*.ofd)", "OFD文档(*.ofd)"}});
    EXPECT_TRUE(app.GetFileFilters().isEmpty());
    app.RegisterFileTypeControl(nullptr);
    app.RegisterFileTypeControl(&ofd);
    app.RegisterFileTypeControl(&pdf);
    app.RegisterFileTypeControl(&images);

    // Both ofd and images claim this pattern, so the order of registration decides. The upper-case
    // suffix matches the lower-case pattern.
    EXPECT_EQ(app.FindFileTypeControl("/tmp/a.OFD"), &ofd);  // the first of two claimants
    EXPECT_EQ(app.FindFileTypeControl("/tmp/a.pdf"), &pdf);
    EXPECT_EQ(app.FindFileTypeControl("/tmp/a.jpg"), &images);
    EXPECT_EQ(app.FindFileTypeControl("/tmp/a.txt"), nullptr);
    EXPECT_EQ(app.FindFileTypeControl("/tmp/noSuffix"), nullptr);

    // The combined first entry names each pattern once, while the single filters follow in
    // registration order and keep repeats: the OFD text stands there for both controllers that
    // list it.
    const QStringList want = {"所有支持的文件(*.ofd *.pdf *.png *.jpg)", "OFD文档(*.ofd)", "PDF文档(*.pdf)",
                              "图像文件(*.png *.jpg)", "OFD文档(*.ofd)"};
    EXPECT_EQ(app.GetFileFilters(), want);
}

TEST(CQD_App, OpenDocumentFromBufferByTheLeadingBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString title;
        int wantControl;  // 0 OFD, 1 PDF, -1 none
    };
    // The two bytes PK are enough to choose OFD, but PDF needs all four bytes of %PDF, so "%PD"
    // opens nothing. An empty title does not prevent opening.
    const Case cases[] = {
        {"package", QByteArray("PK\x03\x04rest", 8), "票据.ofd", 0},
        {"package without a name", QByteArray("PK\x03\x04", 4), "", 0},
        {"pdf", QByteArray("%PDF-1.7\n"), "a.pdf", 1},
        {"two bytes of PK", QByteArray("PK"), "x", 0},
        {"short of %PDF", QByteArray("%PD"), "x", -1},
        {"other", QByteArray("GIF89a"), "x", -1},
        {"empty", QByteArray(), "x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp fixture;
        CQD_App app(fixture.Parts());
        // The image controller comes first but is not the "*.ofd" one.
        apptest::FakeFileTypeControl images({{"*.png", "", "图像文件(*.png)"}, {"*.ofd", "", ""}});
        auto ofd = OfdControl();
        auto pdf = PdfControl();
        app.RegisterFileTypeControl(&images);
        app.RegisterFileTypeControl(&ofd);
        app.RegisterFileTypeControl(&pdf);
        const bool opened = app.OpenDocumentFromBuffer(c.bytes.isEmpty() ? "" : c.bytes.constData(),
                                                       c.bytes.size(), c.title);
        EXPECT_EQ(opened, c.wantControl >= 0);
        // This controller is registered first and lists "*.ofd" as its second filter, yet it is
        // handed nothing. Being the first claimant, which decides in FindFileTypeControl, is not
        // enough here.
        EXPECT_TRUE(images.memoryOpens.empty());
        apptest::FakeFileTypeControl* controls[] = {&ofd, &pdf};
        for (int i = 0; i < 2; ++i) {
            // The wanted control is an index into this array. The value -1 matches neither entry,
            // so then both must have received nothing.
            if (i != c.wantControl) {
                EXPECT_TRUE(controls[i]->memoryOpens.empty());
                continue;
            }
            ASSERT_EQ(controls[i]->memoryOpens.size(), 1u);
            EXPECT_EQ(controls[i]->memoryOpens[0].bytes, c.bytes);
            EXPECT_EQ(controls[i]->memoryOpens[0].title, c.title);
        }
    }
}

TEST(CQD_App, OpenDocumentFromBufferWithoutItsControllerFails) {
    TestApp fixture;
    CQD_App app(fixture.Parts());
    auto pdf = PdfControl();
    app.RegisterFileTypeControl(&pdf);
    EXPECT_FALSE(app.OpenDocumentFromBuffer("PK\x03\x04", 4, "a.ofd"));
    pdf.openResult = false;
    EXPECT_FALSE(app.OpenDocumentFromBuffer("%PDF-1.4", 8, "a.pdf"));
    // One request in total: the package bytes were not offered to the PDF controller for want of
    // an OFD one, the PDF bytes did reach it, and its failure became the result of the call.
    EXPECT_EQ(pdf.memoryOpens.size(), 1u);
}

}  // namespace
