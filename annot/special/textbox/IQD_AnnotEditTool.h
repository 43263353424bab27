// What a text tool that edits annotations in place answers to the handlers
// of the annotations it edits: whether it is editing one now. The text box
// and callout tools implement it beside IQD_ToolHandler; a handler fetches
// the tool from the OFD provider by its name. GUI thread only.
#pragma once

class IQD_Annot;
class IQD_App;

class IQD_AnnotEditTool {
public:
    virtual ~IQD_AnnotEditTool() = default;
    // True while the tool's in-place editor is open over the annotation.
    virtual bool IsEditingAnnot(IQD_Annot* annot) = 0;
};

// The registered tool of that name as an edit tool; null when there is no
// such tool or it edits nothing in place.
IQD_AnnotEditTool* FindAnnotEditTool(IQD_App* app, const char* toolName);
// Whether the tool of that name is editing the annotation; false without
// the tool.
bool IsToolEditingAnnot(IQD_App* app, const char* toolName, IQD_Annot* annot);
