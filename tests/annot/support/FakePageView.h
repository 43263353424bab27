// A page view without window or document for the tools' engines: page
// `index` of `width` × `height` mm shown at `scale` pixels per millimetre
// with its top left corner at view pixel (`left`, `top`), unturned.
#pragma once

#include "docview/IQD_PageView.h"

namespace annottest {

class FakePageView : public IQD_PageView {
public:
    FakePageView(int index = 0, float left = 10, float top = 20, float scale = 2, float width = 100,
                 float height = 150)
        : m_index(index), m_left(left), m_top(top), m_scale(scale), m_width(width), m_height(height) {}

    int GetPageIndex() const override { return m_index; }
    XK::CFX_RectF GetPageRect() override { return {m_left, m_top, m_width * m_scale, m_height * m_scale}; }
    QPointF DevicePointToPage(int x, int y) override { return QPointF((x - m_left) / m_scale, (y - m_top) / m_scale); }
    XK::CFX_RectF DeviceRectToPage(int left, int top, int right, int bottom) override {
        return {(left - m_left) / m_scale, (top - m_top) / m_scale, (right - left + 1) / m_scale,
                (bottom - top + 1) / m_scale};
    }
    XK::CFX_Matrix GetDisplayMatrix() override { return XK::CFX_Matrix(m_scale, 0, 0, m_scale, m_left, m_top); }
    QPointF PagePointToDevice(float x, float y) override { return QPointF(m_left + x * m_scale, m_top + y * m_scale); }
    // The page shown from another pixel (the view scrolled).
    void ScrollTo(float left, float top) {
        m_left = left;
        m_top = top;
    }
    // The view pixel over a page point (truncated).
    QPoint At(float x, float y) const {
        return QPoint(static_cast<int>(m_left + x * m_scale), static_cast<int>(m_top + y * m_scale));
    }

private:
    int m_index;
    float m_left, m_top, m_scale, m_width, m_height;
};

}  // namespace annottest
