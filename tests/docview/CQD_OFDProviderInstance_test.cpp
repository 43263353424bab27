/*
 * Runs the provider module inside a real application object whose registry, main frame and other
 * modules are fakes. ProviderApp supplies the instance factory, asks the application for
 * OFD_Provider by name and keeps a borrowed pointer to it. The tests then call the provider and
 * compare what the tools and handlers wrote into an EventLog, or what the frame recorded, with an
 * exact expected sequence. Since the order of entries is what is checked, a log is cleared before
 * each step. Tools write to their log even while being deleted, so a log has to outlive the
 * provider that owns the tools.
 */
#include "docview/CQD_OFDProviderInstance.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>

#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/package/XmlLayer.h"
#include "tests/app/AppFakes.h"

namespace {

using apptest::EventLog;
using apptest::FakeInstance;

// A tool that logs what it is told as "<what> <name>#<serial>", so that a
// replaced tool tells apart from its successor.
class LoggingTool : public IQD_ToolHandler {
public:
    // The log is borrowed and must outlive the tool, because the destructor still writes to it.
    // The serial defaults to 1; a test that registers a second tool under the same name passes 2.
    LoggingTool(QString name, EventLog* log, int serial = 1) : m_name(std::move(name)), m_log(log), m_serial(serial) {}
    // Logging the deletion makes the provider's ownership visible: no test deletes a tool itself,
    // so a "delete" entry comes from the provider.
    ~LoggingTool() override { Record("delete"); }
    QString GetName() override { return m_name; }
    void Activate() override { Record("activate"); }
    void Deactivate() override { Record("deactivate"); }

private:
    void Record(const char* what) {
        m_log->push_back(std::string(what) + " " + apptest::Utf8(m_name) + "#" + std::to_string(m_serial));
    }
    QString m_name;
    EventLog* m_log;
    int m_serial;
};

// A handler that logs every event it gets as "<tag>:<event>".
class LoggingHandler : public IQD_OFD_DocEventHandler {
public:
    LoggingHandler(std::string tag, EventLog* log) : m_tag(std::move(tag)), m_log(log) {}
    void OnDocumentOpened(IQD_Base_Document*) override { Record("Opened"); }
    void OnDocumentClosing(IQD_Base_Document*) override { Record("Closing"); }
    void OnDocumentClosed(IQD_Base_Document*) override { Record("Closed"); }
    void OnDocumentSaving(IQD_Base_Document*) override { Record("Saving"); }
    void OnDocumentSaved(IQD_Base_Document*) override { Record("Saved"); }
    void OnDocumentActivated(IQD_Base_Document*) override { Record("Activated"); }
    void OnDocumentDeactivated(IQD_Base_Document*) override { Record("Deactivated"); }
    void OnDocumentPrinting(IQD_Base_Document*) override { Record("Printing"); }
    void OnDocumentExporting(IQD_Base_Document*) override { Record("Exporting"); }
    void OnPagesChanging(IQD_Base_Document*) override { Record("PagesChanging"); }
    void OnPageContentChanged(IQD_Base_Document*) override { Record("PageContentChanged"); }
    void OnViewResized(IQD_Base_Document*) override { Record("ViewResized"); }
    void OnZoomChanged(IQD_Base_Document*) override { Record("ZoomChanged"); }
    void OnLayoutChanged(IQD_Base_Document*) override { Record("LayoutChanged"); }
    void OnDrawPage(int, XK::CRipContext*) override { Record("DrawPage"); }
    // Logs the name of the broadcast that leads here, not the name of this method, and adds the
    // page index: index 3 gives "PageRendering 3". OnDrawPage has its own word, so a broadcast
    // sent to the wrong method would show in the log.
    void OnPageVisibilityChanged(int pageIndex, XK::CRipContext*) override {
        Record("PageRendering " + std::to_string(pageIndex));
    }

private:
    void Record(const std::string& what) { m_log->push_back(m_tag + ":" + what); }
    std::string m_tag;
    EventLog* m_log;
};

// A main frame that records the host events it is handed.
class HostFrame : public apptest::FakeMainFrame {
public:
    // Both texts are turned into UTF-8 at once, so that a test can compare them with plain string
    // literals, Chinese text included.
    void PostHostEvent(const QString& name, const QString& xml) override {
        posted.push_back({apptest::Utf8(name), apptest::Utf8(xml)});
    }
    std::vector<std::pair<std::string, std::string>> posted;
};

// An application whose factory makes the real provider and, for the names
// in fakes, a FakeInstance (onMade run with the application).
struct ProviderApp {
    // The factory lambda captures this, so a ProviderApp has to stay where it was built. It looks
    // into the fakes map at the time of each request, which is why a test may add entries after
    // construction, as long as it does so before the module is first asked for.
    ProviderApp() {
        CQD_AppParts parts;
        parts.registry = [] { return std::make_unique<apptest::MemoryRegistry>(); };
        parts.instanceFactory = [this](const QString& name, IQD_App* app) -> IQD_Instance* {
            // Counted before the name is looked up, so a request that ends in nullptr counts too.
            // Tests read this number to tell a module that was found again from one that was made
            // again.
            ++made[apptest::Utf8(name)];
            if (name == QLatin1String("OFD_Provider")) return CreateInstanceByName(name, app);
            auto fake = fakes.find(apptest::Utf8(name));
            // A name that is not in the map yields no instance at all, which differs from a name
            // mapped to an empty function: that one yields a FakeInstance that does nothing.
            if (fake == fakes.end()) return nullptr;
            // The callback keeps its own copy of the function, so later changes to the map do not
            // affect it. The function may be empty, hence the test before the call.
            return new FakeInstance(name, &log, [app, fn = fake->second](FakeInstance&) {
                if (fn) fn(*app);
            });
        };
        app = std::make_unique<CQD_App>(std::move(parts));
        app->SetMainWindow(&frame, nullptr);
        // The downcast relies on the factory branch above, which hands this one name to
        // CreateInstanceByName instead of the fakes.
        provider = static_cast<CQD_OFDProviderInstance*>(app->GetInstance(QStringLiteral("OFD_Provider")));
    }
    // Takes the frame's address back before any member is destroyed, so the application goes
    // through its own destruction without a main window.
    ~ProviderApp() { app->SetMainWindow(nullptr, nullptr); }

