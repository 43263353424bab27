// The attachments panel in the reader's real main window on the offscreen
// platform: the rows of corpus documents, the buttons following the rows and
// the permissions, adding through the real file dialog, removing, export,
// and undo and redo of both with the GotoA actions following a restored
// attachment. Message boxes and file dialogs are answered through QTest;
// the system's opener is the manager's recording seam.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "annot/attachments/CQD_OFD_FAA_DlgAddGotoA.h"
#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_PanelMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "panels/CQD_PanelActionsMgr.h"
#include "panels/attachments/CFA_PanelUndo.h"
#include "panels/attachments/CQD_FAA_Panel.h"
#include "panels/attachments/CQD_OFD_FA_Instance.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"
#include "panels/attachments/CQD_PDF_FileAttachmentMgr.h"
#include "support/OfdFixture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/support/Samples.h"

namespace {

namespace fs = std::filesystem;
using apptest::TypeAndEnter;
using apptest::WhenModal;

const char kResources[] = "ofd/ofdrw/ofdrw-converter/src/test/resources/";

QString CorpusFile(const std::string& relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray EntryBytes(XK::CAttachment* entry) {
    XK::CStreamRef stream = entry ? entry->OpenFileStreamShared() : XK::CStreamRef();
    if (!stream) return {};
    QByteArray bytes(static_cast<qsizetype>(stream->GetSize()), '\0');
    return XK::ReadExact(stream.Get(), bytes.data(), 0, static_cast<size_t>(bytes.size())) ? bytes : QByteArray();
}

// Answers the next message box with its default button and records its
// text.
void AnswerMessage(QStringList* texts) {
    WhenModal([texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        texts->append(box->text());
        box->buttons().value(0)->click();
    });
}

// Chooses path in the next file dialog; with messages, the message box
// that follows is answered too.
void ChooseFile(const QString& path, QStringList* messages = nullptr) {
    WhenModal([path, messages](QWidget* modal) {
        ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
        TypeAndEnter(modal, path);
        if (messages) AnswerMessage(messages);
    });
}

// A one-page package: an attachment of ID 20 (Size in kilobytes as others
// write it), GotoA actions to it on a path of the second layer, on a path
// inside a page block, and on the image of a cover box's appearance; one
// to another attachment on the first layer.
std::string RelinkPackage() {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    auto go = [](int id) {
        return "<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:GotoA AttachID=\"" + std::to_string(id) +
               "\"/></ofd:Action></ofd:Actions>";
    };
    auto path = [&go](int id, int target) {
        return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"0 0 10 10\">" + go(target) +
               "<ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData></ofd:PathObject>";
    };
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page " + ns +
        "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area><ofd:Content>"
        "<ofd:Layer ID=\"2\">" + path(3, 21) + "</ofd:Layer>"
        "<ofd:Layer ID=\"4\">" + path(5, 20) + "<ofd:PageBlock ID=\"6\"><ofd:PageBlock ID=\"10\">" + path(7, 20) +
        "</ofd:PageBlock></ofd:PageBlock></ofd:Layer></ofd:Content></ofd:Page>";
    const std::string annots =
        "<ofd:PageAnnot " + ns +
        "><ofd:Annot ID=\"8\" Type=\"Path\" Subtype=\"CoverBox\"><ofd:Appearance Boundary=\"10 10 50 50\">"
        "<ofd:ImageObject ID=\"9\" Boundary=\"0 0 50 50\" ResourceID=\"30\">" + go(20) +
        "</ofd:ImageObject></ofd:Appearance></ofd:Annot></ofd:PageAnnot>";
    const std::string attachments =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Attachments " + ns +
        "><ofd:Attachment ID=\"20\" Name=\"cover\" Format=\"pdf\" CreationDate=\"2024-01-02T03:04:05\" "
        "ModDate=\"2024-01-02T03:04:06\" Size=\"0.0468\" Usage=\"none\"><ofd:FileLoc>cover.pdf</ofd:FileLoc>"
        "</ofd:Attachment><ofd:Attachment ID=\"21\" Name=\"other\" Format=\"txt\" Size=\"0.01\">"
        "<ofd:FileLoc>other.txt</ofd:FileLoc></ofd:Attachment></ofd:Attachments>";
    return XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                "</ofd:PhysicalBox></ofd:PageArea>",
                                "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                                "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"
                                "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>")},
         {"Doc_0/Pages/Page_0/Content.xml", page},
         {"Doc_0/Annots/Annotations.xml",
          "<ofd:Annotations " + ns +
              "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>"},
         {"Doc_0/Annots/Page_0/Annotation.xml", annots},
         {"Doc_0/Attachs/Attachments.xml", attachments},
         {"Doc_0/Attachs/cover.pdf", "%PDF-1.4 cover attachment of 48 bytes..........\n"},
         {"Doc_0/Attachs/other.txt", "other"}});
}

