// The render engine. Render fills the background for colour modes 1 to 4,
// then draws each item of the context in order: a whole page in OFD's
// order (Background templates, Background layers, Body templates, Body
// layers, Foreground templates, Foreground layers, then the page's
// annotations and signature seals), clipped to its visible box; or one object
// of a page. The overlays are drawn once, after all items.
//
// Every page drawn is held in use while it is drawn: its content is loaded
// and the use taken under the page's lock (CPage::LoadContent(true)) and
// released after the item.
//
// The engine is synchronous, holds no locks and is used on one thread.
#pragma once

#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/render/IRipEngine.h"

namespace XK {

class CRipContentCache;
class CRipPageState;

class CRipEngine : public IRipEngine {
public:
    CRipEngine();
    ~CRipEngine() override;

    bool Render(std::unique_ptr<CRipContext> context) override;
    std::unique_ptr<RipOptions> DetachOptions() override;
    std::unique_ptr<RenderDevice> DetachDevice() override;

    // The device area found by the last Render: the clip box, or the whole
    // device when that is empty.
    const CFX_RectF& GetArea() const { return m_area; }

private:
    void Prepare();
    void DrawItems();
    void ReleasePageStates();

    RenderDevice* m_device = nullptr;
    std::unique_ptr<CRipContext> m_context;
    CFX_RectF m_area;
    std::vector<std::unique_ptr<CRipPageState>> m_pageStates;
    std::unique_ptr<CRipPageState> m_objectState;
    // Page uses taken by Prepare and given back by DrawItems, so that a
    // drawing that ends early gives back the rest.
    size_t m_usesTaken = 0;
    size_t m_usesReleased = 0;
    std::unique_ptr<CRipContentCache> m_cache;
};

}  // namespace XK
