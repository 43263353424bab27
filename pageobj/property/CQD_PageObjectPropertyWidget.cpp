#include "pageobj/property/CQD_PageObjectPropertyWidget.h"

#include <algorithm>
#include <set>

#include <QDoubleValidator>
#include <QIntValidator>
#include <QSlider>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/ColorHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageObject.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/CPOO_Undo.h"
#include "ui_CQD_PageObjectPropertyWidget.h"

namespace {

// Qt's fuzzy comparison of single-precision numbers.
bool Same(float a, float b) { return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b)); }

QString Fixed(float value) { return QString::number(value, 'f', 2); }

QDoubleValidator* RangeValidator(QObject* parent, double top) {
    auto* validator = new QDoubleValidator(0, std::max(0.0, top), 2, parent);
    validator->setNotation(QDoubleValidator::StandardNotation);
    return validator;
}

// Replaces a field's validator (the old one goes with it).
void SetRange(QLineEdit* field, double top) {
    const QValidator* old = field->validator();
    field->setValidator(RangeValidator(field, top));
    delete old;
}

}  // namespace

CQD_PageObjectPropertyWidget::CQD_PageObjectPropertyWidget(IQD_App* app, QWidget* parent)
    : QDialog(parent), m_app(app), m_ui(std::make_unique<Ui::CQD_PageObjectPropertyWidget>()) {
    m_ui->setupUi(this);
    setFixedSize(465, 345);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_ui->stackedWidget->setCurrentIndex(0);
    m_ui->tabWidget->setCurrentIndex(1);
    m_ui->stackedWidget_2->setCurrentIndex(0);
    m_text = AlphaPage{m_ui->lineEdit_textalpha, m_ui->horizontalSlider_textalpha};
    m_path = AlphaPage{m_ui->lineEdit_pathalpha, m_ui->horizontalSlider_pathalpha};
    m_image = AlphaPage{m_ui->lineEdit_imagealpha, m_ui->horizontalSlider_imagealpha};
    for (AlphaPage* page : {&m_text, &m_path, &m_image}) {
        page->slider->setRange(0, 100);
        page->field->setValidator(new QIntValidator(0, 100, page->field));
    }
    ApplyItemViewStyles({m_ui->lineEdit_posX, m_ui->lineEdit_posY, m_ui->lineEdit_width, m_ui->lineEdit_height,
                         m_ui->lineEdit_textalpha, m_ui->lineEdit_pathalpha, m_ui->lineEdit_imagealpha});
}

CQD_PageObjectPropertyWidget::~CQD_PageObjectPropertyWidget() = default;

void CQD_PageObjectPropertyWidget::ShowNoSelection() { m_ui->stackedWidget->setCurrentIndex(1); }

bool CQD_PageObjectPropertyWidget::PageSize(float& width, float& height) const {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (!view) return false;
    const XK::CFX_RectF rect = view->GetPageRect();
    const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
    const XK::CFX_RectF page = view->DeviceRectToPage(left, top, left + static_cast<int>(rect.width) - 1,
                                                      top + static_cast<int>(rect.height) - 1);
    width = page.width;
    height = page.height;
    return true;
}

void CQD_PageObjectPropertyWidget::SetPageObjects(const std::vector<IQD_PageObject*>& objects) {
    m_loading = true;
    m_ui->stackedWidget->setCurrentIndex(0);
    m_objects = objects;
    std::set<int> kinds;
    for (IQD_PageObject* object : m_objects) kinds.insert(object->GetObjectType());
    m_ui->tabWidget->setTabEnabled(0, true);
    m_ui->tabWidget->setTabEnabled(1, true);
    if (!m_objects.empty()) {
        LoadGeneral();
        if (kinds.size() > 1) {
            m_ui->tabWidget->setTabEnabled(1, false);
        } else {
            const int kind = *kinds.begin();
            AlphaPage* page = kind == XK::kObjectText ? &m_text : kind == XK::kObjectPath ? &m_path : &m_image;
            m_ui->stackedWidget_2->setCurrentIndex(kind == XK::kObjectText ? 0 : kind == XK::kObjectPath ? 1 : 2);
            LoadAlpha(*page);
        }
    }
    m_loading = false;
}

