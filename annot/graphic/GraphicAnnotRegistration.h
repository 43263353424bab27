// Files the drawing annotations with the application: their handlers with
// the annotation handler manager (annots) and their tools with the OFD
// provider,
// where a tool is made current by its name ("Rectangle", "Ellipse",
// "Line", "Arrow", ...). The annotation module calls it once both exist.
// GUI thread only.
#pragma once

class IQD_AnnotHandlerMgr;
class IQD_App;

void RegisterGraphicAnnots(IQD_App* app, IQD_AnnotHandlerMgr* annots);
