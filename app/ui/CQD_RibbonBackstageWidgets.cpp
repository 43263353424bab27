/*
 * Provides the building blocks of backstage pages: a white page, a checkable button and a
 * separator line. The button takes its look from two dynamic properties and rebuilds its style
 * sheet when either changes.
 */
#include "app/ui/CQD_RibbonBackstageWidgets.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>

CQD_RibbonBackstagePage::CQD_RibbonBackstagePage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, true);
}

void CQD_RibbonBackstagePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted here, so the background is white whatever style sheet applies.
    painter.fillRect(rect(), Qt::white);
}

CQD_RibbonBackstageButton::CQD_RibbonBackstageButton(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ApplyStyle();
}

bool CQD_RibbonBackstageButton::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        // Setting a dynamic property does not restyle a widget by itself, so the two that matter
        // are watched by name. The event still goes on to the base class.
        if (name == "tabStyle" || name == "flatStyle") ApplyStyle();
    }
    return QToolButton::event(event);
}

// Rebuilds the whole sheet from both properties, so the order in which they are set does not
// matter. flatStyle removes the resting border, though hovering still draws one; tabStyle adds a
// highlight for the checked state.
void CQD_RibbonBackstageButton::ApplyStyle() {
    const bool tab = property("tabStyle").toBool();
    const bool flat = property("flatStyle").toBool();
    QString sheet = QStringLiteral("QToolButton{text-align:left;padding:4px 10px;border:%1;background:transparent;}"
                                   "QToolButton:hover{background-color:rgb(222,236,249);border:1px solid rgb(190,215,240);}")
                        .arg(flat ? QStringLiteral("none") : QStringLiteral("1px solid rgb(200,200,200)"));
    if (tab)
        sheet += QStringLiteral("QToolButton:checked{background-color:rgb(204,228,247);border:1px solid rgb(153,201,239);}");
    setAutoRaise(flat);
    setStyleSheet(sheet);
}

CQD_RibbonBackstageSeparator::CQD_RibbonBackstageSeparator(QWidget* parent, Qt::Orientation orientation)
    : QFrame(parent) {
    setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    setFrameShadow(QFrame::Plain);
    setStyleSheet(QStringLiteral("color:rgb(225,225,225);"));
}
