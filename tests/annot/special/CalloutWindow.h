// The annotation test window on the generated text page at 100 % with the
// callout handler and the callout tool registered (where the text module
// has not filed them) and the tool current, and callouts laid out and
// stored as the tool makes them.
#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>

#include "ofd/page/CGraphicUnit.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "tests/annot/graphic/DrawingWindow.h"

class CQD_CallOutAnnotHandler;
class CQD_CallOutToolHandler;
class IQD_Annot;

namespace annottest {

class CalloutWindow : public DrawingWindow {
protected:
    void SetUp() override;

    CQD_CallOutAnnotHandler* Handler();
    CQD_CallOutToolHandler* Tool();
    // A new callout on page 0 from the device anchor to the device end
    // point in the default style, nothing selected; with texts, its text
    // objects get those boxes (relative to the Boundary), one each.
    IQD_Annot* MakeCallout(const QPoint& anchor, const QPoint& end, const std::vector<XK::OfdBox>& texts = {});
    // The text frame in page millimetres.
    static XK::CFX_RectF Frame(IQD_Annot* annot);
    // The object of page 0 over the record of that ID.
    IQD_Annot* FindObject(uint32_t id);
    // The tool opens its editor over the annotation, or (null) ends the
    // edit; false when no edit opened.
    bool SetEditing(IQD_Annot* annot);
};

}  // namespace annottest
