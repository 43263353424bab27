// A tiling pattern colour: the element's "Pattern" child with its cell size,
// steps, reflection, placement and the CellContent drawn in every cell.
// The cell content is kept as read (CKeptElement) until page blocks are part
// of the library.
#pragma once

#include <memory>

#include "ofd/package/NumberText.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CKeptElement.h"

namespace XK {

enum PatternReflect : int { kReflectNormal = 0, kReflectRow = 1, kReflectColumn = 2, kReflectRowAndColumn = 3 };

class CPattern : public CColor {
public:
    CPattern() : CColor(kColorPattern) {}

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ParseNode(XmlNodePtr element, bool flag) override;

    float GetWidth() const { return m_width; }
    void SetWidth(float width);
    float GetHeight() const { return m_height; }
    void SetHeight(float height);
    float GetXStep() const { return m_xStep; }
    void SetXStep(float step);
    float GetYStep() const { return m_yStep; }
    void SetYStep(float step);
    // 1 object (default), 0 page.
    int GetRelativeTo() const { return m_relativeTo; }
    void SetRelativeTo(int relativeTo);
    int GetReflectMethod() const { return m_reflectMethod; }
    void SetReflectMethod(int method);
    OfdMatrix GetCTM() const { return m_ctm; }
    void SetCTM(const OfdMatrix& matrix);
    uint32_t GetThumbnail() const { return m_thumbnail; }
    CKeptElement* GetCellContent() const { return m_cellContent.get(); }
    // Null when the pattern has a cell content.
    CKeptElement* CreateCellContent();

private:
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_xStep = 0.0f;
    float m_yStep = 0.0f;
    int m_relativeTo = 1;
    int m_reflectMethod = kReflectNormal;
    uint32_t m_thumbnail = 0;
    OfdMatrix m_ctm{1, 0, 0, 1, 0, 0};
    std::unique_ptr<CKeptElement> m_cellContent;
};

}  // namespace XK
