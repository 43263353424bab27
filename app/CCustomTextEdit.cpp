/*
 * Copies the widget's palette, overrides the two selection colours in the active, inactive and
 * disabled groups, and sets it back once.
 */
#include "app/CCustomTextEdit.h"

#include <QPalette>

CCustomTextEdit::CCustomTextEdit(QWidget* parent) : QTextEdit(parent) {
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Highlight, QColor(175, 218, 202));
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(colours);
}