// The attach IDs of the first GotoA of every object the package above
// gives one: layer 1's path, layer 2's path, the nested block's path, the
// cover box's image.
std::vector<uint32_t> GotoTargets(XK::CDocument* document) {
    auto first = [](XK::CGraphicObject* object) -> uint32_t {
        auto* unit = dynamic_cast<XK::CGraphicUnit*>(object);
        XK::CActions* actions = unit ? unit->GetActions() : nullptr;
        XK::CAction* action = actions && actions->GetCount() ? actions->GetAction(0) : nullptr;
        return action && action->GetType() == XK::kActionGotoA ? static_cast<XK::CActionGotoA*>(action)->GetAttachID()
                                                               : 0;
    };
    XK::CPage* page = document->GetPage(0);
    if (!page || page->GetLayerCount() != 2) return {};
    auto* outer = dynamic_cast<XK::CPageBlockObject*>(page->GetLayer(1)->GetObject(1));
    auto* inner = outer ? dynamic_cast<XK::CPageBlockObject*>(outer->GetObject(0)) : nullptr;
    XK::CAnnots* annots = document->GetAnnotations() ? document->GetAnnotations()->GetPageAnnots(0) : nullptr;
    XK::CAnnot* annot = annots && annots->GetAnnotCount() ? annots->GetAnnot(0) : nullptr;
    XK::CAnnotAppearance* look = annot ? annot->GetAppearance() : nullptr;
    return {first(page->GetLayer(0)->GetObject(0)), first(page->GetLayer(1)->GetObject(0)),
            inner ? first(inner->GetObject(0)) : 0, look ? first(look->GetObject(0)) : 0};
}

class AttachmentPanelTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
        m_module = dynamic_cast<CQD_OFD_FA_Instance*>(m_app->GetInstance("OFD_FileAttachment"));
        ASSERT_NE(m_module, nullptr);
        m_manager = m_module->GetOfdAttachmentMgr();
        CQD_OFD_FileAttachmentMgr::Services services;
        services.openWithSystem = [this](const QString& path) {
            m_handedOver.push_back(path);
            return true;
        };
        services.openInReader = [this](const QString& path) {
            m_inReader.push_back(path);
            return true;
        };
        services.ask = [](const QString&) { return true; };
        m_manager->SetServices(services);
    }
    void TearDown() override {
        m_ownPanel.reset();
        ReaderWindowTest::TearDown();
    }

    // Opens a copy of the file (so that nothing touches the original).
    bool Open(const QString& file) {
        const QString copy = m_dir.filePath(QFileInfo(file).fileName());
        QFile::remove(copy);
        return QFile::copy(file, copy) && m_window->OpenDocument(copy);
    }
    bool OpenBytes(const std::string& bytes, const QString& name) {
        const QString path = m_dir.filePath(name);
        return apptest::WriteFile(path, bytes) && m_window->OpenDocument(path);
    }
    CQD_OFD_ChildFrame* Frame() { return ActiveFrame(); }
    IQD_Base_Document* Document() { return Frame()->GetOFDDocument(); }
    XK::CDocument* Model() { return Frame()->GetOFDDocument()->GetSdkDocument(); }

    // Clicks the side bar's attachments button and answers the page.
    CQD_OFD_FAA_PanelWidget* OpenPanel() {
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        CQD_Panel* panel = m_window->PanelMgr()->FindPanel(frame);
        if (!panel) {
            panel = dynamic_cast<CQD_Panel*>(m_window->PanelMgr()->CreatePanel(frame));
            if (!panel) return nullptr;
            m_ownPanel.reset(panel);
            panel->resize(300, 600);
            panel->show();
        }
        QToolButton* button = panel->Button("FileAttachmentPanel");
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        if (panel->CurrentKey() != "FileAttachmentPanel") return nullptr;
        return dynamic_cast<CQD_OFD_FAA_PanelWidget*>(panel->FindPageWidget("FileAttachmentPanel"));
    }
    static QPoint ItemCentre(CQD_FA_TreeWidget* tree, QStandardItem* item) {
        return tree->visualRect(item->index()).intersected(tree->viewport()->rect()).center();
    }
    static void ClickItem(CQD_FA_TreeWidget* tree, QStandardItem* item) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(tree, item));
    }
    static QWidget* Button(CQD_OFD_FAA_PanelWidget* page, int id) { return page->Actions()->GetButton(id); }
    static bool Enabled(CQD_OFD_FAA_PanelWidget* page, int id) {
        QWidget* button = Button(page, id);
        return button && button->isEnabled();
    }
    static QStringList RowTexts(QStandardItem* item) {
        QStringList texts{item->text()};
        for (int row = 0; row < item->rowCount(); ++row) texts.append(item->child(row)->text());
        return texts;
    }
    // Adds path through the strip's add button and the real file dialog.
    void AddThroughDialog(CQD_OFD_FAA_PanelWidget* page, const QString& path, QStringList* messages = nullptr) {
        ChooseFile(path, messages);
        QTest::mouseClick(Button(page, kAttachmentAdd), Qt::LeftButton);
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CQD_Panel> m_ownPanel;
    CQD_OFD_FA_Instance* m_module = nullptr;
    CQD_OFD_FileAttachmentMgr* m_manager = nullptr;
    std::vector<QString> m_handedOver, m_inReader;
};

