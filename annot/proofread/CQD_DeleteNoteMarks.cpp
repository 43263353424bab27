/*
 * Sets up the shared outline-mark tool for delete and note marks. Each handler passes its tool
 * name and subtype to the base and supplies a tail derived from the outline.
 */
#include "annot/proofread/CQD_DeleteNoteMarks.h"

#include "annot/proofread/TextMarkGeometry.h"

CQD_DeleteToolHandler::CQD_DeleteToolHandler(IQD_App* app)
    : CQD_OutlineMarkToolHandler(app, QStringLiteral("ProofRead_Delete"), QStringLiteral("Delete")) {}

XK::CPathData* CQD_DeleteToolHandler::BuildSecondPart(const XK::CPathData* outline) {
    return BuildDeleteTail(outline);
}

CQD_NoteToolHandler::CQD_NoteToolHandler(IQD_App* app)
    : CQD_OutlineMarkToolHandler(app, QStringLiteral("ProofRead_Note"), QStringLiteral("Note")) {}

XK::CPathData* CQD_NoteToolHandler::BuildSecondPart(const XK::CPathData* outline) { return BuildNoteTail(outline); }
