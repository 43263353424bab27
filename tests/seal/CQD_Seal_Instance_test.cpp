/*
 * Tests the seal commands, the seal selection dialog and the seal pictures at two levels: over
 * fake application parts, and in a running reader window. Commands are sent through the dispatch
 * functions by number, and the results are read back from the module, the shared CSeal_Sign, the
 * provider's current tool and the document's signatures. Providers are found through OES_HOME, so
 * it has to be set before the module is created. A ModalScript has to exist before the call that
 * opens a modal dialog or message box: its callback acts inside that call, and the boxes and the
 * driven count are read afterwards.
 */
#include "seal/CQD_Seal_Instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QCheckBox>
#include <QCursor>
#include <QTemporaryDir>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "app/CQD_SealProxy.h"
#include "app/IQD_SealTransition.h"
#include "app/ui/UiCommandSet.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/SignTestFixture.h"
#include "ofd/seal/SealImageData.h"
#include "seal/CQD_OESLibraryMgr.h"
#include "seal/CQD_SealTransition.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CSeal_SealSelectDlg.h"
#include "seal/CSeal_Sign.h"
#include "support/OfdFixture.h"
#include "support/SealProviderFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/ofd/seal/DerBuilder.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using sealtest::EnvScope;
using sealtest::ModalScript;
using XK::test::CSealProviderFolder;
using sealtest::PackageDocument;
using sealtest::ReadCorpus;

// A document window that records the tools made current in it.
class ToolFrame : public apptest::FakeChildFrame {
public:
    using FakeChildFrame::FakeChildFrame;
    // Nothing is passed on to the base. Each call is appended, so a test sees repeated changes and
    // their order, not just the last tool.
    void SetCurrentTool(const QString& name) override { tools.append(name); }
    QStringList tools;
};