TEST_F(AttachmentPanelTest, CorpusRowsShowFormatTimeAndSizeInKilobytes) {
    const QString file = CorpusFile(std::string(kResources) + "SignScaleError.ofd");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(file)) << m_messages.join('\n').toStdString();
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    CQD_FA_TreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 1);
    // 4.39 kilobytes in the file: 4,495 bytes shown as such, not "< 1 KB".
    const QStringList texts = RowTexts(tree->GetTopLevelItem(0));
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], "data");
    EXPECT_EQ(texts[1], "格式:xbrl");
    EXPECT_TRUE(texts[2].startsWith("用途:"));
    EXPECT_EQ(texts[3], "时间:2022-10-31 14:16:35");
    EXPECT_EQ(texts[4], "文件大小:4.39 KB");
    EXPECT_TRUE(tree->isExpanded(tree->GetTopLevelItem(0)->index()));

    // Nothing current yet: open, remove and export wait for a row; add
    // does not.
    EXPECT_FALSE(Enabled(page, kAttachmentOpen));
    EXPECT_FALSE(Enabled(page, kAttachmentRemove));
    EXPECT_FALSE(Enabled(page, kAttachmentExport));
    EXPECT_TRUE(Enabled(page, kAttachmentAdd));
    // A detail row disables them, the attachment's row enables them.
    ClickItem(tree, tree->GetTopLevelItem(0)->child(1));
    EXPECT_FALSE(Enabled(page, kAttachmentOpen));
    EXPECT_FALSE(Enabled(page, kAttachmentRemove));
    EXPECT_FALSE(Enabled(page, kAttachmentExport));
    ClickItem(tree, tree->GetTopLevelItem(0));
    EXPECT_TRUE(Enabled(page, kAttachmentOpen));
    EXPECT_TRUE(Enabled(page, kAttachmentRemove));
    EXPECT_TRUE(Enabled(page, kAttachmentExport));

    // A double click hands the xbrl file to the system's program.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(tree, tree->GetTopLevelItem(0)));
    ASSERT_EQ(m_handedOver.size(), 1u);
    EXPECT_EQ(QFileInfo(m_handedOver[0]).fileName(), "data.xbrl");
    // The strip's open button does the same.
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    EXPECT_EQ(m_handedOver.size(), 2u);

    // Export through the real save dialog writes the same bytes.
    XK::CAttachment* entry = page->GetSelectedAttachment();
    ASSERT_NE(entry, nullptr);
    const QString target = m_dir.filePath("exported.xbrl");
    ChooseFile(target);
    QTest::mouseClick(Button(page, kAttachmentExport), Qt::LeftButton);
    EXPECT_EQ(FileBytes(target), EntryBytes(entry));
    EXPECT_EQ(FileBytes(target).size(), 4498);
    EXPECT_FALSE(Frame()->IsDocumentModified());
}

TEST_F(AttachmentPanelTest, InvisibleAttachmentsAreNotListed) {
    // The generated sample: "readme", and "original" marked not visible.
    ASSERT_TRUE(Open(QString::fromStdString(krtest::SampleFile("attach.ofd"))));
    ASSERT_NE(Model()->GetAttachments(), nullptr);
    ASSERT_EQ(Model()->GetAttachments()->GetCount(), 2);
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 1);
    EXPECT_EQ(page->Tree()->GetTopLevelItem(0)->text(), "readme");

    // Adding shows exactly the one added besides.
    AddThroughDialog(page, WriteFile("notes.txt", "some notes"));
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row) names << page->Tree()->GetTopLevelItem(row)->text();
    names.sort();
    EXPECT_EQ(names, (QStringList{"notes", "readme"}));
}

// No program of the desktop takes a whole text attachment: the user reads
// that, and where the copy is, once; never that the attachment is damaged.
TEST_F(AttachmentPanelTest, NoProgramForTheKindIsToldWithTheCopysPlace) {
    CQD_OFD_FileAttachmentMgr::Services services;
    services.openWithSystem = [this](const QString& path) {
        m_handedOver.push_back(path);
        return false;
    };
    services.message = [this](const QString& text) { m_messages.append(text); };
    m_manager->SetServices(services);
    ASSERT_TRUE(Open(QString::fromStdString(krtest::SampleFile("attach.ofd"))));
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 1);
    ClickItem(page->Tree(), page->Tree()->GetTopLevelItem(0));
    m_messages.clear();
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    ASSERT_EQ(m_handedOver.size(), 1u);
    EXPECT_EQ(QFileInfo(m_handedOver[0]).fileName(), "readme.txt");
    EXPECT_EQ(FileBytes(m_handedOver[0]), EntryBytes(page->GetSelectedAttachment()));
    EXPECT_EQ(m_messages, QStringList{"没有可以打开此类文件（.txt）的程序。附件的副本保存在：" + m_handedOver[0]});
}

