/*
 * Wraps arrow annotations in CQD_Arrow objects and leaves their editing to the line handler, which
 * gets the subtype and handler name.
 */
#include "annot/graphic/CQD_ArrowLineAnnotHandler.h"

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"

CQD_ArrowLineAnnotHandler::CQD_ArrowLineAnnotHandler(IQD_App* app)
    : CQD_LineAnnotHandler(app, QStringLiteral("Arrow"), QStringLiteral("ArrowAnnotHandler")) {}

CQD_Graphic_BaseAnnot* CQD_ArrowLineAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Arrow(annot, view);
}
