/*
 * Shows an annotation's remark in a small movable note and keeps a connector between the note and
 * the annotation's anchor. The constructor builds the form, fills it from the annotation and
 * leaves the note hidden; ShowNote then reveals it, places it and lays out the connector through
 * UpdateRope. Typed text stays in the edit control until that loses the focus, when CommitNoteText
 * stores it in the annotation and marks the document modified. Mouse handlers move the note inside
 * the display view, and the application's focus changes switch its active look.
 */
#include "annot/popup/CQD_Popup_Widget.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/IQD_AnnotPropertyMgr.h"
#include "annot/popup/CQD_Popup_Rope.h"
#include "app/CCustomTextEdit.h"
#include "app/IQD_App.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"

namespace {

constexpr int kNoteWidth = 300;
constexpr int kNoteHeight = 200;
// Height of the strip below the note's top edge where the connector may meet the side edges: a
// note at y 40 offers y 40 to 110.
constexpr int kAttachBand = 70;
constexpr uint32_t kPermissionEdit = 8;
constexpr uint32_t kPermissionAnnotate = 32;

const char kMenuStyle[] =
    "QMenu { background-color : rgb(253,253,254);border:1px solid gray;}                       QMenu::item { "
    "background-color : rgb(253,253,254);color: rgb(0,0,0);}                         QMenu::item:selected "
    "{background-color : rgb(218,240,232);}";

// Each T becomes a space, so a date and time joined by T read as two words; text without one is
// unchanged.
QString DateText(const std::wstring& text) { return QString::fromStdWString(text).replace(QLatin1Char('T'), QLatin1Char(' ')); }

// Red lands in the low byte: red 255, green 128, blue 0 give 255 + 32768 = 33023. An invalid
// colour has zero components and gives 0, black.
int ToBgr(const QColor& c) { return c.red() + c.green() * 256 + c.blue() * 65536; }

}  // namespace

// The parent is the display view's own parent where it has one, which makes the note a sibling of
// the view. Its geometry is then in the parent's pixels and has to be mapped before it is compared
// with view positions.
CQD_Popup_Widget::CQD_Popup_Widget(IQD_App* app, IQD_Annot* annot, QWidget* displayView)
    : QWidget(displayView && displayView->parentWidget() ? displayView->parentWidget() : displayView),
      m_app(app),
      m_annot(annot),
      m_view(displayView) {
    // Has to come first: the filters, texts, connections and SetActive below all use controls made
    // here.
    BuildForm();
    // The note filters its own events as well as the text edit's, so one Escape check in
    // eventFilter serves both.
    installEventFilter(this);
    m_text->installEventFilter(this);
    if (m_annot) {
        m_type->setText(m_annot->GetDisplayName());
        m_modTime->setText(DateText(m_annot->GetLastModDate()));
        m_creator->setText(QString::fromStdWString(m_annot->GetCreator()));
        m_text->setPlainText(QString::fromStdWString(m_annot->GetRemark()));
    }
    connect(m_menu, &QMenu::triggered, this, [this](QAction* action) { on_MenuActionTriggered(action); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_open = false;
        UpdateRope(ActiveDocument(), false);
        hide();
    });
    // The new focus widget is null when the application loses the focus, which also makes the note
    // inactive. Using this as context ends the connection with the note.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        SetActive(now && (now == this || isAncestorOf(now)));
    });
    SetActive(false);
    hide();
}

CQD_Popup_Widget::~CQD_Popup_Widget() {
    // The connector belongs to the display view, so Qt would not delete it along with the note. If
    // the view went first it took the connector with it, the QPointer reads null, and nothing is
    // deleted twice.
    if (m_rope) delete m_rope.data();
}

