// The tools every OFD window has from the start: "Hand" (it scrolls by
// dragging once the display view hands it its input) and "Coverup" (draws cover-up rectangles through the cover-up
// overlay manager once the display view hands it its input). Until then
// both decline every event.
#pragma once

#include "docview/IQD_ToolHandler.h"

class CQD_OFD_Hand_ToolHandler final : public IQD_ToolHandler {
public:
    QString GetName() override { return QStringLiteral("Hand"); }
};

class CQD_OFD_Coverup_ToolHandler final : public IQD_ToolHandler {
public:
    QString GetName() override { return QStringLiteral("Coverup"); }
};