TEST_F(AttachmentPanelTest, AddingRefusesBlockedMissingAndUnreadableFiles) {
    ASSERT_TRUE(OpenBytes(RelinkPackage(), "relink.ofd"));
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    XK::CAttachments* list = Model()->GetAttachments();
    ASSERT_EQ(list->GetCount(), 2);

    struct Case {
        QString path;
        const char* message;
    };
    // Root reads a mode-0 file; the process's own memory map at address 0
    // does not read for anyone.
    const QString locked = WriteFile("locked.txt", "secret");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const QString unreadable = ::geteuid() == 0 ? QStringLiteral("/proc/self/mem") : locked;
    const Case cases[] = {
        {WriteFile("setup.EXE", "MZ"), "不能添加\"exe\"格式的文件为附件。"},
        {WriteFile("run.sh", "#!/bin/sh"), "不能添加\"sh\"格式的文件为附件。"},
        {unreadable, "文件不存在，请检查。"},
    };
    for (const Case& c : cases) {
        QStringList messages;
        AddThroughDialog(page, c.path, &messages);
        EXPECT_EQ(messages, QStringList{c.message}) << c.path.toStdString();
        EXPECT_EQ(list->GetCount(), 2);
    }
    // A file gone between the dialog and the add.
    QStringList messages;
    AnswerMessage(&messages);
    EXPECT_EQ(m_manager->AddAttachmentFromFile(m_dir.filePath("missing.txt")), 0u);
    EXPECT_EQ(messages, QStringList{"文件不存在，请检查。"});
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 2);
    EXPECT_FALSE(Frame()->IsDocumentModified());

    // The same file twice: two entries with their own IDs, two rows.
    const QByteArray bytes(5000, 'x');
    const QString twice = WriteFile("twice.dat", bytes);
    AddThroughDialog(page, twice);
    AddThroughDialog(page, twice);
    ASSERT_EQ(list->GetCount(), 4);
    XK::CAttachment* first = list->GetAttachment(2);
    XK::CAttachment* second = list->GetAttachment(3);
    EXPECT_NE(first->GetID(), second->GetID());
    EXPECT_EQ(first->GetName(), L"twice");
    EXPECT_EQ(first->GetFormat(), L"dat");
    EXPECT_NEAR(first->GetSize(), 5000.0 / 1024.0, 1e-4);  // kilobytes
    EXPECT_EQ(EntryBytes(second), bytes);
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 4);
    EXPECT_EQ(RowTexts(page->Tree()->GetTopLevelItem(3)).value(4), "文件大小:4.88 KB");
    EXPECT_EQ(page->Tree()->GetCurrentItem(), page->Tree()->GetTopLevelItem(3));
    EXPECT_TRUE(Frame()->IsDocumentModified());
}

TEST_F(AttachmentPanelTest, RemovingTheLastAttachmentDisablesTheButtons) {
    ASSERT_TRUE(OpenBytes(RelinkPackage(), "relink.ofd"));
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    CQD_FA_TreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 2);
    ClickItem(tree, tree->GetTopLevelItem(1));
    QTest::mouseClick(Button(page, kAttachmentRemove), Qt::LeftButton);
    ASSERT_EQ(tree->GetTopLevelCount(), 1);
    EXPECT_EQ(Model()->GetAttachments()->GetCount(), 1);
    // The Delete key removes the other one.
    ClickItem(tree, tree->GetTopLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(tree->GetTopLevelCount(), 0);
    EXPECT_EQ(Model()->GetAttachments()->GetCount(), 0);
    EXPECT_FALSE(Enabled(page, kAttachmentOpen));
    EXPECT_FALSE(Enabled(page, kAttachmentRemove));
    EXPECT_FALSE(Enabled(page, kAttachmentExport));
    EXPECT_TRUE(Frame()->IsDocumentModified());
}

TEST_F(AttachmentPanelTest, PermissionsDecideTheButtonsAndTheDeleteKey) {
    struct Case {
        uint32_t withdrawn;
        bool add, remove, exportButton;
    };
    const Case cases[] = {{0x08, false, false, true}, {0x10, true, true, false}, {0x18, false, false, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenBytes(RelinkPackage(), QStringLiteral("perm%1.ofd").arg(c.withdrawn)));
        Document()->RestrictPermissions(c.withdrawn);
        CQD_OFD_FAA_PanelWidget* page = OpenPanel();
        ASSERT_NE(page, nullptr);
        EXPECT_NE(Button(page, kAttachmentOpen), nullptr);
        EXPECT_EQ(Button(page, kAttachmentAdd) != nullptr, c.add) << c.withdrawn;
        EXPECT_EQ(Button(page, kAttachmentRemove) != nullptr, c.remove) << c.withdrawn;
        EXPECT_EQ(Button(page, kAttachmentExport) != nullptr, c.exportButton) << c.withdrawn;
        CQD_FA_TreeWidget* tree = page->Tree();
        ClickItem(tree, tree->GetTopLevelItem(0));
        QTest::keyClick(tree, Qt::Key_Delete);
        EXPECT_EQ(tree->GetTopLevelCount(), c.remove ? 1 : 2) << c.withdrawn;
        m_ownPanel.reset();
        m_window->CloseAllChildFrames();
    }
}

