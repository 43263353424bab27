// The state parts of page objects: shared by the objects made under one
// state, copied by the one that changes.
#include "ofd/pdfext/CPDF_PageObject.h"

#include <gtest/gtest.h>

#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"

namespace XK {
namespace {

TEST(CPDF_PageObject, StatePartsAreSharedUntilOneObjectChangesThem) {
    CPDF_PathObject first;
    first.m_ColorState.SetFillColor(CPDF_Color(CPDF_Color::kDeviceRGB, {1, 0, 0}));
    first.m_GraphState.SetLineWidth(2);
    first.m_GeneralState.SetFillAlpha(0.5f);
    first.m_TextState.SetFontSize(9);
    first.m_ClipPath.AppendPath(CFX_PathData(), CPDF_ClipPath::kWinding);
    CPDF_PathObject second;
    CPDF_TextObject third;
    second.CopyStates(first);
    third.CopyStates(first);
    EXPECT_TRUE(second.m_ColorState.IsSameAs(first.m_ColorState));
    EXPECT_TRUE(third.m_GraphState.IsSameAs(first.m_GraphState));
    EXPECT_TRUE(third.m_GeneralState.IsSameAs(first.m_GeneralState));
    EXPECT_TRUE(third.m_TextState.IsSameAs(first.m_TextState));
    EXPECT_TRUE(third.m_ClipPath.IsSameAs(first.m_ClipPath));
    EXPECT_EQ(first.m_GraphState.RefCount(), 3);

    // The changing object gets its own copy; the others keep the shared one.
    second.m_ColorState.SetFillColor(CPDF_Color(CPDF_Color::kDeviceGray, {0.25f}));
    second.m_GraphState.SetLineWidth(4);
    EXPECT_FALSE(second.m_ColorState.IsSameAs(first.m_ColorState));
    EXPECT_TRUE(third.m_ColorState.IsSameAs(first.m_ColorState));
    EXPECT_EQ(first.m_ColorState.GetObject()->fillColor.GetFamily(), CPDF_Color::kDeviceRGB);
    EXPECT_EQ(first.m_ColorState.GetObject()->fillRGB, 0x0000FFu);  // red in the low byte
    EXPECT_EQ(second.m_ColorState.GetObject()->fillRGB, 0x404040u);
    EXPECT_EQ(first.m_GraphState.GetObject()->lineWidth, 2);
    EXPECT_EQ(second.m_GraphState.GetObject()->lineWidth, 4);
    EXPECT_EQ(first.m_GraphState.RefCount(), 2);
    // A part nobody else holds is changed in place.
    const CFX_GraphStateData* own = second.m_GraphState.GetObject();
    second.m_GraphState.SetMiterLimit(3);
    EXPECT_EQ(second.m_GraphState.GetObject(), own);
    EXPECT_TRUE(second.m_TextState.IsSameAs(first.m_TextState));
    EXPECT_TRUE(second.m_GeneralState.IsSameAs(first.m_GeneralState));
}

TEST(CPDF_TextObject, SegmentsKeepKerningsBesideMarkers) {
    CPDF_TextObject text;
    text.SetSegments({{'A', 'B'}, {'C'}, {'D'}}, {-120, 0});
    EXPECT_EQ(text.GetCharCodes(), (std::vector<uint32_t>{'A', 'B', CPDF_TextObject::kKerningMarker, 'C', 'D'}));
    EXPECT_EQ(text.GetCharPositions(), (std::vector<float>{0, -120, 0, 0, 0}));
}

}  // namespace
}  // namespace XK