// A package with one stored signature, or none.
std::string Package(bool signed_) {
    namespace t = XK::test;
    // The unsigned package has no Signs folder and no signature list at all, so it stands for a
    // document whose signatures are absent rather than for an empty list.
    if (!signed_)
        return t::MakePackage({{"OFD.xml", t::OfdXml({"Doc_0/Document.xml"})},
                               {"Doc_0/Document.xml",
                                t::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>",
                                               "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
                               {"Doc_0/Pages/Page_0/Content.xml", t::PageXml()}});
    // Part names in the package carry no leading slash, while the references inside the XML get
    // one, so that they are resolved from the package root and not from the folder of the
    // referring part.
    const std::string dir = "Doc_0/Signs/Sign_0/";
    // The signed value is just the text "value" and the reference list is empty. That is enough
    // for tests that ask whether a signature exists, but nothing here could be verified or hold a
    // seal picture.
    std::vector<t::PartText> files = {
        {dir + "Signature.xml", t::SignatureXml("<ofd:References CheckMethod=\"SHA256\"/>", "/" + dir + "SignedValue.dat")},
        {dir + "SignedValue.dat", "value"},
        {"Doc_0/Signs/Signatures.xml",
         t::SignaturesXml("<ofd:MaxSignId>1</ofd:MaxSignId><ofd:Signature ID=\"1\" BaseLoc=\"/" + dir +
                          "Signature.xml\"/>")}};
    return t::MakePackage(t::SignedDocumentParts(1, "/Doc_0/Signs/Signatures.xml", files));
}

// Stands in for the service that is asked for the user and for seal pictures. Both answers are
// plain fields read at each call, so a test can change them after the rig is built.
class Transition : public IQD_SealTransition {
public:
    // Empty unless a test sets it, which the dialog treats as a request for the full seal list.
    QString GetUserId() override { return user; }
    bool IsSealPictureAvailable() override { return pictures; }
    QString user;
    bool pictures = false;
};

// The application with the OFD provider and the seal module, over test
// providers in scratch folders named by OES_HOME, and one active document.
struct ModuleRig {
    // The initialiser list creates the provider folders and sets the environment before the body
    // creates the module. OESV2_HOME is given no value, so a setting on the machine cannot add
    // providers. The assignment to app.seal has to follow the module's construction, because the
    // module installs its own service there and would otherwise replace the fake one.
    explicit ModuleRig(int providers = 1, const std::string& options = {})
        : home("OES_HOME", Home(providers)), v2("OESV2_HOME", std::nullopt), env("KR_TEST_OES", options) {
        ofd = new CQD_OFDProviderInstance(&app);
        app.RegisterInstance(ofd);
        module = new CQD_Seal_Instance(&app);
        app.RegisterInstance(module);
        app.mainFrame = &mainFrame;
        app.mainWindow = &window;
        app.seal = &transition;
        SetDocument(std::make_unique<apptest::FakeDocument>(&app, 2));
    }
    // Builds the OES_HOME value while the members are still being initialised, so it may use
    // nothing but scratch. Each new folder is put in front: for two providers the result is
    // "p1;p0". Provider 0 keeps its default company, and provider 1 becomes Other1. For zero
    // providers the value names a folder to which no provider was added, so the variable is still
    // set.
    std::string Home(int providers) {
        EXPECT_TRUE(scratch.Ok());
        std::string home;
        for (int i = 0; i < providers; ++i) {
            const std::string folder = "p" + std::to_string(i);
            EXPECT_TRUE(scratch.Add(folder, XK::test::kSealProvider, i == 0 ? "" : "company=Other" + std::to_string(i)));
            home = scratch.Path(folder) + (home.empty() ? "" : ";" + home);
        }
        return home.empty() ? scratch.Path("none") : home;
    }
    // A fake document of any kind (FakeDocument, PackageDocument).
    template <typename Document>
    void SetDocument(std::unique_ptr<Document> next) {
        // The raw pointer is taken before the move empties next. It gives access to the fake's
        // settable fields, while owned holds the same object through the document interface; the
        // template is needed because the argument has to convert to both.
        document = next.get();
        owned = std::move(next);
        // Every document starts out with a path and so counts as saved. A test for a document that
        // was never saved has to clear the path after this call.
        document->sourcePath = QStringLiteral("/tmp/saved.ofd");
        // A new frame for each document also means an empty list of recorded tools.
        frame = std::make_unique<ToolFrame>(owned.get());
        mainFrame.active = frame.get();
    }

    // Has to stay declared before home: members are initialised in declaration order, and the
    // initialiser of home calls Home(), which writes into this folder. It is also destroyed last,
    // after the application and the environment settings that refer to it.
    CSealProviderFolder scratch;
    EnvScope home, v2, env;
    apptest::FakeApp app;
    apptest::FakeMainFrame mainFrame;
    QWidget window;
    Transition transition;
    CQD_OFDProviderInstance* ofd = nullptr;
    CQD_Seal_Instance* module = nullptr;
    std::unique_ptr<IQD_Base_Document> owned;
    // Does not own the document. It points into the object held by owned and is valid until the
    // next SetDocument.
    apptest::FakeDocumentFields* document = nullptr;
    std::unique_ptr<ToolFrame> frame;
};

template <typename T>
T* Child(QWidget* dialog, const char* name) {
    // Searches all descendants by object name. An ASSERT cannot be used in a function that returns
    // a value, so a widget that is not found is reported by name and null is returned.
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Clicks a row as a user would. The provider is a top-level row and the seal a row beneath it,
// both counted from 0; a negative seal clicks the provider row itself.
void ClickItem(QWidget* dialog, int provider, int seal) {
    auto* tree = Child<QTreeView>(dialog, "treeView");
    QModelIndex index = tree->model()->index(provider, 0);
    if (seal >= 0) index = tree->model()->index(seal, 0, index);
    // The row has to be scrolled into view first, since the click goes to a position inside the
    // viewport. Item views take mouse events on their viewport, and visualRect is given in its
    // coordinates.
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

// Clicks near the left end: a box or radio button is stretched over the
// row, and only its indicator and text take clicks.
void ClickButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
void Click(QWidget* dialog, const char* name) { ClickButton(Child<QAbstractButton>(dialog, name)); }

// The module installs its seal service for as long as it lives, and takes
// back only its own; the service's switches are the module's.
TEST(SealModule, InstallsItsSealServiceWhileItLives) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        apptest::FakeApp app;
        auto module = std::make_unique<CQD_Seal_Instance>(&app);
        auto* service = dynamic_cast<CQD_SealTransition*>(app.seal);
        ASSERT_NE(service, nullptr);
        // The service's command name maps to the module's flag: disabling "d_sealsign" through the
        // service clears kSealEnabled in the module.
        service->SetCommandEnabled("d_sealsign", false);
        EXPECT_FALSE(module->GetCommandFlag(SealCommandFlag::kSealEnabled));
        // Visibility does not follow the same path. Neither hiding "d_sealsign" nor hiding another
        // name clears kSealShown.
        service->SetCommandVisible("d_sealsign", false);
        service->SetCommandVisible("other", false);
        EXPECT_TRUE(module->GetCommandFlag(SealCommandFlag::kSealShown));
        Transition other;
        // With another service in place, destroying the module must leave it alone; without one,
        // the pointer must go back to null.
        if (replaced) app.seal = &other;
        module.reset();
        EXPECT_EQ(app.seal, replaced ? &other : nullptr);
    }
}

// Each case must stop the command before the selection dialog: the trigger returns false, exactly
// one message box appears and no dialog is driven.
TEST(SealModule, SealCommandRefusals) {
    struct Case {
        const char* name;
        int docType;
        bool saved, modified;
        int providers;
        std::string options;
        QString message;
        QMessageBox::Icon icon;
        // Whether the box has a parent widget. Of these refusals, only the one about the key is
        // shown without one.
        bool parent;
    };
    const QString noProvider = "没有找到任何签章插件，请确认签章插件是否已经放置正确！\n";
    const Case cases[] = {
        {"never saved OFD", 2, false, false, 1, "", "请先另存文档后再进行数字签名或签章！", QMessageBox::Warning, true},
        {"never saved PDF", 3, false, false, 1, "", "请先另存文档后再进行数字签名或签章！", QMessageBox::Warning, true},
        {"modified OFD", 2, true, true, 1, "", "签章之前请保存当前OFD文档！", QMessageBox::Warning, true},
        {"modified PDF", 3, true, true, 1, "", "签章之前请保存当前OFD文档！", QMessageBox::Warning, true},
        {"no provider", 2, true, false, 0, "", noProvider, QMessageBox::Warning, true},
        {"one provider without its key", 2, true, false, 1, "nokey", "请查看是否有插入key", QMessageBox::Information,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleRig rig(c.providers, c.options);
        auto document = std::make_unique<apptest::FakeDocument>(&rig.app, c.docType);
        rig.SetDocument(std::move(document));
        // SetDocument has just filled in a path, so the case of a document never saved is made by
        // clearing it again.
        if (!c.saved) rig.document->sourcePath.clear();
        rig.document->modified = c.modified;
        ModalScript script;
        EXPECT_FALSE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealApply));
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, c.message);
        EXPECT_EQ(script.boxes[0].icon, c.icon);
        EXPECT_EQ(script.boxes[0].hasParent, c.parent);
        EXPECT_EQ(script.driven, 0);
    }
}