void CQD_PageObjectPropertyWidget::LoadGeneral() {
    float width = 0, height = 0;
    PageSize(width, height);
    SetRange(m_ui->lineEdit_posX, width);
    SetRange(m_ui->lineEdit_posY, height);
    const XK::CFX_RectF first = m_objects.front()->GetBoundary();
    bool common[4] = {true, true, true, true};
    for (IQD_PageObject* object : m_objects) {
        const XK::CFX_RectF box = object->GetBoundary();
        common[kX] = common[kX] && Same(box.left, first.left);
        common[kY] = common[kY] && Same(box.top, first.top);
        common[kWidth] = common[kWidth] && Same(box.width, first.width);
        common[kHeight] = common[kHeight] && Same(box.height, first.height);
    }
    QLineEdit* fields[4] = {m_ui->lineEdit_posX, m_ui->lineEdit_posY, m_ui->lineEdit_width, m_ui->lineEdit_height};
    const float values[4] = {first.left, first.top, first.width, first.height};
    for (int i = 0; i < 4; ++i) {
        fields[i]->clear();
        if (common[i]) fields[i]->setText(Fixed(values[i]));
    }
    SetRange(m_ui->lineEdit_width, common[kX] && common[kWidth] ? width - first.left : width);
    SetRange(m_ui->lineEdit_height, common[kY] && common[kHeight] ? height - first.top : height);
}

void CQD_PageObjectPropertyWidget::LoadAlpha(AlphaPage& page) {
    const int alpha = m_objects.front()->GetAlpha();
    bool common = true;
    for (IQD_PageObject* object : m_objects) common = common && object->GetAlpha() == alpha;
    if (common) {
        page.slider->setValue(AlphaToPercent(alpha));
        page.field->setText(QString::number(AlphaToPercent(alpha)));
    } else {
        page.slider->setValue(100);
        page.field->clear();
    }
}

// ---- applying ------------------------------------------------------------------------------------

template <typename Change>
void CQD_PageObjectPropertyWidget::Apply(Change change, const std::vector<std::string>* before, bool record) {
    auto* document = m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
    IUndoMgr* undo = record && m_app && document ? m_app->GetUndoMgr() : nullptr;
    const bool group = undo && m_objects.size() > 1;
    if (group) undo->BeginGroup(document);
    std::set<int> pages;
    bool changed = false;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        IQD_PageObject* object = m_objects[i];
        std::string old = before && i < before->size() ? (*before)[i] : PageObjectXml(object);
        if (!change(object)) continue;
        changed = true;
        pages.insert(object->GetPageIndex());
        if (undo) undo->Push(document, new CPOO_Undo(m_app, object, std::move(old), PageObjectXml(object), CPOO_Undo::kProperties));
    }
    if (group) undo->EndGroup(document);
    if (!changed || !document) return;
    document->SetModified(true);
    for (int index : pages)
        if (auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(index))) view->ReloadPage();
    document->UpdateView(true);
}

// ---- the General tab -------------------------------------------------------------------------------

void CQD_PageObjectPropertyWidget::EditGeneral(Axis axis, QLineEdit* field, const QString& text) {
    if (m_loading || m_objects.empty()) return;
    bool ok = false;
    float value = text.toFloat(&ok);
    if (!ok) value = 0;
    if (const auto* range = qobject_cast<const QDoubleValidator*>(field->validator())) {
        if (value < range->bottom()) {
            field->setText(QString::number(range->bottom(), 'g', 6));
            return;
        }
        if (value > range->top()) {
            field->setText(QString::number(range->top(), 'g', 6));
            return;
        }
    }
    if (axis == kWidth || axis == kHeight) {
        // A box without extent on the axis cannot be scaled: the field
        // shows what it showed.
        for (IQD_PageObject* object : m_objects) {
            const XK::CFX_RectF box = object->GetBoundary();
            if (!((axis == kWidth ? box.width : box.height) > 0)) {
                m_loading = true;
                LoadGeneral();
                m_loading = false;
                return;
            }
        }
    }
    Apply([axis, value](IQD_PageObject* object) {
        const XK::CFX_RectF box = object->GetBoundary();
        switch (axis) {
            case kX: object->SetBoundary(value, box.top, box.width, box.height); break;
            case kY: object->SetBoundary(box.left, value, box.width, box.height); break;
            case kWidth:
            case kHeight: {
                const float sx = axis == kWidth ? value / box.width : 1.0f;
                const float sy = axis == kHeight ? value / box.height : 1.0f;
                // The CTM followed by the scale.
                const XK::CFX_Matrix m = object->GetCTM();
                object->SetCTM(m.a * sx, m.b * sy, m.c * sx, m.d * sy, m.e * sx, m.f * sy);
                object->SetBoundary(box.left, box.top, axis == kWidth ? value : box.width,
                                    axis == kHeight ? value : box.height);
                break;
            }
        }
        return true;
    });
}

