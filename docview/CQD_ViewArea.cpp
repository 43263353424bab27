#include "docview/CQD_ViewArea.h"

#include <QGridLayout>
#include <QMouseEvent>

#include "docview/CChildFrmScrollBar.h"

#include "docview/CQD_DisplayViewBase.h"

CQD_ViewArea::CQD_ViewArea(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
}

CQD_ViewArea::~CQD_ViewArea() = default;

void CQD_ViewArea::SetUp(IQD_ChildFrame* frame, CQD_DisplayViewBase* view) {
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_view = view;
    m_view->setParent(this);
    m_view->SetAppearance(frame, this);
    m_vBar = new CChildFrmScrollBar(Qt::Vertical, this);
    m_vBar->setFixedWidth(20);
    m_vBar->setSingleStep(40);
    m_vBar->hide();
    m_hBar = new CChildFrmScrollBar(Qt::Horizontal, this);
    m_hBar->setFixedHeight(20);
    m_hBar->setSingleStep(40);
    m_hBar->hide();
    m_layout->addWidget(m_view, 0, 0);
    m_layout->addWidget(m_vBar, 0, 1);
    m_layout->addWidget(m_hBar, 1, 0);
    connect(m_hBar, &QScrollBar::valueChanged, this, &CQD_ViewArea::HScrollBarValueChanged);
    connect(m_vBar, &QScrollBar::valueChanged, this, &CQD_ViewArea::VScrollBarValueChanged);
}

void CQD_ViewArea::HScrollBarValueChanged(int value) {
    if (m_view) m_view->OnScrollBarValue(Qt::Horizontal, value, m_hBar->IsPressed());
}

void CQD_ViewArea::VScrollBarValueChanged(int value) {
    if (m_view) m_view->OnScrollBarValue(Qt::Vertical, value, m_vBar->IsPressed());
}

void CQD_ViewArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (point.x() > width() - 22 && point.x() <= width() - 2 && point.y() > height() - 22 &&
        point.y() <= height() - 2) {
        setCursor(Qt::OpenHandCursor);
    }
    QWidget::mouseMoveEvent(event);
}
