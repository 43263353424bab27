// The render page of an OFD page: its area from the proxy's page-area
// record (millimetres), its pixel size at the view rotation, and strips drawn
// by the OFD renderer with the engine's render options, the reading colours
// of the user's settings and the overlays the proxy adds.
#pragma once

#include <string>

#include "docview/CQD_RenderPage.h"

namespace XK {
class CPage;
}

class CQD_OFD_RenderPage : public CQD_RenderPage {
public:
    CQD_OFD_RenderPage(CQD_RenderEngine* engine, int pageIndex) : CQD_RenderPage(engine, pageIndex) {}

    void LoadArea(bool load) override;
    void SetRotation(int degrees) override;
    void SetArea(int rotation, float x, float y, float width, float height) override;
    XK::CFX_DIBitmap* Render(int left, int top, int right, int bottom) override;
    bool GetPagePointMatrix(XK::CFX_Matrix& out, XK::CFX_RectF& box) override;

    XK::CPage* GetPageObject();
    // Quarter turns of the page's display matrix: page and view rotation.
    int QuarterTurns() const;
    // Why the page was not drawn whole, as the drawing said it (its content
    // could not be read, a part is missing, a work budget ran out, an image
    // is over its size); empty while every drawing was whole. Kept from the
    // first strip that said so. A page whose box is empty (no area, not a
    // number, negative, or under a pixel) says so from its layout on.
    const std::string& GetProblem() const { return m_problem; }

private:
    int m_areaRotation = 0;
    // The box is empty: the page is laid out as an A4 sheet that shows the
    // problem and nothing of the content, which has no place to be drawn.
    bool m_emptyBox = false;
    XK::CFX_RectF m_box;  // the visible box as the record gives it (unswapped)
    XK::CPage* m_page = nullptr;
    std::string m_problem;
};

// The opaque ARGB of a colour stored in settings with red in the low byte
// (red + 256 green + 65536 blue).
uint32_t SettingColorToArgb(uint32_t value);