// Creates the controls once; parents and layouts own them, so the raw member pointers live as long
// as the note. The label texts are placeholders that the constructor replaces when there is an
// annotation.
void CQD_Popup_Widget::BuildForm() {
    setObjectName(QStringLiteral("CQD_Popup_Widget"));
    setWindowTitle(QString());
    setFixedSize(kNoteWidth, kNoteHeight);
    // A plain QWidget subclass paints a style sheet background only with this attribute; without
    // it the colour from SetNoteColor would not show on the note itself.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(5);
    outer->setContentsMargins(5, 5, 5, 5);

    m_title = new QWidget(this);
    m_title->setObjectName(QStringLiteral("widget_title"));
    m_title->setFixedHeight(30);
    auto* titleRow = new QHBoxLayout(m_title);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleRow->setContentsMargins(9, 0, 0, 0);
    m_type = new QLabel(QStringLiteral("类型类型"), m_title);
    m_type->setObjectName(QStringLiteral("label_type"));
    m_type->setFixedWidth(80);
    m_type->setMaximumHeight(24);
    titleRow->addWidget(m_type);
    titleRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_modTime = new QLabel(QStringLiteral("TextLabel"), m_title);
    m_modTime->setObjectName(QStringLiteral("label_modTime"));
    m_modTime->setMinimumWidth(175);
    m_modTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(m_modTime);
    m_close = new QPushButton(m_title);
    m_close->setObjectName(QStringLiteral("pushButton_close"));
    m_close->setMaximumSize(20, 20);
    m_close->setIcon(QIcon(QStringLiteral(":/res/close.png")));
    m_close->setFlat(true);
    titleRow->addWidget(m_close);
    outer->addWidget(m_title);

    m_author = new QWidget(this);
    m_author->setObjectName(QStringLiteral("widget_author"));
    m_author->setFixedHeight(30);
    auto* authorRow = new QHBoxLayout(m_author);
    authorRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    authorRow->setContentsMargins(9, 0, 0, 0);
    m_creator = new QLabel(QStringLiteral("TextLabel"), m_author);
    m_creator->setObjectName(QStringLiteral("label_author"));
    m_creator->setMaximumSize(120, 24);
    m_creator->setWordWrap(false);
    authorRow->addWidget(m_creator);
    authorRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_setting = new QPushButton(QStringLiteral("选项"), m_author);
    m_setting->setObjectName(QStringLiteral("pushButton_setting"));
    m_setting->setMaximumSize(65, 24);
    m_setting->setFlat(true);
    authorRow->addWidget(m_setting);
    outer->addWidget(m_author);

    m_text = new CCustomTextEdit(this);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setStyleSheet(QStringLiteral("background-color: rgb(241, 241, 241);"));
    m_text->setInputMethodHints(Qt::ImhNone);
    m_text->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    outer->addWidget(m_text);

    // The action data are the numbers on_MenuActionTriggered switches on, so a change here has to
    // be made there too.
    m_menu = new QMenu(m_setting);
    m_menu->setStyleSheet(QString::fromUtf8(kMenuStyle));
    m_menu->addAction(QStringLiteral("删除"))->setData(10970);
    m_menu->addAction(QStringLiteral("属性"))->setData(10971);
    m_setting->setMenu(m_menu);

    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
}

// Looked up at each use, not stored, because the active document can change while the note exists.
// Callers must expect null.
IQD_Base_Document* CQD_Popup_Widget::ActiveDocument() const { return m_app ? m_app->GetActiveDocument() : nullptr; }

void CQD_Popup_Widget::SetActive(bool active) {
    m_active = active;
    const QString header = active ? QStringLiteral("color:rgb(255, 255, 255)") : QStringLiteral("color:rgb(200, 200, 200)");
    // The casts give the list one element type; the labels and the button would otherwise not
    // deduce to a common one.
    for (QWidget* control : {static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_modTime),
                             static_cast<QWidget*>(m_creator), static_cast<QWidget*>(m_setting)})
        control->setStyleSheet(header);
    m_opacity->setOpacity(active ? 1.0 : 0.8);
    m_text->setStyleSheet(active ? QStringLiteral("background-color:rgb(255, 255, 255)")
                                 : QStringLiteral("background-color:rgb(241, 241, 241)"));
}

void CQD_Popup_Widget::SetAnchor(IQD_Base_Document* document, const QPoint& anchor) {
    m_anchor = anchor;
    // A hidden connector needs no work now: the stored anchor is used the next time UpdateRope
    // shows it.
    if (m_rope && m_rope->isVisible()) UpdateRope(document, true);
}

QRect CQD_Popup_Widget::GetRectInView(IQD_Base_Document* /*document*/) const {
    QWidget* parent = parentWidget();
    // With the view as parent, or with no view left, the geometry is returned unmapped. Otherwise
    // the view's position is taken off: a view at (20, 50) and a note at (120, 90) give a top left
    // of (100, 40).
    if (!m_view || !parent || parent == m_view) return geometry();
    return QRect(m_view->mapFrom(parent, geometry().topLeft()), size());
}

