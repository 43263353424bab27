// The colour swatch of the preferences dialog: a push button that paints
// only what its style sheet gives the widget (background and border), with
// no bevel, text or focus frame. GUI thread only.
#pragma once

#include <QPushButton>

class CCustomPushButton : public QPushButton {
public:
    explicit CCustomPushButton(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