TEST(SealModule, CertificateSignatureRefusals) {
    ModuleRig rig;
    rig.document->sourcePath.clear();
    {
        // The inner scope ends this script before the next one is created, so each part counts
        // only its own message boxes.
        ModalScript script;
        EXPECT_FALSE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealDigitalSign));
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "请先另存文档后再进行数字签名或签章！");
    }
    rig.document->sourcePath = "/tmp/saved.ofd";
    // With the path restored, the refusal can only come from the unsaved changes. Its text differs
    // from that of the seal command, whereas the text for a document never saved is the same for
    // both.
    rig.document->modified = true;
    {
        ModalScript script;
        EXPECT_FALSE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealDigitalSign));
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "数字签名之前请保存当前OFD文档！");
    }
    // Other ids are taken and do nothing.
    ModalScript script;
    EXPECT_TRUE(DispatchUiTrigger(&rig.app, "OFD_Seal", 12345));
    EXPECT_TRUE(script.boxes.empty());
}

TEST(SealModule, CancellingTheDialogMakesHandCurrent) {
    ModuleRig rig;
    // Starts from the seal tool so that finding Hand afterwards proves a change. This direct call
    // on the provider is not seen by the frame, which is why the frame's list holds a single
    // entry, the one made by the cancelled command.
    rig.ofd->SetCurrentTool("Seal Tool");
    ModalScript script({[](QWidget* dialog) { Click(dialog, "pushButton_canel"); }});
    EXPECT_FALSE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealApply));
    EXPECT_EQ(script.driven, 1);
    EXPECT_EQ(rig.ofd->GetCurrentToolName(), "Hand");
    EXPECT_EQ(rig.frame->tools, QStringList{"Hand"});
}

TEST(SealModule, AcceptingSelectsTheSealAndStoresFineAdjust) {
    for (bool adjust : {true, false}) {
        SCOPED_TRACE(adjust);
        ModuleRig rig;
        ModalScript script({[adjust](QWidget* dialog) {
            // Rows count from 0, so row 2 is the third seal, 测试章三.
            ClickItem(dialog, 0, 2);
            if (adjust) Click(dialog, "checkBox_adjust");
            Click(dialog, "pushButton_ok");
        }});
        EXPECT_TRUE(DispatchUiTrigger(&rig.app, "OFD_Seal", kCmdSealApply));
        EXPECT_TRUE(script.boxes.empty());
        CSeal_Sign* sign = rig.module->GetSealSign();
        ASSERT_TRUE(sign->GetCurrentSeal());
        EXPECT_EQ(sign->GetCurrentSeal()->name, "测试章三");
        EXPECT_EQ(sign->IsFineAdjust(), adjust);
        // An OFD document offers no angle to choose, so an accepted dialog leaves the rotation at
        // 0.
        EXPECT_EQ(sign->GetRotation(), 0);
    }
}

