// The application's text edit: a QTextEdit whose selection is drawn in the
// shared colours (rgb(175,218,202) behind black text) in every colour
// group. GUI thread only.
#pragma once

#include <QTextEdit>

class CCustomTextEdit : public QTextEdit {
public:
    explicit CCustomTextEdit(QWidget* parent = nullptr);
};
