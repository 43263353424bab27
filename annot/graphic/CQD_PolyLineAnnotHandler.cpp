/*
 * Reuses the polygon handler under the PolyLine names and differs only in creating CQD_PolygonLine
 * objects for its annotations.
 */
#include "annot/graphic/CQD_PolyLineAnnotHandler.h"

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"

CQD_PolyLineAnnotHandler::CQD_PolyLineAnnotHandler(IQD_App* app)
    : CQD_PolygonAnnotHandler(app, QStringLiteral("PolyLine"), QStringLiteral("PolyLineAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_PolyLineAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_PolygonLine(annot, view);
}
