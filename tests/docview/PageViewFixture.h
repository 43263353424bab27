// Fixtures of the OFD page-view tests: a real OFD document opened from
// memory under a fake application with the real OFD provider, a display
// view widget over a real render engine (which records MarkDirty), and
// recording fakes of the annotation handler manager, the page-object
// manager, the action manager and the annotation list.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QPainter>
#include <QWidget>

#include "app/IQD_PanelMgr.h"
#include "app/IQD_PanelProxy.h"
#include "app/IQD_UIMgr.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_DisplayView.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_OFD_RenderHost.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/page/CGraphicObject.h"
#include "support/OfdFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/ofd/render/PageTextFixture.h"

namespace pageviewtest {

using Log = std::vector<std::string>;

// An annotation object over one model annotation.
struct FakeAnnot : IQD_Annot {
    // The wrapper only borrows the model annotation and never deletes it, so dropping a FakeAnnot
    // leaves the page's annotation list as it was.
    explicit FakeAnnot(XK::CAnnot* a) : annot(a) {}
    XK::CAnnot* GetXKAnnot() override { return annot; }
    bool IsSelected() override { return selected; }
    void SetSelected(bool value) override { selected = value; }
    XK::CAnnot* annot;
    bool selected = false;
};

// Wraps the subtypes it is told to, hit-tests by the annotation's device
// boundary, records what it is asked.
struct FakeAnnotMgr : IQD_AnnotHandlerMgr {
    // Subtypes that WrapAnnot accepts, compared exactly. A test can edit the list before
    // annotations are wrapped to make a subtype known or unknown.
    std::vector<std::wstring> wrapped{L"Link", L"CoverBox", L"FAAction", L"Square"};
    Log log;
    // Owns the wrappers. Growth of the vector moves the unique_ptrs and not the objects, so a
    // pointer returned by Make stays valid until ReleaseAnnot erases its entry or the manager is
    // destroyed.
    std::vector<std::unique_ptr<FakeAnnot>> made;
    int released = 0;
    void RegisterHandler(IQD_AnnotHandler*) override {}
    IQD_AnnotHandler* GetHandler(IQD_Annot*) override { return nullptr; }
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView*) override {
        // With the default list, a Square annotation gets a wrapper and a subtype that is not
        // listed gives null. Nothing looks for an earlier wrapper, so wrapping one annotation
        // twice makes two entries in made.
        for (const std::wstring& subtype : wrapped)
            if (annot->GetSubtype() == subtype) return Make(annot);
        return nullptr;
    }
    // A new model annotation of the subtype at the end of the page's list
    // (which must exist), wrapped.
    XK::CAnnots* list = nullptr;
    // Without a list, or when the insertion fails, the result is null and nothing is added to
    // made. The subtype is not checked against wrapped, so this can wrap a subtype that WrapAnnot
    // would refuse.
    IQD_Annot* CreateAnnot(const QString& subtype, IQD_PageView*) override {
        XK::CAnnot* annot = list ? list->InsertAnnot(XK::kAnnotPath, -1) : nullptr;
        if (!annot) return nullptr;
        annot->SetSubtype(subtype.toStdWString());
        return Make(annot);
    }
    // The count and the log entry come before the search, so a release is recorded even when the
    // wrapper is not in made. The model annotation itself is not removed from its page.
    void ReleaseAnnot(IQD_Annot* annot, bool silent) override {
        ++released;
        log.push_back(std::string("release ") + (silent ? "silent" : "loud"));
        for (auto it = made.begin(); it != made.end(); ++it)
            if (it->get() == annot) {
                // Erasing destroys the wrapper and invalidates the iterator, so the loop has to
                // end here; the caller's annot pointer dangles from this point.
                made.erase(it);
                break;
            }
    }
    // The boundary is in page units and the point in device pixels. The view converts the
    // boundary, so the test follows the current zoom and rotation.
    bool HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) override {
        float x = 0, y = 0, w = 0, h = 0;
        annot->GetXKAnnot()->GetBoundary(x, y, w, h);
        return view->PageRectToDevice({x, y, w, h}).contains(point);
    }
    // Paints nothing: the log keeps the annotation IDs in call order, so a test can check which
    // annotations were drawn and in what sequence.
    void Draw(IQD_PageView*, IQD_Annot* annot, QPainter*, QPaintDevice*) override {
        log.push_back("draw " + std::to_string(annot->GetXKAnnot()->GetID()));
    }
    FakeAnnot* Make(XK::CAnnot* annot) {
        made.push_back(std::make_unique<FakeAnnot>(annot));
        return made.back().get();
    }
};

