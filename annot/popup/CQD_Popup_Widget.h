// The pop-up note of an annotation: a frameless 300 x 200 child widget of
// the document window, raised above the display view, showing the
// annotation's kind, modification time, author and remark, with a close
// button and the "选项" menu ("删除", "属性"). The remark is edited in
// place and written back when the text edit loses the focus. The note is
// dragged by its header, never past the display view's edges, and joined
// to its annotation by a connector (CQD_Popup_Rope) on the display view.
//
// Positions are display-view pixels (GetRectInView maps the note there).
// The note is "active" while the focus is inside it: full opacity and
// white header texts; otherwise 0.8 and grey. Made and owned by the pop-up
// manager (deleted with deleteLater); the connector is the display view's
// child and goes with the note. GUI thread only.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CCustomTextEdit;
class CQD_Popup_Rope;
class IQD_Annot;
class IQD_App;
class IQD_Base_Document;
class QAction;
class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QPushButton;

class CQD_Popup_Widget : public QWidget {
public:
    CQD_Popup_Widget(IQD_App* app, IQD_Annot* annot, QWidget* displayView);
    ~CQD_Popup_Widget() override;

    IQD_Annot* GetAnnot() const { return m_annot; }
    QWidget* GetDisplayView() const { return m_view; }
    CQD_Popup_Rope* GetRope() const { return m_rope; }
    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }
    bool IsActive() const { return m_active; }
    QPoint GetAnchor() const { return m_anchor; }

    void SetAnchor(IQD_Base_Document* document, const QPoint& anchor);
    void ShowNote(IQD_Base_Document* document, bool show);
    void UpdateRope(IQD_Base_Document* document, bool show);
    // The note's rectangle in display-view pixels.
    QRect GetRectInView(IQD_Base_Document* document = nullptr) const;
    void SetNoteColor(const QColor& color);
    void SetModDateText(const std::wstring& text);
    void SetCreatorText(const std::wstring& text);
    void SetRemarkText(const std::wstring& text);
    // Writes an edited remark back to the annotation.
    void CommitNoteText();

    // The options menu's two actions, by their data 10970 and 10971.
    void on_MenuActionTriggered(QAction* action);
    QMenu* GetOptionsMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void SetActive(bool active);
    void DeleteAnnotLater();
    IQD_Base_Document* ActiveDocument() const;

    IQD_App* m_app;
    IQD_Annot* m_annot;
    QPointer<QWidget> m_view;
    QPoint m_anchor;
    QColor m_color;
    QPointer<CQD_Popup_Rope> m_rope;
    bool m_dragging = false;
    QPoint m_pressPoint{-1, -1};
    bool m_open = true;
    bool m_placed = false;
    bool m_active = false;

    QWidget* m_title = nullptr;
    QWidget* m_author = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_modTime = nullptr;
    QLabel* m_creator = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_setting = nullptr;
    CCustomTextEdit* m_text = nullptr;
    QMenu* m_menu = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
};
