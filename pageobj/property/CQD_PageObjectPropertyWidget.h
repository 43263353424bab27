// The page-object property dialog "页面对象属性" (a Designer form): the
// position and size of the selected objects ("常规", millimetres) and their
// appearance ("外观", by kind: text gets font, size, text mode, fill and
// stroke colour and opacity; paths line width, line type, fill and stroke
// colour and opacity; images opacity; a selection of more than one kind
// shows "常规" only). Every change applies at once to every
// selected object, with one undo item of the properties kind per object
// (one step for several); loading applies nothing and pushes nothing.
// Fields the objects do not share stay empty. A width or height cannot be
// given to an object whose box has none on that axis (the field goes back
// to what it showed), nor a font size of 0 or less (the field keeps its
// text until it holds a size). Colours are chosen through the module's
// colour seam. Modeless; "关闭" hides it. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

class IQD_App;
class IQD_PageObject;
class CQD_BasePageObject;
class QLineEdit;
class QPushButton;
class QSlider;

namespace Ui {
class CQD_PageObjectPropertyWidget;
}

class CQD_PageObjectPropertyWidget final : public QDialog {
    Q_OBJECT
public:
    CQD_PageObjectPropertyWidget(IQD_App* app, QWidget* parent);
    ~CQD_PageObjectPropertyWidget() override;

    // Loads the dialog for the objects (in selection order).
    void SetPageObjects(const std::vector<IQD_PageObject*>& objects);
    // The page that says nothing is selected; the dialog lets go of the
    // objects it showed.
    void ShowNoSelection();
    const std::vector<IQD_PageObject*>& GetPageObjects() const { return m_objects; }

private slots:
    void on_lineEdit_posX_textChanged(const QString& text);
    void on_lineEdit_posY_textChanged(const QString& text);
    void on_lineEdit_width_textChanged(const QString& text);
    void on_lineEdit_height_textChanged(const QString& text);
    void on_fontComboBox_currentIndexChanged(int index);
    void on_lineEdit_fontsize_textChanged(const QString& text);
    void on_comboBox_textmode_activated(int index);
    void on_pushButton_fillcolor_clicked();
    void on_pushButton_strokecolor_clicked();
    void on_lineEdit_textalpha_textChanged(const QString& text);
    void on_horizontalSlider_textalpha_valueChanged(int value);
    void on_horizontalSlider_textalpha_sliderPressed();
    void on_horizontalSlider_textalpha_sliderReleased();
    void on_lineEdit_linewidth_textChanged(const QString& text);
    void on_comboBox_linetype_activated(int index);
    void on_pushButton_pathfillcolor_clicked();
    void on_lineEdit_pathalpha_textChanged(const QString& text);
    void on_horizontalSlider_pathalpha_valueChanged(int value);
    void on_horizontalSlider_pathalpha_sliderPressed();
    void on_horizontalSlider_pathalpha_sliderReleased();
    void on_lineEdit_imagealpha_textChanged(const QString& text);
    void on_horizontalSlider_imagealpha_valueChanged(int value);
    void on_horizontalSlider_imagealpha_sliderPressed();
    void on_horizontalSlider_imagealpha_sliderReleased();
    void on_pushButton_clicked();
    void on_pushButton_pathstrokecolor_clicked();

private:
    enum Axis { kX, kY, kWidth, kHeight };
    // One opacity page: its field and slider.
    struct AlphaPage {
        QLineEdit* field = nullptr;
        QSlider* slider = nullptr;
        bool held = false;
    };
    void LoadGeneral();
    void LoadAlpha(AlphaPage& page);
    void LoadText();
    void LoadPath();
    // The text mode box and the colour buttons as the selected texts'
    // modes and colours say.
    void TextColorRule();
    // The button shows the colour, or the undecided state for an invalid one.
    void ShowColor(QPushButton* button, const QColor& color);
    // The colour chooser from the button's colour; a new colour is shown
    // and set on that side of every selected object.
    void ChooseColor(QPushButton* button, bool fill);
    void EditGeneral(Axis axis, QLineEdit* field, const QString& text);
    void AlphaTextChanged(AlphaPage& page, const QString& text);
    void AlphaSliderMoved(AlphaPage& page, int value);
    void AlphaSliderPressed(AlphaPage& page);
    void AlphaSliderReleased(AlphaPage& page);
    // The change for each selected object, with one undo item of the
    // properties kind each (before: the snapshots given, else taken now);
    // the document marked modified and the changed pages drawn again.
    // Objects the change answers false for are left out.
    template <typename Change>
    // sameArea: the change leaves every object's area as it was (opacity),
    // so only the objects' boxes are drawn again.
    void Apply(Change change, const std::vector<std::string>* before = nullptr, bool record = true,
               bool sameArea = false);
    // The page of the active document's current page view, in millimetres.
    bool PageSize(float& width, float& height) const;

    static CQD_BasePageObject* Base(IQD_PageObject* object);

    IQD_App* m_app;
    std::unique_ptr<Ui::CQD_PageObjectPropertyWidget> m_ui;
    std::vector<IQD_PageObject*> m_objects;
    bool m_loading = false;
    AlphaPage m_text, m_path, m_image;
    // The font name the box shows for the selection (or was last given).
    QString m_shownFont;
    // The objects as an opacity slider's press found them.
    std::vector<std::string> m_snapshots;
};
