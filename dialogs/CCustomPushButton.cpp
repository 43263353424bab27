/*
 * Leaves the painting to the style's PE_Widget primitive, so QPushButton's own drawing never runs.
 */
#include "dialogs/CCustomPushButton.h"

#include <QPainter>
#include <QStyleOption>

void CCustomPushButton::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
