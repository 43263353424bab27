// The drawing style of the annotation tools (the tools of annot/, panels/
// and the proof-reading marks hold the same record): line width in
// millimetres, opacity 0-255, colours as red + green × 256 + blue × 65536,
// join and cap codes, whether new annotations are filled, the line-style
// code (0 solid, 1-6 dashes), author and remark. Copied by value. The tools
// fill it from the settings group "Annot" (ReadAnnotToolStyle).
#pragma once

#include <QString>

struct AnnotToolStyle {
    float LineWidth = 0.3f;
    int Alpha = 255;
    int LineColor = 255;
    int Join = 0;
    int Cap = 0;
    int FillColor = 255;
    bool bFillColor = false;
    int LineStyle = 0;
    QString Creator;
    QString Remark;
};