// Reports its own destruction through a counter owned by someone else, which lets a test prove
// that the holder of a page object really deleted it. The counter must outlive the object; a null
// counter turns the report off.
struct FakePageObject : IQD_PageObject {
    FakePageObject(XK::CGraphicObject* o, int* deleted) : object(o), deletedCount(deleted) {}
    ~FakePageObject() override {
        if (deletedCount) ++*deletedCount;
    }
    XK::CGraphicObject* GetXKObject() override { return object; }
    bool IsSelected() override { return selected; }
    void SetSelected(bool value) override { selected = value; }
    XK::CGraphicObject* object;
    int* deletedCount;
    bool selected = false;
};

// Both CreatePageObject overloads return a bare new object that the manager does not keep, so the
// receiver has to delete it. The objects point at the deleted counter here, so the manager must
// outlive them.
struct FakePageObjectMgr : IQD_PageObjectHandlerMgr {
    int deleted = 0;
    Log log;
    IQD_PageObject* CreatePageObject(XK::CGraphicObject* object, IQD_PageView*) override {
        // A null graphic object is accepted and logged as "wrap 0".
        log.push_back("wrap " + std::to_string(object ? object->GetID() : 0));
        return new FakePageObject(object, &deleted);
    }
    IQD_PageObject* CreatePageObject(int type, IQD_PageView*) override {
        log.push_back("new " + std::to_string(type));
        // An object made from a type alone carries no graphic object, so its GetXKObject returns
        // null.
        return new FakePageObject(nullptr, &deleted);
    }
    void Draw(IQD_PageView*, IQD_PageObject*, QPainter*, QPaintDevice*) override { log.push_back("draw"); }
};

struct FakeActionMgr : IQD_OFD_ActionMgr {
    // Pairs of page view and action in call order. Only the page-view overload of DoAction records
    // and reports success; the two frame overloads return false and leave no trace.
    std::vector<std::pair<IQD_PageView*, XK::CAction*>> done;
    bool DoAction(IQD_ChildFrame*, XK::CAction*) override { return false; }
    bool DoAction(IQD_PageView* view, XK::CAction* action) override {
        done.emplace_back(view, action);
        return true;
    }
    bool DoActions(IQD_ChildFrame*, XK::CActions*, int) override { return false; }
};

// The annotation list page of the window.
struct FakeAnnotsPanel : IQD_PanelWidget, IQD_AnnotsPanel {
    // One list for all calls, so the order between them can be checked too. Adding annotation 12
    // on page 0 leaves "AddSdkAnnot 0 12".
    Log log;
    IQD_PanelProxy* GetProxy() override { return nullptr; }
    void InitPanel(IQD_ChildFrame*) override {}
    void StopPanel() override {}
    void AddAnnot(IQD_Annot*) override { log.push_back("AddAnnot"); }
    void AddSdkAnnot(int page, XK::CAnnot* a) override {
        log.push_back("AddSdkAnnot " + std::to_string(page) + " " + std::to_string(a->GetID()));
    }
    void RemoveSdkAnnot(int page, XK::CAnnot* a) override {
        log.push_back("RemoveSdkAnnot " + std::to_string(page) + " " + std::to_string(a->GetID()));
    }
    void SelectAnnot(IQD_Annot*) override { log.push_back("SelectAnnot"); }
    void DeselectAnnot() override { log.push_back("DeselectAnnot"); }
};