TEST_F(AttachmentPanelTest, UndoAndRedoOfAnAddPutTheSameAttachmentBackUnderANewId) {
    ASSERT_TRUE(OpenBytes(RelinkPackage(), "relink.ofd"));
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    IUndoMgr* undo = m_app->GetUndoMgr();
    ASSERT_NE(undo, nullptr);
    XK::CAttachments* list = Model()->GetAttachments();
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
    AddThroughDialog(page, WriteFile("scan.png", bytes));
    ASSERT_EQ(list->GetCount(), 3);
    XK::CAttachment* added = list->GetAttachment(2);
    const uint32_t firstId = added->GetID();
    const std::wstring created = added->GetCreationDate();
    const float size = added->GetSize();

    ASSERT_TRUE(undo->Undo(Document()));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->FindByID(firstId), nullptr);
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 2);

    ASSERT_TRUE(undo->Redo(Document()));
    ASSERT_EQ(list->GetCount(), 3);
    XK::CAttachment* back = list->GetAttachment(2);
    EXPECT_NE(back->GetID(), firstId);
    EXPECT_EQ(back->GetName(), L"scan");
    EXPECT_EQ(back->GetFormat(), L"png");
    EXPECT_EQ(back->GetCreationDate(), created);
    EXPECT_EQ(back->GetSize(), size);
    EXPECT_EQ(EntryBytes(back), bytes);
    ASSERT_EQ(page->Tree()->GetTopLevelCount(), 3);
    uint32_t rowId = 0;
    ASSERT_TRUE(CQD_FA_TreeWidget::GetItemId(page->Tree()->GetTopLevelItem(2), &rowId));
    EXPECT_EQ(rowId, back->GetID());

    // Undone again, the attachment of the new ID goes.
    ASSERT_TRUE(undo->Undo(Document()));
    EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(AttachmentPanelTest, UndoOfADeleteRestoresTheContentAndRepointsEveryGotoA) {
    ASSERT_TRUE(OpenBytes(RelinkPackage(), "relink.ofd"));
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    IUndoMgr* undo = m_app->GetUndoMgr();
    XK::CAttachments* list = Model()->GetAttachments();
    ASSERT_EQ(GotoTargets(Model()), (std::vector<uint32_t>{21, 20, 20, 20}));
    const QByteArray bytes = EntryBytes(list->FindByID(20));
    ASSERT_EQ(bytes.size(), 48);

    CQD_FA_TreeWidget* tree = page->Tree();
    ClickItem(tree, tree->GetTopLevelItem(0));
    QTest::mouseClick(Button(page, kAttachmentRemove), Qt::LeftButton);
    ASSERT_EQ(list->FindByID(20), nullptr);

    ASSERT_TRUE(undo->Undo(Document()));
    ASSERT_EQ(list->GetCount(), 2);
    XK::CAttachment* first = list->GetAttachment(1);
    const uint32_t firstId = first->GetID();
    EXPECT_NE(firstId, 20u);
    EXPECT_EQ(EntryBytes(first), bytes);
    // A Size in kilobytes comes back as read.
    EXPECT_FLOAT_EQ(first->GetSize(), 0.0468f);
    EXPECT_EQ(first->GetUsage(), L"none");
    // Back at its row in the panel, at the end of the list.
    EXPECT_EQ(tree->GetTopLevelItem(0)->text(), "cover");
    // The path of the second layer, the one in the nested block and the
    // cover box's image follow; the other attachment's action is left.
    EXPECT_EQ(GotoTargets(Model()), (std::vector<uint32_t>{21, firstId, firstId, firstId}));

    ASSERT_TRUE(undo->Redo(Document()));
    EXPECT_EQ(list->FindByID(firstId), nullptr);
    ASSERT_TRUE(undo->Undo(Document()));
    XK::CAttachment* second = list->GetAttachment(1);
    EXPECT_NE(second->GetID(), firstId);
    EXPECT_NE(second->GetID(), 20u);
    EXPECT_EQ(EntryBytes(second), bytes);
    EXPECT_EQ(GotoTargets(Model()), (std::vector<uint32_t>{21, second->GetID(), second->GetID(), second->GetID()}));
}

TEST_F(AttachmentPanelTest, AnAddItemFollowsTheIdThatAnUndoneDeleteGave) {
    ASSERT_TRUE(OpenBytes(RelinkPackage(), "relink.ofd"));
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    IUndoMgr* undo = m_app->GetUndoMgr();
    XK::CAttachments* list = Model()->GetAttachments();
    AddThroughDialog(page, WriteFile("letter.txt", "dear reader"));
    ASSERT_EQ(list->GetCount(), 3);
    // The added row is current: remove it.
    QTest::mouseClick(Button(page, kAttachmentRemove), Qt::LeftButton);
    ASSERT_EQ(list->GetCount(), 2);

    ASSERT_TRUE(undo->Undo(Document()));  // the delete: back with a new ID
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetAttachment(2)->GetName(), L"letter");
    ASSERT_TRUE(undo->Undo(Document()));  // the add: the restored entry goes
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(page->Tree()->GetTopLevelCount(), 2);
}

