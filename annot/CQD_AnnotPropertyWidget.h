// The modeless dialog "标注属性": the properties of one annotation (line
// width and style, fill and stroke colour, opacity, author, type, date,
// remark), each edit applied at once as one undo step on the annotation's
// own document; a drag of the opacity slider is one step. Its check box
// "设置为默认属性" writes the shown values as the defaults of the
// annotation's subtype (settings group "Annot") and, while ticked, each
// later edit's field too.
//
// Made once by the property manager, a child of the main window. The shown
// annotation is kept without owning it: the manager resets the dialog to its
// empty page before that annotation is released or its document goes.
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QDialog>
#include <QPen>

#include "app/helpers/ColorHelpers.h"

class CQD_BaseAnnot;
class IQD_Annot;
class IQD_App;
class IQD_Base_Document;

namespace Ui {
class CQD_AnnotPropertyWidget;
}

class CQD_AnnotPropertyWidget : public QDialog {
    Q_OBJECT
public:
    using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;

    CQD_AnnotPropertyWidget(IQD_App* app, QWidget* parent);
    ~CQD_AnnotPropertyWidget() override;

    // Shows the annotation's values (page 0), the check box unticked.
    void SetAnnot(IQD_Annot* annot);
    // The empty page, the check box hidden; no annotation is kept.
    void ShowNoSelection();
    IQD_Annot* GetAnnot() const { return m_annot; }
    IQD_Base_Document* GetDocument() const { return m_document; }
    void SetColorChooser(ColorChooser chooser) { m_chooser = std::move(chooser); }
    // The current tool re-reads its style when it is one of the annotation
    // tools.
    void ReloadToolStyle();

private slots:
    void on_pushButton_clicked();
    void on_doubleSpinBox_valueChanged(double value);
    void on_comboBox_activated(int index);
    void on_pushButton_strokecolor_clicked();
    void on_pushButton_fillcolor_clicked();
    void on_spinBox_2_valueChanged(int value);
    void on_horizontalSlider_valueChanged(int value);
    void on_horizontalSlider_sliderPressed();
    void on_horizontalSlider_sliderReleased();
    void on_lineEdit_author_textChanged(const QString& text);
    void on_lineEdit_remark_textChanged(const QString& text);
    void on_checkBox_clicked(bool checked);

private:
    void ConfigureForSubtype(const QString& subtype);
    void ShowColor(QWidget* button, bool has, const QColor& color);
    // Runs change on the annotation and pushes one undo item of kind with
    // the XML before (taken now unless given) and after.
    void Record(int kind, const std::function<void()>& change, const std::string& before = {});
    void ApplyOpacity(bool record);
    void ChooseColor(bool fill);
    // Writes one default of the shown annotation's subtype.
    void WriteDefault(const QString& field, const QVariant& value);
    CQD_BaseAnnot* Base() const;

    IQD_App* m_app;
    std::unique_ptr<Ui::CQD_AnnotPropertyWidget> m_ui;
    IQD_Base_Document* m_document = nullptr;
    IQD_Annot* m_annot = nullptr;
    bool m_loading = false;
    bool m_dragging = false;
    std::string m_pressedXml;
    ColorChooser m_chooser;
};

// Opacity percent to 0-255 (truncated) and back (rounded).
// PercentToAlpha and AlphaToPercent: app/helpers/ColorHelpers.h.
// A colour as the "Annot" settings hold it: red + green × 256 + blue × 65536.
unsigned int PackAnnotColor(const QColor& color);
