// The reader's real main window (the shared window fixture) for the tests
// of the annotation framework and the annotation kinds built on it, with
// what they need besides: the settings keys recorded in the order written,
// the annotation module's file dialogs, messages and colour chooser
// scripted, a document opened through its controller (from a copy in a
// temporary folder) at zoom 1.0, input sent through the window as the
// platform delivers it (so that held buttons and keyboard modifiers travel
// with it), saves into the temporary folder and reopening with
// XK::CreateParser, and pages rendered for pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "ofd/package/CParser.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "tests/annot/support/TestBoxHandler.h"
#include "tests/app/ReaderWindowFixture.h"

class CQD_AnnotHandlerMgr;
class CQD_BA_Instance;
class CQD_OFD_Document;
class CQD_PageView;
class IQD_Annot;
class IUndoMgr;

namespace XK {
class CDocument;
}

namespace annottest {

// A corpus file by its path under the corpus folder; empty when missing.
QString CorpusFile(const char* relative);
// A generated sample of the build by file name (tests/support/Samples.h).
QString SampleFile(const char* fileName);
// The project's own fixtures under tests/annot/fixtures.
QString FixtureFile(const char* name);

// An "ofd:Annot" element with the OFD namespace.
QString AnnotElement(const QString& attributes, const QString& children = {});

class AnnotWindow : public apptest::ReaderWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<apptest::MemoryRegistry> NewSettingsStore() override;

    // Opens a copy of file at zoom 1.0 and lets the view paint; false (with
    // a failure) when it does not open.
    bool Open(const QString& file);
    CQD_BA_Instance* Module();
    CQD_AnnotHandlerMgr* Manager();
    CQD_OFD_Document* Document();
    CQD_OFD_DisplayView* View();
    CQD_PageView* PageView(int pageIndex);
    IUndoMgr* Undo();
    // Registers a TestBox handler (owned by the manager).
    TestBoxHandler* AddHandler(const QString& subtype = QStringLiteral("TestBox"));
    // A new Path annotation of subtype on the page, with a red 0.5 mm frame
    // as its appearance; nothing selected afterwards.
    // A new annotation read from the element (its Subtype decides the
    // handler); nothing selected afterwards.
    IQD_Annot* AddAnnotXml(int pageIndex, const QString& xml);
    IQD_Annot* AddBox(int pageIndex, const XK::CFX_RectF& box, const QString& subtype = QStringLiteral("TestBox"));
    // The page point in view pixels, and back.
    QPoint Device(int pageIndex, float x, float y);
    QPointF PagePoint(int pageIndex, const QPoint& device);
    void Paint();

    // Input through the main window's platform window.
    void Press(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void Move(const QPoint& at, Qt::KeyboardModifiers mods = {});
    void Release(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void Click(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(const QPoint& at);
    // Press, moves in steps of at most 5 pixels, release.
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = {});
    void Key(int key, Qt::KeyboardModifiers mods = {});

    // Saves the document under name in the temporary folder; the reopened
    // package, or null.
    std::unique_ptr<XK::CParser> SaveAndReopen(const QString& name);
    QString TempPath(const QString& name) const;
    // A page of a document rendered at scale pixels per millimetre.
    static QImage RenderPage(XK::CDocument* document, int pageIndex, float scale);

    QTemporaryDir m_dir;
    // The keys written to the settings store, in order.
    QStringList m_writes;
    // What the scripted dialogs answer (what was said goes to m_messages).
    QString m_openAnswer;
    QString m_saveAnswer;
    QStringList m_saveProposals;
    QColor m_colorAnswer;
    int m_colorAsked = 0;
};

}  // namespace annottest