// Checks six commands against document type, permissions, signatures and available pictures, then
// the module's own flags, and last the checked state by current tool.
TEST(SealModule, EnabledAndCheckedStates) {
    struct Case {
        const char* name;
        int docType;  // 0: no document
        uint32_t permissions;
        bool signatures, pdfSignature, pictures;
        // 11071, 11072, 11076 (ribbon); 11291, 11292, 11293 (menu)
        std::vector<bool> want;
    };
    const uint32_t all = 0xFFFFFFFFu;
    // The OFD row with a signature and pictures has all six on, and the three rows below it each
    // take away one permission bit. Clearing 0x08 or 0x100 turns off 11071, 11076, 11292 and 11293
    // but leaves 11072 and 11291; clearing 0x20 turns off 11293 alone. 11291 is on in every row
    // that has a document.
    const Case cases[] = {
        {"no document", 0, all, false, false, false, {false, false, false, false, false, false}},
        {"OFD without signatures", 2, all, false, false, false, {true, false, true, true, true, false}},
        {"OFD with a signature and pictures", 2, all, true, false, true, {true, true, true, true, true, true}},
        {"OFD without edit", 2, all & ~0x08u, true, false, true, {false, true, false, true, false, false}},
        {"OFD without signature rights", 2, all & ~0x100u, true, false, true, {false, true, false, true, false, false}},
        {"OFD without annotations", 2, all & ~0x20u, true, false, true, {true, true, true, true, true, false}},
        {"PDF", 3, all, false, false, true, {true, false, false, true, false, false}},
        {"PDF with a visible field", 3, all, false, true, true, {true, true, false, true, false, false}},
        {"OPG", 4, all, false, false, true, {false, false, false, true, false, false}},
        {"multi-document", 5, all, false, false, true, {false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleRig rig;
        if (c.docType == 0) {
            // Having no document means having no active frame. The rig's document object still
            // exists, so setting its permissions below does no harm.
            rig.mainFrame.active = nullptr;
        } else if (c.docType == 2) {
            // For OFD the presence of a signature is read from an actual package, so a plain fake
            // document would not do.
            rig.SetDocument(std::make_unique<PackageDocument>(nullptr, Package(c.signatures)));
        } else {
            rig.SetDocument(std::make_unique<apptest::FakeDocument>(&rig.app, c.docType));
        }
        if (rig.document) rig.document->permissions = c.permissions;
        rig.transition.pictures = c.pictures;
        // For PDF the answer comes from this query instead. The lambda keeps a reference to the
        // case, which is valid because the rig is destroyed at the end of each round.
        rig.module->SetPdfSignatureQuery([&c](IQD_Base_Document*) { return c.pdfSignature; });
        // The order has to match that of the want lists. Ribbon numbers go through
        // DispatchUiIsEnabled and menu numbers through DispatchMenuIsEnabled.
        const std::vector<bool> got = {DispatchUiIsEnabled(&rig.app, "OFD_Seal", 11071),
                                       DispatchUiIsEnabled(&rig.app, "OFD_Seal", 11072),
                                       DispatchUiIsEnabled(&rig.app, "OFD_Seal", 11076),
                                       DispatchMenuIsEnabled(&rig.app, "OFD_Seal", 11291),
                                       DispatchMenuIsEnabled(&rig.app, "OFD_Seal", 11292),
                                       DispatchMenuIsEnabled(&rig.app, "OFD_Seal", 11293)};
        EXPECT_EQ(got, c.want);
    }

    // Each flag turns its commands off.
    ModuleRig rig;
    // A signature and available pictures put all six commands in the enabled state, so a command
    // found off below was turned off by the flag alone.
    rig.SetDocument(std::make_unique<PackageDocument>(nullptr, Package(true)));
    rig.transition.pictures = true;
    struct FlagCase {
        SealCommandFlag flag;
        // Numbers expected to go off with the flag. Those not listed must stay on, so an empty
        // list states that the flag leaves that property alone: a hidden command, for instance, is
        // still enabled.
        std::vector<int> enabledOff, visibleOff;
    };
    const FlagCase flags[] = {
        {SealCommandFlag::kSealShown, {}, {11071}},
        {SealCommandFlag::kVerifyShown, {}, {11072, 11291}},
        {SealCommandFlag::kSealEnabled, {11071, 11076, 11292, 11293}, {}},
        {SealCommandFlag::kVerifyEnabled, {11072, 11291}, {}},
    };
    for (const FlagCase& f : flags) {
        SCOPED_TRACE(static_cast<int>(f.flag));
        rig.module->SetCommandFlag(f.flag, false);
        for (int id : {11071, 11072, 11076, 11291, 11292, 11293}) {
            const bool off = std::count(f.enabledOff.begin(), f.enabledOff.end(), id) != 0;
            // Of the numbers used here, those from 11291 up belong to the menu. Visibility has a
            // single dispatch function for both kinds.
            const bool menu = id >= 11291;
            EXPECT_EQ(menu ? DispatchMenuIsEnabled(&rig.app, "OFD_Seal", id)
                           : DispatchUiIsEnabled(&rig.app, "OFD_Seal", id),
                      !off)
                << id;
            const bool hidden = std::count(f.visibleOff.begin(), f.visibleOff.end(), id) != 0;
            EXPECT_EQ(DispatchUiIsVisible(&rig.app, "OFD_Seal", id), !hidden) << id;
        }
        // Set back so that the next case starts with just its own flag off.
        rig.module->SetCommandFlag(f.flag, true);
    }

    // Checked by the OFD provider's current tool.
    for (const char* tool : {"Seal Tool", "DigitalSign Tool", "Hand"}) {
        SCOPED_TRACE(tool);
        rig.ofd->SetCurrentTool(tool);
        EXPECT_EQ(DispatchUiIsChecked(&rig.app, "OFD_Seal", 11071), std::string(tool) == "Seal Tool");
        EXPECT_EQ(DispatchUiIsChecked(&rig.app, "OFD_Seal", 11076), std::string(tool) == "DigitalSign Tool");
        // Verification has no tool of its own, so it is unchecked whichever of the three is
        // current.
        EXPECT_FALSE(DispatchUiIsChecked(&rig.app, "OFD_Seal", 11072));
    }
}

// ---- the selection dialog --------------------------------------------------------

int SealRows(QWidget* dialog, int provider) {
    auto* tree = Child<QTreeView>(dialog, "treeView");
    return tree->model()->rowCount(tree->model()->index(provider, 0));
}

TEST(SealSelectDialog, UserSeals) {
    struct Case {
        QString user;
        int rows;
    };
    // User u2 narrows the five seals to two, while u9 and the empty id both give all five.
    for (const Case& c : {Case{"u2", 2}, Case{"u9", 5}, Case{"", 5}}) {
        SCOPED_TRACE(c.user.toStdString());
        ModuleRig rig;
        // Built directly and not through the command, so the user id comes from this argument and
        // not from the rig's Transition.
        CSeal_SealSelectDlg dialog(&rig.app, c.user, true, &rig.window);
        auto* tree = Child<QTreeView>(&dialog, "treeView");
        ASSERT_EQ(tree->model()->rowCount(), 1);
        EXPECT_EQ(tree->model()->index(0, 0).data().toString(), "TestSealCo");
        EXPECT_EQ(tree->model()->index(0, 0).data(Qt::UserRole).toString(), "TestSealCo");
        EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal).toString(), "请选择厂商图章");
        EXPECT_EQ(SealRows(&dialog, 0), c.rows);
        if (c.rows == 2) {
            // Row numbers count only the seals listed for the user. 测试章二 is row 0 here but row 1
            // in the full list, so a row means nothing without the user id.
            EXPECT_EQ(tree->model()->index(0, 0, tree->model()->index(0, 0)).data().toString(), "测试章二");
            EXPECT_EQ(tree->model()->index(1, 0, tree->model()->index(0, 0)).data().toString(), "测试章四");
        }
    }
}