TEST(AttachmentUndoCopy, LargeContentIsKeptOutsideMemoryAndReadsBack) {
    // Past the in-memory limit the copy is an unlinked file: same bytes,
    // nothing left in the temporary folder by name.
    const size_t size = static_cast<size_t>(XK::CAttachment::kCopyInMemoryLimit) + 4097;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    ASSERT_NE(buffer, nullptr);
    for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<uint8_t>(i * 13 % 251);
    XK::CStreamRef source = XK::CreateMemoryStreamShared(buffer, size, true);
    // Only the descriptors the copy opens count: earlier tests of this
    // process may still hold files of their own private folders.
    const auto openFiles = [] {
        QMap<QString, QString> targets;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
            targets.insert(fd.fileName(), fd.symLinkTarget());
        return targets;
    };
    const QMap<QString, QString> before = openFiles();
    XK::CStreamRef copy = CFA_PanelUndo::KeepCopy(source.Get());
    ASSERT_TRUE(copy);
    // The copy holds no file of a private folder by a name that exists.
    bool sawCopy = false;
    const QMap<QString, QString> after = openFiles();
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) == it.value() || !it.value().contains(QLatin1String("KelvaneReader-")))
            continue;
        sawCopy = true;
        EXPECT_FALSE(QFileInfo::exists(it.value())) << it.value().toStdString();
    }
    EXPECT_TRUE(sawCopy);
    ASSERT_EQ(static_cast<size_t>(copy->GetSize()), size);
    std::vector<uint8_t> tail(4097);
    ASSERT_TRUE(XK::ReadExact(copy.Get(), tail.data(), static_cast<XK::FileSize>(size - tail.size()), tail.size()));
    EXPECT_EQ(std::memcmp(tail.data(), buffer + size - tail.size(), tail.size()), 0);
}

// A PDF window of the reader: its side bar's attachments page lists the
// embedded files; the copies opened go when the window closes.
TEST_F(AttachmentPanelTest, PdfWindowListsItsEmbeddedFilesAndItsCloseTakesTheCopies) {
    const QString file = CorpusFile("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    ASSERT_TRUE(Open(file)) << m_messages.join('\n').toStdString();
    ASSERT_EQ(m_window->GetActiveChildFrame()->GetDocType(), 3);
    CQD_OFD_FAA_PanelWidget* page = OpenPanel();
    ASSERT_NE(page, nullptr);
    CQD_FA_TreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    EXPECT_EQ(tree->GetTopLevelItem(2)->text(), "log4j2.xml");
    EXPECT_EQ(Button(page, kAttachmentAdd), nullptr);
    ClickItem(tree, tree->GetTopLevelItem(2));
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    ASSERT_EQ(m_handedOver.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(m_handedOver[0]));
    m_ownPanel.reset();
    m_window->CloseAllChildFrames();
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(m_handedOver[0]));
}

// PDF documents: the panel over a PDF document of the application (the
// window of PDF documents stands in as a frame of kind 3), opening through
// the module's PDF manager into OFD windows of the real main window.
class PdfAttachmentPanelTest : public AttachmentPanelTest {
protected:
    struct PdfFrame : IQD_ChildFrame {
        QWidget widget;
        IQD_Base_Document* document = nullptr;
        QWidget* GetWidget() override { return &widget; }
        int GetDocType() override { return 3; }
        IQD_Base_Document* GetDocument() override { return document; }
    };

    CQD_OFD_FAA_PanelWidget* PdfPanel(const QString& file) {
        m_pdf = std::make_unique<CQD_PDF_Document>(m_app.get());
        if (!m_pdf->OpenDocument(file)) return nullptr;
        m_frame.document = m_pdf.get();
        m_proxy = std::make_unique<CQD_FAA_PanelProxy>(m_app.get());
        m_host = std::make_unique<QWidget>();
        auto* page = dynamic_cast<CQD_OFD_FAA_PanelWidget*>(m_proxy->CreateWidget(m_host.get()));
        if (!page) return nullptr;
        auto* layout = new QVBoxLayout(m_host.get());
        layout->addWidget(page);
        page->InitPanel(&m_frame);
        m_host->resize(300, 600);
        m_host->show();
        QApplication::processEvents();
        return page;
    }
    void TearDown() override {
        m_host.reset();
        m_proxy.reset();
        m_pdf.reset();
        AttachmentPanelTest::TearDown();
    }
    // The fake opener of SetUp replaced by the reader's own.
    void OpenInTheRealReader() {
        CQD_OFD_FileAttachmentMgr::Services services;
        services.openInReader = [this](const QString& path) {
            m_inReader.push_back(path);
            return m_window->OpenDocument(path);
        };
        m_manager->SetServices(services);
    }

    PdfFrame m_frame;
    std::unique_ptr<CQD_PDF_Document> m_pdf;
    std::unique_ptr<CQD_FAA_PanelProxy> m_proxy;
    std::unique_ptr<QWidget> m_host;
};

