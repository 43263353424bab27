// Files the text box and callout handlers with the annotation handler
// manager, so that the pages' text boxes and callouts are wrapped,
// selected, moved and resized.
#pragma once

class IQD_AnnotHandlerMgr;
class IQD_App;

void RegisterTextBoxAnnots(IQD_App* app, IQD_AnnotHandlerMgr* annots);