TEST(SealSelectDialog, FormAndOptions) {
    ModuleRig rig(2);
    CSeal_SealSelectDlg dialog(&rig.app, "", true, &rig.window);
    EXPECT_EQ(dialog.windowTitle(), "选择印章");
    EXPECT_EQ(dialog.size(), QSize(504, 407));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(Child<QRadioButton>(&dialog, "radioButton_Angle90")->text(), "90   ");
    EXPECT_EQ(Child<QPushButton>(&dialog, "pushButton_canel")->text(), "取消");
    // Two providers, in registration order.
    auto* tree = Child<QTreeView>(&dialog, "treeView");
    ASSERT_EQ(tree->model()->rowCount(), 2);
    EXPECT_EQ(SealRows(&dialog, 1), 5);

    // Shown without exec, so the test keeps control between clicks. Showing also lays out the
    // widgets, and the click helpers compute their positions from that layout.
    dialog.show();
    // OFD: no rotation row; the cross-page box governs fine adjustment.
    EXPECT_TRUE(Child<QLabel>(&dialog, "label_Rotate")->isHidden());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "radioButton_Angle0")->isHidden());
    auto* page = Child<QCheckBox>(&dialog, "checkBox_pageseal");
    auto* adjust = Child<QCheckBox>(&dialog, "checkBox_adjust");
    // Ticked beforehand so that choosing the cross-page box can be seen to clear it as well as
    // disable it. Unticking the cross-page box enables it again but does not bring the tick back.
    adjust->setChecked(true);
    ClickButton(page);
    EXPECT_TRUE(dialog.IsPageSeal());
    EXPECT_FALSE(adjust->isChecked());
    EXPECT_FALSE(adjust->isEnabled());
    ClickButton(page);
    EXPECT_FALSE(dialog.IsPageSeal());
    EXPECT_TRUE(adjust->isEnabled());
    EXPECT_FALSE(adjust->isChecked());

    // A provider row after a seal row clears the choice: OK warns and the
    // dialog stays.
    ClickItem(&dialog, 0, 1);
    EXPECT_EQ(dialog.GetSealName(), "测试章二");
    EXPECT_EQ(dialog.GetProviderName(), "TestSealCo");
    ClickItem(&dialog, 1, -1);
    EXPECT_TRUE(dialog.GetSealName().isEmpty());
    {
        ModalScript script;
        Click(&dialog, "pushButton_ok");
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "请选择一个电子印章!\n");
        EXPECT_EQ(script.boxes[0].icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(dialog.isVisible());
    // A seal of the second provider: that provider becomes current.
    ClickItem(&dialog, 1, 0);
    EXPECT_EQ(dialog.GetProviderName(), "Other1");
    // Checked before OK is clicked: selecting a row already changes the provider in the module's
    // shared CSeal_Sign.
    EXPECT_EQ(rig.module->GetSealSign()->GetProvider(), "Other1");
    Click(&dialog, "pushButton_ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetRotation(), 0);
}

TEST(SealSelectDialog, PdfRotation) {
    ModuleRig rig;
    // Type 3 turns the form around: the cross-page and fine adjustment boxes are hidden and the
    // angle buttons appear.
    rig.SetDocument(std::make_unique<apptest::FakeDocument>(&rig.app, 3));
    CSeal_SealSelectDlg dialog(&rig.app, "", true, &rig.window);
    dialog.show();
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "checkBox_pageseal")->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "checkBox_adjust")->isHidden());
    EXPECT_FALSE(Child<QRadioButton>(&dialog, "radioButton_Angle90")->isHidden());
    // Chosen before the picture arrives, so the preview drawn by OnUpdateSealPic is expected to be
    // turned already.
    Click(&dialog, "radioButton_Angle90");

    // A picture whose left half is red turns a quarter counter-clockwise:
    // the red half ends at the bottom.
    SealInfo seal;
    seal.imageInfo.pImage = QImage(245, 245, QImage::Format_ARGB32);
    seal.imageInfo.pImage.fill(Qt::white);
    // Columns 0 to 99 of 245 become red, about two fifths of the width. In a preview 240 pixels
    // high the red then fills roughly the lowest 98 rows.
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 100; ++x) seal.imageInfo.pImage.setPixel(x, y, qRgb(255, 0, 0));
    // A stated size is required, since without one the preview is not updated.
    seal.imageInfo.width = 40;
    seal.imageInfo.height = 40;
    dialog.OnUpdateSealPic(&seal);
    const QImage shown = Child<QLabel>(&dialog, "label_preview")->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // Green tells the two colours apart, being 0 in red and 255 in white; the red channel is 255
    // in both. The samples lie 5 pixels from the bottom and from the top, well away from the
    // border between the colours.
    EXPECT_EQ(qGreen(shown.pixel(shown.width() / 2, shown.height() - 5)), 0);
    EXPECT_EQ(qGreen(shown.pixel(shown.width() / 2, 5)), 255);

    // OK is accepted only with a seal selected; otherwise it warns and the dialog stays open.
    ClickItem(&dialog, 0, 0);
    Click(&dialog, "pushButton_ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetRotation(), 90);
}