struct FakePanelMgr : IQD_PanelMgr {
    // Null until PageViewRig::ShowPanel sets it, which stands for a window whose annotation list
    // page is not there.
    IQD_PanelWidget* annots = nullptr;
    IQD_Panel* CreatePanel(IQD_ChildFrame*) override { return nullptr; }
    void SetPanelVisible(IQD_ChildFrame*, bool) override {}
    void ShowPage(IQD_ChildFrame*, const QString&) override {}
    IQD_PanelWidget* FindPageWidget(IQD_ChildFrame*, const QString& key) override {
        return key == QLatin1String("AnnotsPanel") ? annots : nullptr;
    }
    IQD_PanelWidget* CreatePageWidget(IQD_Panel*, const QString&) override { return nullptr; }
    void DestroyPanel(IQD_ChildFrame*) override {}
    void RegisterPanelProxyFactory(const QString&, PanelProxyFactory) override {}
    void SetPanelDocument(IQD_ChildFrame*, IQD_Base_Document*) override {}
    void UpdatePanels(IQD_ChildFrame*, IQD_Base_Document*) override {}
    void NotifyPagesChanged(IQD_ChildFrame*, int, int, int) override {}
};

struct FakeUiMgr : IQD_UIMgr {
    FakePanelMgr panels;
    IQD_PanelMgr* GetPanelMgr() override { return &panels; }
};

struct FrameOfDocument : apptest::FakeMainFrame {
    IQD_Base_Document* document = nullptr;
    apptest::FakeChildFrame* frame = nullptr;
    // Any document other than the registered one has no frame, so code that looks up its window by
    // document can be tested both ways.
    IQD_ChildFrame* FindChildFrameByDocument(IQD_Base_Document* d) override {
        return d == document ? frame : nullptr;
    }
};

struct CountingEngine : CQD_RenderEngine {
    using CQD_RenderEngine::CQD_RenderEngine;
    // The dropSaved flag of each MarkDirty call, in order. The call still goes on to the real
    // engine, so its drawing state changes as usual.
    std::vector<bool> dirty;
    void MarkDirty(bool dropSaved) override {
        dirty.push_back(dropSaved);
        CQD_RenderEngine::MarkDirty(dropSaved);
    }
};

struct ContentChanges : IQD_OFD_DocEventHandler {
    int changed = 0;
    void OnPageContentChanged(IQD_Base_Document*) override { ++changed; }
};

struct RecordingTool : IQD_ToolHandler {
    std::vector<XK::CAnnot*> committed;
    QString GetName() override { return QStringLiteral("Rec"); }
    void CommitEdit(XK::CAnnot* annot) override { committed.push_back(annot); }
};

class FakeDisplayView;

// What a paint of the view draws after a white page: a hook set by the test.
using PaintHook = std::function<void(QPainter&)>;

class FakeDisplayView : public QWidget, public IQD_OFD_DisplayView, public IQD_OFD_RenderHost {
public:
    explicit FakeDisplayView(CQD_OFD_Document* document) : m_document(document) {
        // Qt treats the widget as shown, with layout and painting, but puts no window on the
        // screen.
        setAttribute(Qt::WA_DontShowOnScreen);
    }
    // The page views hold a pointer to this widget, so they are destroyed in the destructor body,
    // while the members and the overrides they may call still exist. Left to member destruction,
    // scrolls and drags would be gone before them.
    ~FakeDisplayView() override { views.clear(); }
    QWidget* GetWidget() override { return this; }
    CQD_OFD_Document* GetDocument() override { return m_document; }
    IQD_RenderEngine* GetRenderEngine() override { return engine; }
    // Scroll requests are only recorded, here and in DragScroll; the picture does not move, so a
    // test compares the arguments.
    void ScrollToPagePoint(int pageIndex, float x, float y) override {
        scrolls.push_back({pageIndex, x, y});
    }
    void DragScroll(const QPoint& a, const QPoint& b) override { drags.push_back({a, b}); }
    void GoToOfdDest(const XK::CDest&) override { ++dests; }
    IQD_OFD_Document* GetOFDDocument() override { return m_document; }
    // The page view is created here if the page was not asked for before, so a page that becomes
    // visible gets its view without any step by the test.
    void OnPageVisibilityChanged(int pageIndex, bool visible) override { View(pageIndex)->OnVisibilityChanged(visible); }

