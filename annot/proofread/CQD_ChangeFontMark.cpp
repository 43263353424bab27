/*
 * Runs the shared outline-mark tool as "ProofRead_ChangeFont", with a symbol built from the
 * outline as the mark's second part.
 */
#include "annot/proofread/CQD_ChangeFontMark.h"

#include "annot/proofread/TextMarkGeometry.h"

CQD_ChangeFontToolHandler::CQD_ChangeFontToolHandler(IQD_App* app)
    : CQD_OutlineMarkToolHandler(app, QStringLiteral("ProofRead_ChangeFont"), QStringLiteral("ChangeFont")) {}

XK::CPathData* CQD_ChangeFontToolHandler::BuildSecondPart(const XK::CPathData* outline) {
    return BuildChangeFontSymbol(outline);
}
