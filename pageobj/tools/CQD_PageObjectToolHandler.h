// The tool "PageObjects": while it is the current tool of the OFD views the
// page-object handlers are enabled, so the objects of a page can be
// pointed at, selected, dragged, resized and deleted. It carries the
// object filter the handlers read (0 all kinds, 1 text, 2 images, 3
// paths), and selects by box: a press on a page away from the objects
// starts a box (PageObjectBoxEngine), drawn in red while the pointer
// moves, and the release selects every object whose frame with its 4-pixel
// margin lies wholly inside it, as the filter allows; the first becomes
// current. While the box lasts the tool holds the capture, so that the
// pointer is followed off the page too. Made by the page-object module,
// owned by the OFD provider's tool-handler manager. GUI thread only.
#pragma once

#include "docview/IQD_ToolHandler.h"
#include "pageobj/tools/PageObjectBoxEngine.h"

class IQD_App;

inline constexpr const char* kPageObjectToolName = "PageObjects";

class CQD_PageObjectToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_PageObjectToolHandler(IQD_App* app) : m_app(app) {}

    QString GetName() override { return QString::fromLatin1(kPageObjectToolName); }
    // Clears the active document's text selection and annotation selection.
    void Activate() override;
    // Ends a box, clears the active document's page-object selection and
    // repaints.
    void Deactivate() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_box.IsActive(); }
    // Starts the box on the page (the selection cleared); declined off it.
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    // The arrow; the box's corner follows. Declined, so the view goes on
    // with its own pointer work.
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    // Ends the box and selects what it encloses; declined when the pointer
    // did not move.
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    int GetObjectFilter() const { return m_filter; }
    // Values outside 0-3 are ignored.
    void SetObjectFilter(int filter);

    // The clock of the box engine (tests).
    void SetClock(PageObjectBoxEngine::Clock clock) { m_box = PageObjectBoxEngine(std::move(clock)); }
    const PageObjectBoxEngine& BoxEngine() const { return m_box; }

private:
    IQD_App* m_app;
    int m_filter = 0;
    PageObjectBoxEngine m_box;
    // The page view of the box; compared with the view that ends it.
    IQD_PageView* m_boxView = nullptr;
};