void CQD_PageObjectPropertyWidget::on_lineEdit_posX_textChanged(const QString& text) {
    EditGeneral(kX, m_ui->lineEdit_posX, text);
}

void CQD_PageObjectPropertyWidget::on_lineEdit_posY_textChanged(const QString& text) {
    EditGeneral(kY, m_ui->lineEdit_posY, text);
}

void CQD_PageObjectPropertyWidget::on_lineEdit_width_textChanged(const QString& text) {
    EditGeneral(kWidth, m_ui->lineEdit_width, text);
}

void CQD_PageObjectPropertyWidget::on_lineEdit_height_textChanged(const QString& text) {
    EditGeneral(kHeight, m_ui->lineEdit_height, text);
}

// ---- opacity ---------------------------------------------------------------------------------------

void CQD_PageObjectPropertyWidget::AlphaTextChanged(AlphaPage& page, const QString& text) {
    if (m_loading || m_objects.empty()) return;
    const int percent = std::clamp(text.toInt(), 0, 100);
    page.slider->setValue(percent);
    const int alpha = PercentToAlpha(percent);
    // While the slider is held the objects follow it; its release records.
    Apply(
        [alpha](IQD_PageObject* object) {
            if (object->GetAlpha() == alpha) return false;
            object->SetAlpha(alpha);
            return true;
        },
        nullptr, !page.held);
}

void CQD_PageObjectPropertyWidget::AlphaSliderMoved(AlphaPage& page, int value) {
    if (m_loading) return;
    if (page.field->text() != QString::number(value)) page.field->setText(QString::number(value));
}

void CQD_PageObjectPropertyWidget::AlphaSliderPressed(AlphaPage& page) {
    page.held = true;
    m_snapshots.clear();
    for (IQD_PageObject* object : m_objects) m_snapshots.push_back(PageObjectXml(object));
}

void CQD_PageObjectPropertyWidget::AlphaSliderReleased(AlphaPage& page) {
    page.held = false;
    if (m_loading || m_objects.empty()) return;
    const int alpha = PercentToAlpha(page.slider->value());
    // One item per object changed since the press, its before-state the
    // press's.
    std::vector<std::string> before = std::move(m_snapshots);
    m_snapshots.clear();
    Apply(
        [alpha](IQD_PageObject* object) {
            object->SetAlpha(alpha);
            return true;
        },
        &before);
}

void CQD_PageObjectPropertyWidget::on_lineEdit_textalpha_textChanged(const QString& text) { AlphaTextChanged(m_text, text); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_textalpha_valueChanged(int value) { AlphaSliderMoved(m_text, value); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_textalpha_sliderPressed() { AlphaSliderPressed(m_text); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_textalpha_sliderReleased() { AlphaSliderReleased(m_text); }
void CQD_PageObjectPropertyWidget::on_lineEdit_pathalpha_textChanged(const QString& text) { AlphaTextChanged(m_path, text); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_pathalpha_valueChanged(int value) { AlphaSliderMoved(m_path, value); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_pathalpha_sliderPressed() { AlphaSliderPressed(m_path); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_pathalpha_sliderReleased() { AlphaSliderReleased(m_path); }
void CQD_PageObjectPropertyWidget::on_lineEdit_imagealpha_textChanged(const QString& text) { AlphaTextChanged(m_image, text); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_imagealpha_valueChanged(int value) { AlphaSliderMoved(m_image, value); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_imagealpha_sliderPressed() { AlphaSliderPressed(m_image); }
void CQD_PageObjectPropertyWidget::on_horizontalSlider_imagealpha_sliderReleased() { AlphaSliderReleased(m_image); }

void CQD_PageObjectPropertyWidget::on_pushButton_clicked() { accept(); }