    // Creates a page view on first request and returns the same one afterwards. The pointer stays
    // valid while other pages are added, because the map owns each view through a unique_ptr.
    CQD_PageView* View(int index) {
        auto& slot = views[index];
        if (!slot) slot = std::make_unique<CQD_PageView>(this, index);
        return slot.get();
    }

    // Borrowed, and null until PageViewRig::Start sets it; GetRenderEngine hands out that null
    // before then.
    IQD_RenderEngine* engine = nullptr;
    std::map<int, std::unique_ptr<CQD_PageView>> views;
    std::vector<std::tuple<int, float, float>> scrolls;
    std::vector<std::pair<QPoint, QPoint>> drags;
    int dests = 0;
    PaintHook paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (paint) paint(painter);
    }

private:
    CQD_OFD_Document* m_document;
};

// Polls up to 2000 times with 5 ms between, so it gives up after about 10 seconds. The flag is
// read once more at the end, which makes the result false on a timeout. No Qt events run during
// the wait.
inline bool WaitForScan(CQD_OFD_Document& document) {
    for (int i = 0; i < 2000 && !document.IsPageAreaScanDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return document.IsPageAreaScanDone();
}

// A document of pages (the XML of each page's Content.xml root's children),
// its window parts and the fakes; Open and Start build them.
struct PageViewRig {
    apptest::FakeApp app;
    CQD_OFDProviderInstance* provider = nullptr;
    FakeAnnotMgr annots;
    FakePageObjectMgr objects;
    FakeActionMgr actions;
    FakeUiMgr ui;
    FrameOfDocument mainFrame;
    apptest::FakeChildFrame childFrame{nullptr};
    FakeAnnotsPanel panel;
    ContentChanges changes;
    RecordingTool tool;
    std::unique_ptr<CQD_OFD_Document> document;
    std::unique_ptr<FakeDisplayView> view;
    std::unique_ptr<CQD_OFD_RenderProxy> proxy;
    std::unique_ptr<CountingEngine> engine;

    // Connects the fakes before any document is opened, so that a document and its page views find
    // them from the start. The fakes are members of the rig and are passed by address, so the rig
    // must outlive their use.
    PageViewRig() {
        provider = new CQD_OFDProviderInstance(&app);
        app.RegisterInstance(provider);
        app.RegisterInstance(new apptest::FakeInstance(QStringLiteral("OFD_BaseAnnot"), nullptr));
        app.RegisterInstance(new apptest::FakeInstance(QStringLiteral("OFD_PageObjectOperate"), nullptr));
        provider->SetAnnotModule(&annots);
        provider->SetPageObjectModule(&objects);
        provider->SetActionMgr(&actions);
        provider->RegisterDocEventHandler(&changes);
        // The handler must be registered before SetCurrentTool asks for it, and the name there
        // must equal the one ForwardingTool returns, "Rec".
        provider->RegisterToolHandler(new ForwardingTool(&tool));
        provider->SetCurrentTool(QStringLiteral("Rec"));
        app.uiMgr = &ui;
        app.mainFrame = &mainFrame;
        mainFrame.frame = &childFrame;
    }
    // The view goes first, because its page views can still reach the engine and the document
    // while they are destroyed. The engine goes before the proxy it was built on, and the document
    // last. Plain member order would destroy the engine before the view.
    ~PageViewRig() {
        view.reset();
        engine.reset();
        proxy.reset();
        document.reset();
    }

    // Pages given by the inner XML of their <ofd:Page> (Area, Content ...);
    // extra parts and Document.xml children may follow.
    bool Open(const std::vector<std::string>& pages, std::vector<XK::test::PartText> extra = {},
              const std::string& documentRest = {}) {
        std::string list;
        std::vector<XK::test::PartText> parts;
        // Page index 0 gets ID 1 and the part Doc_0/Pages/Page_0/Content.xml, index 1 gets ID 2
        // and Page_1. The BaseLoc in the list is relative to Doc_0, so both paths must change
        // together.
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::string n = std::to_string(i);
            list += "<ofd:Page ID=\"" + std::to_string(1 + i) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
            parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page "
                             "xmlns:ofd=\"http://www.ofdspec.org/2016\">" +
                                 pages[i] + "</ofd:Page>"});
        }
        // The fixed parts go in front of the pages, with OFD.xml first. Pages without an Area of
        // their own take the 100 x 100 mm box given here. The font path is built from the
        // resource's BaseLoc, so plain.ttf is looked up as Doc_0/Res/plain.ttf.
        parts.insert(parts.begin(),
                     {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                      {"Doc_0/Document.xml",
                       XK::test::DocumentXml("<ofd:MaxUnitID>1000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 "
                                             "100 100</ofd:PhysicalBox></ofd:PageArea>"
                                             "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
                                             list, documentRest)},
                      {"Doc_0/PublicRes.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res "
                       "xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"2\" "
                       "FontName=\"Tiny Test\"><ofd:FontFile>plain.ttf</ofd:FontFile></ofd:Font></ofd:Fonts></ofd:Res>"},
                      {"Doc_0/Res/plain.ttf", XK::test::MakeTinyFont(XK::test::PlainFontRecipe())}});
        for (auto& part : extra) parts.push_back(std::move(part));
        return OpenBytes(XK::test::MakePackage(parts));
    }

    bool OpenFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // An unreadable file ends the call before OpenBytes, so document, view and proxy stay as
        // they were.
        if (!in) return false;
        return OpenBytes(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    bool OpenBytes(const std::string& bytes) {
        document = std::make_unique<CQD_OFD_Document>(&app);
        // Swallows the document's messages, so that opening a broken package reports through the
        // return value alone.
        document->SetMessageSink([](const QString&) {});
        // On failure the new document stays in place but no view or proxy is made for it, so Start
        // and Page may be used only after a successful open.
        if (!document->OpenFromMemory(bytes.data(), static_cast<qint64>(bytes.size()))) return false;
        mainFrame.document = document.get();
        // The page areas are settled before the view and the proxy exist, so the layout does not
        // change in the middle of a test. A timeout is not reported here.
        WaitForScan(*document);
        view = std::make_unique<FakeDisplayView>(document.get());
        proxy = std::make_unique<CQD_OFD_RenderProxy>(&app, view.get(), document->GetSdkDocument());
        return true;
    }

    // The engine at the view rotation and zoom over a viewport, laid out and
    // drawn once (so that the visible pages are told).
    void Start(int rotation = 0, float zoom = 1.0f, int width = 600, int height = 500) {
        engine = std::make_unique<CountingEngine>(proxy.get(), 0, 96.0f);
        // Set before the first drawing, because page views told of their visibility may ask the
        // view for its engine.
        view->engine = engine.get();
        view->resize(width, height);
        engine->SetViewSettings(rotation, 0, 2, 0, zoom, 0);
        engine->SetViewportSize(width, height);
        // Called for its effect and not for the picture: drawing brings the visibility calls to
        // the view, which creates the page views. MarkDirty calls made during Start are recorded
        // too, so a test that counts its own should clear dirty first.
        engine->GetBitmap();
    }

    CQD_PageView& Page(int index) { return *view->View(index); }
    // From here on FindPageWidget returns the panel for the key "AnnotsPanel", and changes to
    // annotations can reach its log.
    void ShowPanel() { ui.panels.annots = &panel; }

private:
    // The provider owns its tools: this one forwards to the rig's.
    struct ForwardingTool : IQD_ToolHandler {
        // Since the provider deletes what it is given, it gets this small forwarder, while the
        // recording tool stays a plain member whose committed list the test can read.
        explicit ForwardingTool(RecordingTool* t) : target(t) {}
        QString GetName() override { return QStringLiteral("Rec"); }
        void CommitEdit(XK::CAnnot* annot) override { target->CommitEdit(annot); }
        RecordingTool* target;
    };
};

}  // namespace pageviewtest
