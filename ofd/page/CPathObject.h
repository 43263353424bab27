// A path object ("PathObject", or "Path" as a clip area's drawing): one
// outline, filled and/or stroked, from its path data (CPathData, read from
// the "AbbreviatedData" child), with its own stroke and fill colours. The
// object keeps the path data's outline (CFX_PathData, arcs as curves) and
// rebuilds it after every change of the path data.
//
// Changes made through the path data reach the owner but not the layer;
// changes made through the object's setters reach both.
#pragma once

#include <memory>
#include <string>

#include "ofd/page/CColor.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/IPathDataHolder.h"
#include "ofd/pdfext/CFX_PathData.h"

namespace XK {

enum PathFillRule : int { kRuleNonZero = 0, kRuleEvenOdd = 1 };

class CPathObject : public CGraphicUnit, public IPathDataHolder {
public:
    CPathObject() : CGraphicUnit(kObjectPath) {}
    ~CPathObject() override;

    static std::unique_ptr<CPathObject> Create() { return std::make_unique<CPathObject>(); }

    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    bool ReadNode(XmlNodePtr node) override;
    bool FromXmlString(const std::string& text) override;
    bool ParseNode(XmlNodePtr node) override;

    bool IsFill() const { return m_fill; }
    void SetFill(bool fill);
    bool IsStroke() const { return m_stroke; }
    void SetStroke(bool stroke);
    int GetRule() const { return m_rule; }
    void SetRule(int rule);

    // Borrowed; null when the object has none.
    CPathData* GetPathData() const { return m_pathData.get(); }
    const CFX_PathData* GetFXPathData() const { return m_outline.get(); }
    // Takes the path data when the object has none (true); otherwise the
    // argument is deleted and the result is false. Null: false.
    bool SetPathData(CPathData* pathData);
    // Rebuilds the outline from the path data; nothing without path data.
    void UpdateFXPathData();

    CColor* CreateStrokeColor(int kind);
    CColor* CreateFillColor(int kind);
    // As CTextObject's, with the own stroke colour evaluated with the black
    // default and the own fill colour without.
    CColor* GetStrokeColor(bool inherit) const;
    CColor* GetFillColor(bool inherit) const;

    void OnPathDataChanged(CPathData* pathData) override;

private:
    void ResetPath();

    int m_rule = kRuleNonZero;
    bool m_fill = false;
    bool m_stroke = true;
    std::unique_ptr<CPathData> m_pathData;
    std::unique_ptr<CFX_PathData> m_outline;
    std::unique_ptr<CColor> m_strokeColor;
    std::unique_ptr<CColor> m_fillColor;
};

}  // namespace XK