TEST(SealSelectDialog, PreviewSizes) {
    ModuleRig rig;
    CSeal_SealSelectDlg dialog(&rig.app, "", true, &rig.window);
    struct Case {
        int width, height;
        QSize want;
    };
    // The results fit an area of 248 by 240 with the proportions kept. For 62 by 31 the width is
    // the limit, giving 248 by 124; for 40 by 40 and 31 by 62 it is the height, giving 240 by 240
    // and 120 by 240. The picture is 245 by 245 pixels each time, so the shape comes from the
    // stated size and not from the pixels.
    for (const Case& c : {Case{62, 31, {248, 124}}, Case{40, 40, {240, 240}}, Case{31, 62, {120, 240}}}) {
        SCOPED_TRACE(c.width);
        SealInfo seal;
        seal.imageInfo.pImage = QImage(245, 245, QImage::Format_ARGB32);
        seal.imageInfo.pImage.fill(Qt::red);
        seal.imageInfo.width = c.width;
        seal.imageInfo.height = c.height;
        dialog.OnUpdateSealPic(&seal);
        EXPECT_EQ(Child<QLabel>(&dialog, "label_preview")->pixmap().size(), c.want);
    }
    // Without a picture, or without a stated size, the preview stays.
    SealInfo none;
    dialog.OnUpdateSealPic(&none);
    dialog.OnUpdateSealPic(nullptr);
    none.imageInfo.pImage = QImage(245, 245, QImage::Format_ARGB32);
    dialog.OnUpdateSealPic(&none);
    // This is the size left by the last case of the loop, 31 by 62, so the check depends on the
    // order of the cases.
    EXPECT_EQ(Child<QLabel>(&dialog, "label_preview")->pixmap().size(), QSize(120, 240));
}