void CQD_Popup_Widget::ShowNote(IQD_Base_Document* document, bool show) {
    if (!show) {
        // The focus goes to the main window before the note disappears. A text edit that held it
        // gets FocusOut, and eventFilter then commits the remark.
        if (QWidget* main = m_app ? m_app->GetMainWindow() : nullptr) {
            main->activateWindow();
            main->setFocus();
        }
    }
    setVisible(show);
    if (show) {
        m_open = true;
        raise();
        m_text->setFocus();
        // The right edge of the display view, in the parent's pixels.
        QWidget* parent = parentWidget();
        if (m_view && parent) {
            const QPoint topRight = parent == m_view.data() ? QPoint(m_view->width() - 1, 0)
                                                            : m_view->mapTo(parent, QPoint(m_view->width() - 1, 0));
            // Each showing puts the note back at the view's right edge, but the height is chosen
            // just once. A view 800 wide at (10, 40) has its top right at (809, 40), so the first
            // position is (509, 240); later calls keep the current y.
            const int x = topRight.x() - width();
            move(x, m_placed ? y() : topRight.y() + height());
            m_placed = true;
        }
    }
    // Comes last because the connector is computed from the note's final position.
    UpdateRope(document, show);
}

void CQD_Popup_Widget::UpdateRope(IQD_Base_Document* document, bool show) {
    // The connector is made on the first call, even one that hides it, and starts with the
    // annotation's stroke colour, or black without an annotation.
    if (!m_rope && m_view) {
        m_rope = new CQD_Popup_Rope(m_view);
        bool stroke = false;
        const QColor color = m_annot ? m_annot->GetStrokeColor(stroke) : QColor();
        m_rope->SetRopeColor(ToBgr(color));
    }
    // Still null when the display view is gone, as there is nothing to draw on.
    if (!m_rope) return;
    // Must precede LayoutRope, which hides the connector again when the note covers the anchor; in
    // the opposite order it would reappear.
    m_rope->setVisible(show);
    if (!show) return;
    const QRect note = GetRectInView(document);
    m_rope->LayoutRope(m_anchor, note, QRect(QPoint(note.left(), note.top()), QPoint(note.right(), note.top() + kAttachBand)));
    const QString subtype = m_annot ? QString::fromStdWString(m_annot->GetSubtype()) : QString();
    // The enabled state doubles as the read-only flag that CommitNoteText tests before writing.
    m_text->setEnabled(IsKnownAnnotSubtype(subtype));
}