TEST_F(PdfAttachmentPanelTest, CorpusEmbeddedFilesListInNameOrderAndAnOfdOpensInTheReader) {
    const QString file = CorpusFile("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (file.isEmpty()) GTEST_SKIP() << "no corpus";
    CQD_OFD_FAA_PanelWidget* page = PdfPanel(file);
    ASSERT_NE(page, nullptr);
    // Open is the only button: PDF attachments are read-only.
    EXPECT_NE(Button(page, kAttachmentOpen), nullptr);
    EXPECT_EQ(Button(page, kAttachmentAdd), nullptr);
    EXPECT_EQ(Button(page, kAttachmentRemove), nullptr);
    EXPECT_EQ(Button(page, kAttachmentExport), nullptr);
    EXPECT_FALSE(Enabled(page, kAttachmentOpen));
    CQD_FA_TreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 3);
    EXPECT_EQ(RowTexts(tree->GetTopLevelItem(0)), (QStringList{"helloworld.ofd", "格式:ofd"}));
    EXPECT_EQ(tree->GetTopLevelItem(1)->text(), "img.jpg");
    EXPECT_EQ(tree->GetTopLevelItem(2)->text(), "log4j2.xml");

    OpenInTheRealReader();
    ClickItem(tree, tree->GetTopLevelItem(0));
    EXPECT_TRUE(Enabled(page, kAttachmentOpen));
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);
    EXPECT_NE(Frame(), nullptr);  // an OFD window
    ASSERT_EQ(m_inReader.size(), 1u);
    EXPECT_EQ(QFileInfo(m_inReader[0]).fileName(), "helloworld.ofd");
    const size_t folders = m_manager->TempFolders().size();
    // Again while the copy exists: the same copy, the same window.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(tree, tree->GetTopLevelItem(0)));
    ASSERT_EQ(m_inReader.size(), 2u);
    EXPECT_EQ(m_inReader[1], m_inReader[0]);
    EXPECT_EQ(m_manager->TempFolders().size(), folders);
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);

    // An XML file goes to the system's program after the question.
    ClickItem(tree, tree->GetTopLevelItem(2));
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    ASSERT_EQ(m_handedOver.size(), 1u);
    EXPECT_EQ(QFileInfo(m_handedOver[0]).fileName(), "log4j2.xml");

    // The document's close takes its copies.
    m_module->GetPdfAttachmentMgr()->ReleaseDocumentCopies(CQD_PDF_FileAttachmentMgr::DocumentKey(m_pdf.get()));
    EXPECT_FALSE(QFileInfo::exists(m_handedOver[0]));
}

TEST_F(PdfAttachmentPanelTest, FixtureNamesDirectValuesMissingDataAndSuffixCase) {
    // Written by MuPDF: a direct value, an F-only GB18030 name, an upper-
    // case OFD suffix, a Filespec without EF.
    const std::string pdf = XK::test::RewritePdf(XK::test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Names [(a-direct) << /Type /Filespec /F (x.txt) >> (b-local) 5 0 R (c-invoice) 6 0 R (d-none) 7 0 R] >>",
        "<< /Type /Filespec /F <B7A2C6B12E706466> /EF << /F 8 0 R >> >>",
        "<< /Type /Filespec /UF (invoice.OFD) /EF << /F 9 0 R >> >>",
        "<< /Type /Filespec /F (none.txt) >>",
        XK::test::PdfStreamObject("/Type /EmbeddedFile", "%PDF-1.4 not really"),
        XK::test::PdfStreamObject("/Type /EmbeddedFile", "PK\3\4 not really"),
    }));
    ASSERT_FALSE(pdf.empty());
    CQD_OFD_FAA_PanelWidget* page = PdfPanel(WriteFile("embedded.pdf", QByteArray::fromStdString(pdf)));
    ASSERT_NE(page, nullptr);
    CQD_FA_TreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->GetTopLevelCount(), 4);

    // The direct value is listed and cannot be opened.
    ClickItem(tree, tree->GetTopLevelItem(0));
    EXPECT_FALSE(Enabled(page, kAttachmentOpen));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(tree, tree->GetTopLevelItem(0)));
    EXPECT_TRUE(m_inReader.empty());
    EXPECT_TRUE(m_handedOver.empty());

    // The GB18030 name of the file becomes the copy's name.
    ClickItem(tree, tree->GetTopLevelItem(1));
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    ASSERT_EQ(m_inReader.size(), 1u);
    EXPECT_EQ(QFileInfo(m_inReader[0]).fileName(), "发票.pdf");
    // "invoice.OFD" opens in the reader as well.
    ClickItem(tree, tree->GetTopLevelItem(2));
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    ASSERT_EQ(m_inReader.size(), 2u);
    EXPECT_EQ(QFileInfo(m_inReader[1]).fileName(), "invoice.OFD");
    // Without EF: the extraction message, nothing opened.
    QStringList messages;
    AnswerMessage(&messages);
    ClickItem(tree, tree->GetTopLevelItem(3));
    QTest::mouseClick(Button(page, kAttachmentOpen), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"打开附件文件发生错误，检查附件文件是否存在或损坏。"});
    EXPECT_EQ(m_inReader.size(), 2u);
    EXPECT_TRUE(m_handedOver.empty());
}

