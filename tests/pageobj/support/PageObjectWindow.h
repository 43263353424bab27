// The reader's real main window (the shared window fixture) for the tests
// of page-content editing: a built document opened through its controller
// (from a file in a temporary folder) at zoom 1.0, the tool "PageObjects"
// made current through its ribbon command, input sent through the window as
// the platform delivers it (held buttons and keyboard modifiers travel
// with it), saves into the temporary folder and reopening with
// XK::CreateParser.
//
// The built page (PageObjectPage): two text lines (IDs 1000000 and
// 1000001, Boundary 10 20 190 6 and 10 26 190 6), filled rectangles 901
// (20 60 30 20), 902 (60 60 30 20), 903 (100 60 30 20), 904 (40 70 30 20,
// over 901 and 902; 903 with CTM 1 0 0 1 1 1, drawn 1 mm in), a page block
// 905 holding rectangle 906 (20 100 20 15),
// a horizontal line 907 (60 110 50 0) and an image 908 (150 100 30 30).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QStringList>
#include <QTemporaryDir>

#include "ofd/package/CParser.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "tests/app/ReaderWindowFixture.h"

class CQD_OFD_Document;
class CQD_PageObjectHandlerMgr;
class CQD_PageView;
class CQD_POO_Instance;
class IQD_PageObject;
class IUndoMgr;

namespace XK {
class CDocument;
class CGraphicUnit;
class CPage;
}  // namespace XK

namespace pageobjtest {

// The package of the built page (pages copies of it); documentTail goes
// after the document's Pages (permissions).
std::string PageObjectPackage(int pages = 1, const std::string& documentTail = {});

class PageObjectWindow : public apptest::ReaderWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bytes as name in the temporary folder and opens it at zoom
    // 1.0 with "PageObjects" made current by its ribbon command (which a
    // document without the Edit permission refuses); false (with a
    // failure) when it does not open.
    bool OpenBytes(const std::string& bytes, const QString& name = QStringLiteral("objects.ofd"));
    bool Open(const QString& file);
    CQD_POO_Instance* Module();
    CQD_PageObjectHandlerMgr* Manager();
    CQD_OFD_Document* Document();
    CQD_OFD_DisplayView* View();
    CQD_PageView* PageView(int pageIndex = 0);
    IUndoMgr* Undo();
    void UseTool(const QString& name);
    // The wrapper of the object with that ID on the page (the page wrapped
    // first); null when none.
    IQD_PageObject* Object(uint32_t id, int pageIndex = 0);
    XK::CGraphicUnit* Model(uint32_t id, int pageIndex = 0);
    // The view pixel over a page point.
    QPoint Device(float x, float y, int pageIndex = 0);
    // The view pixel at the middle of an object's Boundary.
    QPoint Centre(uint32_t id, int pageIndex = 0);
    void Paint();
    QImage Grab();

    void Press(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void Move(const QPoint& at, Qt::KeyboardModifiers mods = {});
    void Release(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    void Click(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton);
    // A hover, press, moves in steps of at most 5 pixels, release.
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = {});
    void Key(int key, Qt::KeyboardModifiers mods = {});
    // The ids of the selection, in order, and of the current object (0).
    std::vector<uint32_t> SelectedIds();
    uint32_t CurrentId();

    // Saves under name in the temporary folder; the reopened package, or null.
    std::unique_ptr<XK::CParser> SaveAndReopen(const QString& name);
    QString TempPath(const QString& name) const { return m_dir.filePath(name); }
    // A page of a document model drawn at scale pixels per millimetre.
    static QImage RenderPage(XK::CDocument* document, int pageIndex, float scale);

    QTemporaryDir m_dir;
};

// The object of that ID on a page of a document model (page blocks entered).
XK::CGraphicUnit* FindUnit(XK::CPage* page, uint32_t id);
// The page's first layer's object IDs in order, with page blocks as their ID.
std::vector<uint32_t> LayerIds(XK::CPage* page, int layer = 0);

}  // namespace pageobjtest