// ---- seal pictures for the renderer ----------------------------------------------

TEST(SealModule, SealImagesOfCorpusSignatures) {
    const char* const files[] = {
        "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/V4RideRight.ofd",
        "ofd/ofdrw/ofdrw-reader/src/test/resources/SESV4SignDoc.ofd",
    };
    apptest::FakeApp app;
    // No test provider is set up, as the picture is read from the signature's own data.
    auto* module = new CQD_Seal_Instance(&app);
    app.RegisterInstance(module);
    int checked = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::optional<std::string> bytes = ReadCorpus(file);
        // A file that cannot be read is passed over, and the test still counts if at least one
        // signature of the others was checked.
        if (!bytes) continue;
        std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(*bytes);
        ASSERT_TRUE(parser);
        XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
        ASSERT_TRUE(document && document->GetSignatures());
        for (int i = 0; i < document->GetSignatures()->GetSignCount(); ++i) {
            XK::CSign* sign = document->GetSignatures()->GetSign(i);
            std::vector<uint8_t> value;
            sign->GetSignedValue(value);
            std::vector<uint8_t> want;
            // The expected bytes are extracted from the signed value alone, separately from the
            // module's own lookup.
            ASSERT_TRUE(XK::GetSealImageBytes({}, value, want));
            XK::CStreamRef image;
            ASSERT_TRUE(module->GetSealImage(image, sign));
            EXPECT_EQ(XK::test::StreamBytes(image.Get()), std::string(want.begin(), want.end()));
            // A seal file with another picture does not win over the seal
            // the signature covers.
            const XK::test::Bytes other = XK::test::SealWithPicture({'O', 'T', 'H', 'E', 'R'});
            ASSERT_TRUE(sign->SetSealFile(XK::CreateMemoryStreamCopy(other.data(), other.size())));
            // The seal file now holds a valid but different picture, so equal bytes show that the
            // signed value takes precedence.
            ASSERT_TRUE(module->GetSealImage(image, sign));
            EXPECT_EQ(XK::test::StreamBytes(image.Get()), std::string(want.begin(), want.end()));
            ++checked;
        }
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
    XK::CStreamRef none;
    // A null signature is refused with false. This is reached only when at least one corpus
    // signature was checked.
    EXPECT_FALSE(module->GetSealImage(none, nullptr));
}


// ---- the real program ------------------------------------------------------------

// The reader as it runs, its providers in a scratch OES_HOME holding the
// test provider.
class SealProgramTest : public apptest::ReaderWindowTest {
protected:
    // As in ModuleRig, Home() runs while m_home is being initialised and writes to m_scratch, so
    // m_scratch has to stay declared first.
    SealProgramTest() : m_home("OES_HOME", Home()), m_v2("OESV2_HOME", std::nullopt) {}
    std::string Home() {
        EXPECT_TRUE(m_scratch.Add("p"));
        return m_scratch.Path("p");
    }
    CSealProviderFolder m_scratch;
    EnvScope m_home, m_v2;
};

TEST_F(SealProgramTest, TheSealCommandListsTheProvidersSeals) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus not present";
    ASSERT_TRUE(m_window->OpenDocument(QString::fromStdString(file.string()))) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), "OFD_Seal", kCmdSealApply));
    QString title, provider;
    // Stays at -1 if the callback finds no tree or more than one provider, which then shows up in
    // the checks below.
    int seals = -1;
    ModalScript script({[&](QWidget* dialog) {
        // The values are copied out while the dialog is open, because it is of use only until the
        // command returns.
        title = dialog->windowTitle();
        auto* tree = dialog->findChild<QTreeView*>("treeView");
        if (tree && tree->model()->rowCount() == 1) {
            provider = tree->model()->index(0, 0).data().toString();
            seals = tree->model()->rowCount(tree->model()->index(0, 0));
        }
        // Closes the dialog as a cancel, so the command has to return false.
        static_cast<QDialog*>(dialog)->reject();
    }});
    EXPECT_FALSE(DispatchUiTrigger(m_app.get(), "OFD_Seal", kCmdSealApply));
    EXPECT_EQ(script.driven, 1);
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(title, "选择印章");
    EXPECT_EQ(provider, "TestSealCo");
    EXPECT_EQ(seals, 5);
}