void CQD_Popup_Widget::SetNoteColor(const QColor& color) {
    m_color = color;
    if (m_rope) m_rope->SetRopeColor(ToBgr(color));
    // A rule without a selector also reaches the child controls. The text edit keeps its own
    // background, since a widget's own sheet takes precedence over its parent's.
    setStyleSheet(QStringLiteral("background-color:rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()));
    QPalette palette = m_setting->palette();
    palette.setBrush(QPalette::All, QPalette::Button, QBrush(color));
    m_setting->setPalette(palette);
    m_setting->setAutoFillBackground(true);
}

void CQD_Popup_Widget::SetModDateText(const std::wstring& text) { m_modTime->setText(DateText(text)); }

void CQD_Popup_Widget::SetCreatorText(const std::wstring& text) { m_creator->setText(QString::fromStdWString(text)); }

// Replaces the edit's whole content, including typed text not yet committed, and writes nothing to
// the annotation.
void CQD_Popup_Widget::SetRemarkText(const std::wstring& text) { m_text->setPlainText(QString::fromStdWString(text)); }

void CQD_Popup_Widget::CommitNoteText() {
    // A note that is read only (its subtype not among the editable ones)
    // writes nothing back.
    if (!m_annot || !m_text->isEnabled()) return;
    const std::wstring text = m_text->toPlainText().toStdWString();
    // Losing the focus without a change must not mark the document modified.
    if (text == m_annot->GetRemark()) return;
    m_annot->SetRemark(text);
    if (IQD_Base_Document* document = ActiveDocument()) document->SetModified(true);
    IQD_AnnotPropertyMgr* properties = m_app ? m_app->GetAnnotPropertyMgr() : nullptr;
    // Refreshes the property display if it is already visible; a commit never opens it.
    if (properties && properties->IsAnnotPropertiesVisible()) properties->ShowAnnotProperties(m_annot);
}

void CQD_Popup_Widget::on_MenuActionTriggered(QAction* action) {
    if (!action) return;
    // An action without integer data yields 0 and falls to the default, which does nothing.
    switch (action->data().toInt()) {
    case 10970:
        DeleteAnnotLater();
        break;
    case 10971:
        if (IQD_AnnotPropertyMgr* properties = m_app ? m_app->GetAnnotPropertyMgr() : nullptr)
            properties->ShowAnnotProperties(m_annot);
        break;
    default:
        break;
    }
}

void CQD_Popup_Widget::DeleteAnnotLater() {
    // Deleting closes and discards this note: it runs once this slot has
    // returned, and finds the annotation again by its ID, so that nothing
    // gone meanwhile is touched. The note's menu deletes under the rules of
    // the "Annot" menu's "删除": the edit and annotate rights and the
    // handler's consent.
    XK::CAnnot* record = m_annot ? m_annot->GetXKAnnot() : nullptr;
    if (!record || !m_view) return;
    // Plain values are copied out now because the lambda must not reach back into the note or its
    // annotation.
    const uint32_t id = record->GetID();
    const int pageIndex = m_annot->GetPageIndex();
    IQD_App* app = m_app;
    QPointer<QWidget> view = m_view;
    // The context is qApp and the lambda does not capture this, so the call still runs if the note
    // is destroyed first. The QPointer turns null if the view is.
    QTimer::singleShot(0, qApp, [app, view, id, pageIndex] {
        IQD_Base_Document* document = app && view ? app->GetActiveDocument() : nullptr;
        if (!document || !document->HasPermission(kPermissionEdit) || !document->HasPermission(kPermissionAnnotate))
            return;
        auto* page = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(pageIndex));
        // Another document may have become active in the meantime. Its page with the same index
        // would have a different display view, and the deletion stops here.
        if (!page || page->GetDisplayView() != view.data()) return;
        std::vector<XK::CAnnot*> records;
        page->LoadAnnots(records);
        for (XK::CAnnot* candidate : records) {
            if (candidate->GetID() != id) continue;
            IQD_Annot* annot = page->FindAnnotObject(candidate);
            CQD_BA_Instance* module = FindAnnotModule(app);
            if (annot && module) module->GetHandlerMgr()->DoDeleteAnnot(annot, false);
            // Ends the search at the first match, so the record list is not read again after the
            // deletion.
            return;
        }
    });
}

bool CQD_Popup_Widget::eventFilter(QObject* watched, QEvent* event) {
    // The event is not consumed: the text edit still handles its own loss of focus.
    if (watched == m_text && event->type() == QEvent::FocusOut) CommitNoteText();
    // The type is tested before the cast, which is valid for key events alone.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == this || watched == m_text)) {
        m_open = false;
        UpdateRope(ActiveDocument(), false);
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CQD_Popup_Widget::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void CQD_Popup_Widget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    auto inside = [this, &at](QWidget* control) {
        // The buttons sit inside row widgets, so their corners are mapped to the note's pixels
        // before the comparison.
        return QRect(control->mapTo(this, QPoint(0, 0)), control->size()).contains(at);
    };
    if (event->button() == Qt::LeftButton && !inside(m_text) && !inside(m_close) && !inside(m_setting)) {
        m_dragging = true;
        // Remembers where the note was gripped, so that this spot stays under the pointer during
        // the drag.
        m_pressPoint = at;
    }
    QWidget::mousePressEvent(event);
}

void CQD_Popup_Widget::mouseMoveEvent(QMouseEvent* event) {
    QWidget* parent = parentWidget();
    if (!m_dragging || !parent || !m_view) return QWidget::mouseMoveEvent(event);
    // New top left in the parent's pixels. A note at (100, 50) gripped at (40, 10), with the
    // pointer now at (60, 25) inside it, goes to (160, 75) - (40, 10) = (120, 65).
    QPoint top = mapTo(parent, event->position().toPoint()) - m_pressPoint;
    const QPoint lt = parent == m_view.data() ? QPoint(0, 0) : m_view->mapTo(parent, QPoint(0, 0));
    const QPoint rb = lt + QPoint(m_view->width() - 1, m_view->height() - 1);
    int x = std::max(top.x(), lt.x());
    int y = std::max(top.y(), lt.y());
    // The right and bottom limits come after the left and top ones and therefore win when the view
    // is smaller than the note. With a right edge at 809, x ends at 509 at most.
    if (x + width() > rb.x()) x = rb.x() - width();
    if (y + height() > rb.y()) y = rb.y() - height();
    move(x, y);
}

void CQD_Popup_Widget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        // The connector is laid out again on release, not during the moves.
        UpdateRope(ActiveDocument(), true);
        if (m_view) m_view->update();
    }
    QWidget::mouseReleaseEvent(event);
}

void CQD_Popup_Widget::enterEvent(QEnterEvent* event) {
    // The connector follows the pointer: shown on entering, hidden on leaving. Passing onto one of
    // the note's own controls sends the note no leave event, so it stays visible there.
    UpdateRope(ActiveDocument(), true);
    QWidget::enterEvent(event);
}

void CQD_Popup_Widget::leaveEvent(QEvent* event) {
    UpdateRope(ActiveDocument(), false);
    QWidget::leaveEvent(event);
}