    IQD_OFD_Provider* Registered() { return app->GetProviderMgr()->GetOFDProvider(); }

    std::map<std::string, std::function<void(IQD_App&)>> fakes;
    std::map<std::string, int> made;
    EventLog log;
    HostFrame frame;
    // Declared after the log and the frame, and therefore destroyed before them. Modules that
    // still log while the application goes down then find a living log; moving this member up
    // would break that.
    std::unique_ptr<CQD_App> app;
    // Borrowed from the application. It must not be used once the application has closed its
    // instances.
    CQD_OFDProviderInstance* provider = nullptr;
};

TEST(OFDProvider, IsTheFactorysModuleAndRegistersItselfWithItsBaseTools) {
    ProviderApp fixture;
    ASSERT_NE(fixture.provider, nullptr);
    EXPECT_EQ(fixture.provider->GetName(), QStringLiteral("OFD_Provider"));
    EXPECT_EQ(fixture.Registered(), static_cast<IQD_OFD_Provider*>(fixture.provider));
    ASSERT_NE(fixture.provider->GetToolHandler(QStringLiteral("Hand")), nullptr);
    ASSERT_NE(fixture.provider->GetToolHandler(QStringLiteral("Coverup")), nullptr);
    // Lookup is by exact name: an empty name finds nothing, and "hand" does not find "Hand".
    EXPECT_EQ(fixture.provider->GetToolHandler(QString()), nullptr);
    EXPECT_EQ(fixture.provider->GetToolHandler(QStringLiteral("hand")), nullptr);
    // Registering tools does not choose one. Although the base tools are there, none is current
    // until SetCurrentTool is called.
    EXPECT_EQ(fixture.provider->GetCurrentToolHandler(), nullptr);
    // The hand takes a press (and holds the pointer until the release);
    // what it has no use for it declines.
    IQD_ToolHandler* hand = fixture.provider->GetToolHandler(QStringLiteral("Hand"));
    EXPECT_FALSE(hand->HasCapture());
    EXPECT_TRUE(hand->OnLButtonDown(nullptr, QPoint(1, 1)));
    EXPECT_TRUE(hand->HasCapture());
    // The press above came with a null document, so forgetting the null document concerns the very
    // press that is being held, and the capture ends without a release.
    hand->ForgetDocument(nullptr);
    EXPECT_FALSE(hand->HasCapture());
    EXPECT_FALSE(hand->OnMouseWheel(nullptr, 120, QPoint()));
    EXPECT_FALSE(hand->OnKeyDown(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(hand->Draw(nullptr, nullptr, nullptr));

    // Closing the instances must also take the provider out of the provider manager, or the
    // manager would keep handing out its old address. The fixture's provider pointer is not used
    // after this.
    fixture.app->CloseSubInstances();
    EXPECT_EQ(fixture.Registered(), nullptr);
}

TEST(OFDProvider, CurrentToolChangesOnlyForAnotherName) {
    ProviderApp fixture;
    EventLog& log = fixture.log;
    IQD_OFD_Provider* provider = fixture.provider;
    provider->RegisterToolHandler(new LoggingTool(QStringLiteral("A"), &log));
    provider->RegisterToolHandler(new LoggingTool(QStringLiteral("B"), &log));

    provider->SetCurrentTool(QStringLiteral("A"));
    provider->SetCurrentTool(QStringLiteral("A"));  // current already: nothing
    // Two calls, one entry: the second call names the tool that is already current and must
    // neither deactivate nor activate it again.
    EXPECT_EQ(log, (EventLog{"activate A#1"}));
    EXPECT_EQ(provider->GetCurrentToolHandler(), provider->GetToolHandler(QStringLiteral("A")));

    log.clear();
    provider->SetCurrentTool(QStringLiteral("B"));
    EXPECT_EQ(log, (EventLog{"deactivate A#1", "activate B#1"}));

    // A name without a tool becomes current and leaves no tool.
    log.clear();
    // The name is stored even though no tool answers to it. B is deactivated because the name
    // changes, and nothing is activated; the later switch back to A therefore logs an activation
    // alone, with no deactivation before it.
    provider->SetCurrentTool(QStringLiteral("Nothing"));
    EXPECT_EQ(log, (EventLog{"deactivate B#1"}));
    EXPECT_EQ(provider->GetCurrentToolName(), QStringLiteral("Nothing"));
    EXPECT_EQ(provider->GetCurrentToolHandler(), nullptr);
    log.clear();
    provider->SetCurrentTool(QStringLiteral("A"));
    EXPECT_EQ(log, (EventLog{"activate A#1"}));
}

TEST(OFDProvider, ReregisteringANameDeletesTheOldToolAndTheDestructorDeactivatesTheCurrent) {
    // Lives outside the inner block on purpose: the fixture ends with that block, and the entries
    // written while its tools are deleted are read afterwards.
    EventLog log;
    {
        ProviderApp fixture;
        IQD_OFD_Provider* provider = fixture.provider;
        provider->RegisterToolHandler(new LoggingTool(QStringLiteral("A"), &log, 1));
        provider->RegisterToolHandler(new LoggingTool(QStringLiteral("B"), &log, 1));
        provider->SetCurrentTool(QStringLiteral("A"));
        log.clear();

        auto* second = new LoggingTool(QStringLiteral("A"), &log, 2);
        // A is current, so the old tool is deactivated before it is deleted. The replacement is
        // not activated: the expected log has no "activate A#2".
        provider->RegisterToolHandler(second);
        EXPECT_EQ(log, (EventLog{"deactivate A#1", "delete A#1"}));
        EXPECT_EQ(provider->GetToolHandler(QStringLiteral("A")), second);

        log.clear();
        provider->RegisterToolHandler(new LoggingTool(QStringLiteral("B"), &log, 2));  // not current
        EXPECT_EQ(log, (EventLog{"delete B#1"}));

        // The same tool again stays filed.
        log.clear();
        // Here the old tool and the new one are the same object. Deleting the old one as in an
        // ordinary replacement would leave a dangling pointer filed under the name, so the log
        // must stay empty.
        provider->RegisterToolHandler(second);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(provider->GetToolHandler(QStringLiteral("A")), second);
        log.clear();
    }
    // The replacement is current by name; closing deactivates it, then deletes all.
    ASSERT_FALSE(log.empty());
    // Only the first entry has a fixed place. A#2 was never activated, yet it holds the current
    // name and so gets the deactivation. The deletions are searched for instead of compared,
    // because their order among the tools is not part of what is promised.
    EXPECT_EQ(log.front(), "deactivate A#2");
    EXPECT_NE(std::find(log.begin(), log.end(), "delete A#2"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "delete B#2"), log.end());
}

TEST(OFDProvider, EveryBroadcastReachesEachHandlerOnceInRegistrationOrder) {
    ProviderApp fixture;
    EventLog log;
    // Handlers are stack objects registered by address. Unlike tools, they are not handed over, so
    // the provider must not delete them.
    LoggingHandler first("1", &log);
    LoggingHandler second("2", &log);
    IQD_OFD_Provider* provider = fixture.provider;
    provider->RegisterDocEventHandler(&first);
    provider->RegisterDocEventHandler(&second);
    // Neither the repeated handler nor the null one may change the list. Each comparison below
    // expects exactly two entries, so a duplicate would show as a third.
    provider->RegisterDocEventHandler(&first);  // appended once
    provider->RegisterDocEventHandler(nullptr);

    apptest::FakeDocument document;
    using Send = void (IQD_OFD_Provider::*)(IQD_Base_Document*);
    // Pairs each broadcast with the word its handler method logs. For "Opened" the loop expects
    // "1:Opened" and then "2:Opened". A new broadcast with this signature is covered by adding a
    // row.
    const std::vector<std::pair<Send, std::string>> events = {
        {&IQD_OFD_Provider::BroadcastDocumentOpened, "Opened"},
        {&IQD_OFD_Provider::BroadcastDocumentClosing, "Closing"},
        {&IQD_OFD_Provider::BroadcastDocumentClosed, "Closed"},
        {&IQD_OFD_Provider::BroadcastDocumentSaving, "Saving"},
        {&IQD_OFD_Provider::BroadcastDocumentSaved, "Saved"},
        {&IQD_OFD_Provider::BroadcastDocumentActivated, "Activated"},
        {&IQD_OFD_Provider::BroadcastDocumentDeactivated, "Deactivated"},
        {&IQD_OFD_Provider::BroadcastDocumentPrinting, "Printing"},
        {&IQD_OFD_Provider::BroadcastDocumentExporting, "Exporting"},
        {&IQD_OFD_Provider::BroadcastPagesChanging, "PagesChanging"},
        {&IQD_OFD_Provider::BroadcastPageContentChanged, "PageContentChanged"},
        {&IQD_OFD_Provider::BroadcastViewResized, "ViewResized"},
        {&IQD_OFD_Provider::BroadcastZoomChanged, "ZoomChanged"},
        {&IQD_OFD_Provider::BroadcastLayoutChanged, "LayoutChanged"},
    };
    for (const auto& [send, name] : events) {
        log.clear();
        (provider->*send)(&document);
        EXPECT_EQ(log, (EventLog{"1:" + name, "2:" + name})) << name;
    }
    // The page-draw event goes to OnPageVisibilityChanged; OnDrawPage is never sent.
    log.clear();
    // Sent outside the table because it takes a page index and a render context, which do not fit
    // the Send signature.
    provider->BroadcastPageRendering(3, nullptr);
    EXPECT_EQ(log, (EventLog{"1:PageRendering 3", "2:PageRendering 3"}));
}

TEST(OFDProvider, ModuleGettersFollowTheirModules) {
    ProviderApp fixture;
    CQD_OFDProviderInstance* provider = fixture.provider;
    // Made-up addresses that are only compared and never followed. They work only as long as the
    // provider stores and returns such pointers without touching what they point to.
    auto* annots = reinterpret_cast<IQD_AnnotHandlerMgr*>(0x10);
    auto* objects = reinterpret_cast<IQD_PageObjectHandlerMgr*>(0x20);
    provider->SetAnnotModule(annots);
    provider->SetPageObjectModule(objects);
    // Answered only while their modules are registered.
    EXPECT_EQ(provider->GetAnnotModule(), nullptr);
    EXPECT_EQ(provider->GetPageObjectModule(), nullptr);
    // Registering this module opens only the annotation getter. The page object getter still
    // answers null, which shows that each getter looks for its own module by name.
    fixture.app->RegisterInstance(new FakeInstance(QStringLiteral("OFD_BaseAnnot"), nullptr));
    EXPECT_EQ(provider->GetAnnotModule(), annots);
    EXPECT_EQ(provider->GetPageObjectModule(), nullptr);
    fixture.app->RegisterInstance(new FakeInstance(QStringLiteral("OFD_PageObjectOperate"), nullptr));
    EXPECT_EQ(provider->GetPageObjectModule(), objects);

    // Stored services: null until set.
    EXPECT_EQ(provider->GetPopupMgr(), nullptr);
    EXPECT_EQ(provider->GetDocSeal(), nullptr);
    EXPECT_EQ(provider->GetConvertor(), nullptr);
    // The seal service is not tied to a module: it is answered as soon as it is set.
    auto* seal = reinterpret_cast<IQD_DocSeal*>(0x30);
    provider->SetDocSeal(seal);
    EXPECT_EQ(provider->GetDocSeal(), seal);
}

TEST(OFDProvider, ExportAndAttachmentModulesAreMadeOnFirstRequestOnly) {
    ProviderApp fixture;
    auto* exporter = reinterpret_cast<IQD_OFD_ExportMgr*>(0x40);
    // Runs while the provider is inside GetExportModule and stores the exporter through
    // SetExportModule. The getter must therefore read its stored pointer after the module has been
    // made, not before.
    fixture.fakes["OFD_Export"] = [exporter](IQD_App& app) {
        static_cast<CQD_OFDProviderInstance*>(app.FindInstance(QStringLiteral("OFD_Provider")))
            ->SetExportModule(exporter);
    };
    fixture.fakes["OFD_FileAttachment"] = nullptr;  // stores nothing
    IQD_OFD_Provider* provider = fixture.provider;
    EXPECT_EQ(provider->GetExportModule(), exporter);
    EXPECT_EQ(provider->GetExportModule(), exporter);
    EXPECT_EQ(fixture.made["OFD_Export"], 1);
    // The module exists but stored nothing, so the answer is null both times. The second request
    // must go by the existing instance and not by the null pointer, or it would make the module
    // again and the count would be 2.
    EXPECT_EQ(provider->GetAttachmentModule(), nullptr);
    EXPECT_EQ(provider->GetAttachmentModule(), nullptr);
    EXPECT_EQ(fixture.made["OFD_FileAttachment"], 1);  // made once, found afterwards
}

TEST(OFDProvider, FlagsAndClearingBusyOpensThePendingDocuments) {
    ProviderApp fixture;
    IQD_OFD_Provider* provider = fixture.provider;
    provider->SetTextEditing(true);
    provider->SetPrintingFlag(2);
    provider->SetModuleFlag(1);
    EXPECT_TRUE(provider->IsTextEditing());
    EXPECT_EQ(provider->GetPrintingFlag(), 2);
    EXPECT_EQ(provider->GetModuleFlag(), 1);

    provider->SetBusy(true);
    EXPECT_TRUE(provider->IsBusy());
    // Setting the flag reaches the frame in no way. Only the change back to not busy makes the one
    // call that is expected below.
    EXPECT_TRUE(fixture.frame.calls.isEmpty());
    provider->SetBusy(false);
    EXPECT_FALSE(provider->IsBusy());
    EXPECT_EQ(fixture.frame.calls, QStringList{QStringLiteral("OpenPendingDocuments")});
}

// The print module's event record: <event name="print"><parameter name="result">2</parameter></event>.
XK::XmlNodePtr PrintEvent() {
    // The record is built without a parent and handed over to PostPrintEvent, which takes it
    // whether or not an event document exists. Each post therefore needs a record of its own.
    XK::XmlNodePtr event = XK::XmlNewElement("event");
    XK::XmlSetAttributeA(event, "name", "print");
    XK::XmlNodePtr result = XK::XmlNewElement("parameter");
    XK::XmlSetAttributeA(result, "name", "result");
    XK::XmlSetText(result, L"2");
    XK::XmlAppendChild(event, result);
    return event;
}

TEST(OFDProvider, PostsAreRecordedOnlyWithAnEventDocument) {
    ProviderApp fixture;
    CQD_OFDProviderInstance* provider = fixture.provider;
    provider->SetString2(QStringLiteral("报表"));
    provider->PostPrintEvent(PrintEvent());  // freed, nothing sent
    provider->PostSealEvent(QStringLiteral("1"), QStringLiteral("sign"), QStringLiteral("sealId"),
                            QStringLiteral("7"));
    EXPECT_TRUE(fixture.frame.posted.empty());
    EXPECT_TRUE(provider->GetEventDocumentText().isEmpty());

    // From here on records are collected. The two posts made before left nothing behind, as the
    // document expected below has a single event.
    provider->SetEventDocument(true);
    provider->PostPrintEvent(PrintEvent());
    // The host is handed the whole events document, declaration and root included. The title
    // parameter is not in the record that was passed in: the provider adds it after the result,
    // from the text given to SetString2.
    const std::string printed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<events>\n"
        "  <event name=\"print\">\n"
        "    <parameter name=\"result\">2</parameter>\n"
        "    <parameter name=\"title\">报表</parameter>\n"
        "  </event>\n"
        "</events>\n";
    ASSERT_EQ(fixture.frame.posted.size(), 1u);
    EXPECT_EQ(fixture.frame.posted[0].first, "OnPrint");
    EXPECT_EQ(fixture.frame.posted[0].second, printed);

    // A seal record with its parameter; one without a value has only the result.
    provider->PostSealEvent(QStringLiteral("1"), QStringLiteral("sign"), QStringLiteral("sealId"),
                            QStringLiteral("7"));
    provider->PostSealEvent(QStringLiteral("0"), QStringLiteral("verify"), QStringLiteral("sealId"), QString());
    EXPECT_EQ(fixture.frame.posted.size(), 1u);  // seal records are only kept
    // The time differs from run to run, so it is replaced by "T". The pattern demands the form of
    // date, blank and time; a stamp in another form would stay as it is and the search below would
    // fail.
    const std::string text = std::regex_replace(apptest::Utf8(provider->GetEventDocumentText()),
                                                std::regex("time=\"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\""),
                                                "time=\"T\"");
    // The null value in the second post leaves out the whole sealId parameter, not just its text.
    // The closing root tag at the end makes sure that these two records are the last ones, in the
    // order they were posted.
    const std::string seals =
        "  <Seal>\n"
        "    <event name=\"sign\" sender=\"KelvaneReaderPer\" time=\"T\">\n"
        "      <parameter name=\"result\">1</parameter>\n"
        "      <parameter name=\"sealId\">7</parameter>\n"
        "    </event>\n"
        "  </Seal>\n"
        "  <Seal>\n"
        "    <event name=\"verify\" sender=\"KelvaneReaderPer\" time=\"T\">\n"
        "      <parameter name=\"result\">0</parameter>\n"
        "    </event>\n"
        "  </Seal>\n"
        "</events>\n";
    EXPECT_NE(text.find(seals), std::string::npos) << text;

    // Switching the document off drops the records collected so far.
    provider->SetEventDocument(false);
    EXPECT_TRUE(provider->GetEventDocumentText().isEmpty());
}

}  // namespace