// An accepted seal command: the cross-page choice seals the whole document
// at once; otherwise the seal tool becomes current, its preview under the
// mouse cursor, and the view has the focus.
TEST_F(SealProgramTest, AnAcceptedSealCommandSealsAcrossPagesOrHandsOverToTheTool) {
    for (const bool pageSeal : {true, false}) {
        SCOPED_TRACE(pageSeal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.ofd"));
        {
            // The inner scope closes the stream, so the whole file is on disk before the window
            // opens it.
            std::ofstream out(path.toStdString(), std::ios::binary);
            out << sealtest::PagesPackage(3);
        }
        ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        ModalScript script({[pageSeal](QWidget* dialog) {
            ClickItem(dialog, 0, 0);
            if (pageSeal) Click(dialog, "checkBox_pageseal");
            Click(dialog, "pushButton_ok");
        }});
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Seal", kCmdSealApply));
        EXPECT_EQ(script.driven, 1);
        EXPECT_TRUE(script.boxes.empty()) << (script.boxes.empty() ? "" : script.boxes[0].text.toStdString());
        IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
        auto* document = dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument());
        ASSERT_NE(document, nullptr);
        // May be null when the document has no signatures, so the branches below test the pointer
        // before they use the count.
        XK::CSigns* signs = document->GetSdkDocument()->GetSignatures();
        if (pageSeal) {
            ASSERT_TRUE(signs);
            ASSERT_EQ(signs->GetSignCount(), 1);
            // One signature covers the whole document and carries one stamp for each of the three
            // pages.
            EXPECT_EQ(signs->GetSign(0)->GetStampAnnotCount(), 3);
            EXPECT_NE(provider->GetCurrentToolName(), QStringLiteral("Seal Tool"));
        } else {
            // Choosing the tool alone signs nothing; both no list and an empty list are accepted.
            EXPECT_FALSE(signs && signs->GetSignCount() > 0);
            EXPECT_EQ(provider->GetCurrentToolName(), QStringLiteral("Seal Tool"));
            EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), "OFD_Seal", kCmdSealApply));
            IQD_PageView* current = m_app->GetActiveDocument()->GetCurrentPageView();
            QWidget* view = current ? current->GetDisplayView() : nullptr;
            auto* tool = dynamic_cast<CQD_Seal_OFD_ToolHandler*>(provider->GetCurrentToolHandler());
            ASSERT_TRUE(tool && view);
            // The tool keeps the pointer in the view's coordinates, so the global cursor position
            // is converted. The cursor is read afresh here, so the check relies on it not having
            // moved since the command.
            EXPECT_EQ(tool->GetPointerPos(), view->mapFromGlobal(QCursor::pos()));
            // The widget takes the focus (its window may not be active here).
            EXPECT_EQ(view->window()->focusWidget(), view);
            // Puts Hand in place so that the seal tool is no longer current when the frames close
            // and the next round or test begins.
            provider->SetCurrentTool(QStringLiteral("Hand"));
        }
        // Runs before the temporary folder goes out of scope, so the document is closed before its
        // file is deleted.
        m_window->CloseAllChildFrames();
    }
}

// The PDF provider deactivates the current tool even when the seal command
// makes the same tool current: the command leaves it current, with the seal
// just chosen and its angle.
TEST_F(SealProgramTest, TheSealCommandOverTheCurrentPdfSealToolKeepsTheChosenSeal) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << XK::test::SimplePdf({{595, 842}});
    }
    ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
    IQD_PDF_Provider* pdf = m_app->GetProviderMgr()->GetPDFProvider();
    // The first round makes the PDF seal tool current; the second gives the command while that
    // tool is already current, which is the case at stake. Both must end with the same seal and
    // angle.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ModalScript script({[](QWidget* dialog) {
            ClickItem(dialog, 0, 0);
            Click(dialog, "radioButton_Angle90");
            Click(dialog, "pushButton_ok");
        }});
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Seal", kCmdSealApply));
        EXPECT_EQ(pdf->GetCurrentToolName(), QStringLiteral("PDF Seal Tool"));
        // The seal and angle are read after the command has returned, so anything the tool's
        // deactivation cleared without being set again would fail here.
        CSeal_Sign* sign = CQD_Seal_Instance::From(m_app.get())->GetSealSign();
        ASSERT_TRUE(sign->GetCurrentSeal());
        EXPECT_EQ(sign->GetCurrentSeal()->name, QStringLiteral("测试章一"));
        EXPECT_EQ(sign->GetRotation(), 90);
    }
    // Leaves the seal tool once both rounds are done, so it is not current when the window is
    // taken down.
    pdf->SetCurrentTool(QStringLiteral("Hand"));
}

}  // namespace