// The add-goto-attachment dialog over the active document of the window.
TEST_F(AttachmentPanelTest, GotoDialogListsVisibleAttachmentsAndChecksTheChoice) {
    // Without visible attachments: the local choice, an empty table.
    const QString corpus = CorpusFile(std::string(kResources) + "999.ofd");
    if (!corpus.isEmpty()) {
        ASSERT_TRUE(Open(corpus));
        CQD_OFD_FAA_DlgAddGotoA empty(m_app.get());
        EXPECT_EQ(empty.findChild<QTableWidget*>("tableWidget_attachs")->rowCount(), 0);
        EXPECT_TRUE(empty.findChild<QRadioButton*>("radioButton_local")->isChecked());
        EXPECT_FALSE(empty.findChild<QRadioButton*>("radioButton_attach")->isChecked());
        m_window->CloseAllChildFrames();
    }

    ASSERT_TRUE(OpenBytes(RelinkPackage(), "relink.ofd"));
    XK::CAttachments* list = Model()->GetAttachments();
    list->FindByID(21)->SetFormat(L"");  // listed by its Name alone
    XK::CAttachment* hidden = list->InsertAttachment(-1);
    hidden->SetName(L"hidden");
    hidden->SetVisible(false);

    CQD_OFD_FAA_DlgAddGotoA dialog(m_app.get());
    EXPECT_EQ(dialog.windowTitle(), "添加附件动作");
    EXPECT_EQ(dialog.minimumSize(), QSize(459, 318));
    EXPECT_EQ(dialog.maximumSize(), QSize(459, 340));
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>("tableWidget_attachs");
    auto* attach = dialog.findChild<QRadioButton*>("radioButton_attach");
    auto* local = dialog.findChild<QRadioButton*>("radioButton_local");
    auto* path = dialog.findChild<QLineEdit*>("lineEdit_localPath");
    auto* browse = dialog.findChild<QPushButton*>("pushButton_localPath");
    auto* cover = dialog.findChild<QCheckBox*>("checkBox_ContentFA");
    auto* ok = dialog.findChild<QPushButton*>("pushButton_ok");
    ASSERT_TRUE(table && attach && local && path && browse && cover && ok);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "cover.pdf");
    EXPECT_EQ(table->item(0, 1)->text(), "< 1 KB");
    EXPECT_EQ(table->item(0, 2)->text(), "2024-01-02T03:04:06");
    EXPECT_EQ(table->item(1, 0)->text(), "other");
    EXPECT_TRUE(attach->isChecked());
    EXPECT_FALSE(path->isEnabled());
    EXPECT_FALSE(cover->isEnabled());
    auto clickRow = [table](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(row, 0)).center());
    };

    // The cover box is offered for the PDF, not for the other file.
    clickRow(1);
    EXPECT_FALSE(cover->isEnabled());
    clickRow(0);
    EXPECT_TRUE(cover->isEnabled());
    cover->setChecked(true);
    // The current row moved by the keyboard to the other file: refused.
    table->setCurrentCell(1, 0);
    QStringList messages;
    AnswerMessage(&messages);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"选择的附件文件不支持创建封面附件"});
    EXPECT_TRUE(dialog.isVisible());
    clickRow(0);
    cover->setChecked(true);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSource(), CQD_OFD_FAA_DlgAddGotoA::kDocumentAttachment);
    EXPECT_EQ(dialog.GetAttachmentId(), 20u);
    EXPECT_TRUE(dialog.IsCoverBox());
    const QString copy = dialog.GetSelectedAttachmentFile();
    EXPECT_EQ(QFileInfo(copy).fileName(), "cover.pdf");

    // A file from disk: an EXE through the browse button and a typed
    // shell script are refused; a typed existing file is taken.
    CQD_OFD_FAA_DlgAddGotoA second(m_app.get());
    second.show();
    second.findChild<QRadioButton*>("radioButton_local")->click();  // its label, not its whole row
    auto* secondPath = second.findChild<QLineEdit*>("lineEdit_localPath");
    EXPECT_TRUE(secondPath->isEnabled());
    messages.clear();
    ChooseFile(WriteFile("setup.EXE", "MZ"), &messages);
    QTest::mouseClick(second.findChild<QPushButton*>("pushButton_localPath"), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"不能添加\"exe\"格式的文件为附件。"});
    EXPECT_TRUE(secondPath->text().isEmpty());
    secondPath->setText(WriteFile("install.sh", "#!/bin/sh"));
    messages.clear();
    AnswerMessage(&messages);
    QTest::mouseClick(second.findChild<QPushButton*>("pushButton_ok"), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"不能添加\"sh\"格式的文件为附件。"});
    secondPath->setText(m_dir.filePath("missing.txt"));
    messages.clear();
    AnswerMessage(&messages);
    QTest::mouseClick(second.findChild<QPushButton*>("pushButton_ok"), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"选择的文件不存在。"});
    // Through the browse button, an OFD offers the cover box.
    ChooseFile(WriteFile("inner.ofd", "PK"));
    QTest::mouseClick(second.findChild<QPushButton*>("pushButton_localPath"), Qt::LeftButton);
    EXPECT_TRUE(second.findChild<QCheckBox*>("checkBox_ContentFA")->isEnabled());
    QTest::mouseClick(second.findChild<QPushButton*>("pushButton_ok"), Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(second.GetSource(), CQD_OFD_FAA_DlgAddGotoA::kLocalFile);
    EXPECT_EQ(second.GetLocalPath(), m_dir.filePath("inner.ofd"));
    EXPECT_FALSE(second.IsCoverBox());
}

}  // namespace
