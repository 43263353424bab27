#include "pageobj/property/CQD_PageObjectPropertyWidget.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include <QDoubleValidator>
#include <QFontComboBox>
#include <QPalette>
#include <QPushButton>
#include <QIcon>
#include <QIntValidator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/GeometryHelpers.h"
#include "app/helpers/StyleIcons.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageObject.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_BasePageObject.h"
#include "pageobj/PageObjectUiSeams.h"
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

// One side (fill or stroke) of an object as the dialog compares it: the
// colour (invalid when the side is off) and whether it is a plain one.
struct Side {
    QColor color;
    bool plain = true;
    bool operator==(const Side& other) const { return color == other.color && plain == other.plain; }
};

Side SideOf(const CQD_BasePageObject* object, bool fill) {
    bool enabled = false, plain = true;
    QColor color;
    fill ? object->GetFillColor(enabled, color, plain) : object->GetStrokeColor(enabled, color, plain);
    if (!enabled) return {};
    return {color, plain};
}

// 1 fill, 2 stroke, 3 both, 4 neither.
int TextModeOf(const CQD_BasePageObject* object) {
    bool fill = false, stroke = false, plain = true;
    QColor color;
    object->GetFillColor(fill, color, plain);
    object->GetStrokeColor(stroke, color, plain);
    return fill ? (stroke ? 3 : 1) : (stroke ? 2 : 4);
}

XK::CTextObject* TextOf(IQD_PageObject* object) {
    XK::CGraphicObject* unit = object ? object->GetXKObject() : nullptr;
    return unit && unit->GetObjectKind() == XK::kObjectText ? static_cast<XK::CTextObject*>(unit) : nullptr;
}

// Whether the text names glyphs of its font (a CGTransform of one or more
// characters): another font would draw other glyphs.
bool HasGlyphTransform(XK::CTextObject* text) {
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        XK::CTextCodeGroup* group = text->GetTextCodeGroup(g);
        for (int t = 0; group && t < group->GetCGTransformCount(); ++t)
            if (XK::CCGTransform* transform = group->GetCGTransform(t); transform && transform->GetCodeCount() != 0)
                return true;
    }
    return false;
}

std::shared_ptr<XK::CFont> FontResource(XK::CResources* resources, uint32_t id) {
    return resources ? std::dynamic_pointer_cast<XK::CFont>(resources->GetResourceByID(id)) : nullptr;
}

bool SameDashes(const std::vector<float>& a, const std::vector<float>& b, bool fuzzy) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fuzzy ? !Same(a[i], b[i]) : a[i] != b[i]) return false;
    return true;
}

const char* const kColorProperty = "krShownColor";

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
    m_ui->lineEdit_fontsize->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9]+[.]{1}[0-9]{1,2}$")), m_ui->lineEdit_fontsize));
    auto* width = new QDoubleValidator(0.1, 50, 2, m_ui->lineEdit_linewidth);
    width->setNotation(QDoubleValidator::StandardNotation);
    m_ui->lineEdit_linewidth->setValidator(width);
    m_ui->comboBox_linetype->setIconSize(QSize(150, 1));
    m_ui->comboBox_linetype->setStyleSheet(QStringLiteral(
        "QComboBox QAbstractItemView{background-color:rgb(255,255,255);"
        "selection-background-color:rgb(218,240,232)}"));
    for (int type = 0; type < kLineTypeCount; ++type)
        m_ui->comboBox_linetype->addItem(QIcon(LineTypeIcon(type)), QString());
    ApplyItemViewStyles({m_ui->lineEdit_posX, m_ui->lineEdit_posY, m_ui->lineEdit_width, m_ui->lineEdit_height,
                         m_ui->lineEdit_fontsize, m_ui->lineEdit_linewidth, m_ui->lineEdit_textalpha,
                         m_ui->lineEdit_pathalpha, m_ui->lineEdit_imagealpha});
}

CQD_BasePageObject* CQD_PageObjectPropertyWidget::Base(IQD_PageObject* object) {
    return dynamic_cast<CQD_BasePageObject*>(object);
}

CQD_PageObjectPropertyWidget::~CQD_PageObjectPropertyWidget() = default;

void CQD_PageObjectPropertyWidget::ShowNoSelection() {
    // The objects may go with the selection: nothing here points at them.
    m_objects.clear();
    m_snapshots.clear();
    m_ui->stackedWidget->setCurrentIndex(1);
}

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
    for (IQD_PageObject* object : m_objects) {
        kinds.insert(object->GetObjectType());
        if (CQD_BasePageObject* base = Base(object)) base->LoadProperties(false);
    }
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
            if (kind == XK::kObjectText)
                LoadText();
            else if (kind == XK::kObjectPath)
                LoadPath();
            else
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

// ---- the appearance pages ----------------------------------------------------------------------------

void CQD_PageObjectPropertyWidget::ShowColor(QPushButton* button, const QColor& color) {
    button->setProperty(kColorProperty, color);
    if (color.isValid()) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, color);
        button->setPalette(palette);
        // A flat button under a style sheet paints no palette colour of its
        // own: the swatch shows it.
        button->setIcon(QIcon(ColorSwatch(color, QSize(24, 24))));
        button->setIconSize(QSize(24, 24));
    } else {
        button->setIcon(QIcon(QStringLiteral(":/res/unknown.png")));
        button->setIconSize(QSize(26, 26));
    }
}

void CQD_PageObjectPropertyWidget::LoadText() {
    XK::CTextObject* first = TextOf(m_objects.front());
    CQD_BasePageObject* firstBase = Base(m_objects.front());
    if (!first || !firstBase) return;
    bool glyphs = false, sameFont = true, sameSize = true, sameAlpha = true;
    for (IQD_PageObject* object : m_objects) {
        XK::CTextObject* text = TextOf(object);
        if (!text) continue;
        glyphs = glyphs || HasGlyphTransform(text);
        sameFont = sameFont && text->GetFontID() == first->GetFontID();
        sameSize = sameSize && Same(text->GetSize(), first->GetSize());
        sameAlpha = sameAlpha && text->GetAlpha() == first->GetAlpha();
    }
    QFontComboBox* box = m_ui->fontComboBox;
    box->setEnabled(!glyphs);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    m_shownFont.clear();
    if (sameFont) {
        auto* document = m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
        XK::CDocument* sdk = document ? document->GetSdkDocument() : nullptr;
        if (std::shared_ptr<XK::CFont> font = FontResource(sdk ? sdk->GetResources() : nullptr, first->GetFontID())) {
            const QString name = QString::fromStdWString(font->GetFontName().empty() ? font->GetFamilyName()
                                                                                      : font->GetFontName());
            const int index = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                box->setCurrentIndex(index);
            else
                box->setEditText(HasFontProgram(font.get()) ? name + tr("(嵌入)") : name);
            m_shownFont = box->currentText();
        }
    }
    m_ui->lineEdit_fontsize->clear();
    if (sameSize) m_ui->lineEdit_fontsize->setText(Fixed(first->GetSize()));
    TextColorRule();
    if (sameAlpha) {
        const int percent = AlphaToPercent(first->GetAlpha());
        m_text.slider->setValue(percent);
        m_text.field->setText(QString::number(percent));
    } else {
        m_text.slider->setValue(100);
        m_text.field->clear();
    }
}

void CQD_PageObjectPropertyWidget::TextColorRule() {
    const bool loading = m_loading;
    m_loading = true;
    QPushButton* fillButton = m_ui->pushButton_fillcolor;
    QPushButton* strokeButton = m_ui->pushButton_strokecolor;
    fillButton->setEnabled(false);
    strokeButton->setEnabled(false);
    std::vector<CQD_BasePageObject*> texts;
    for (IQD_PageObject* object : m_objects)
        if (CQD_BasePageObject* base = Base(object); base && TextOf(object)) texts.push_back(base);
    bool sameMode = !texts.empty();
    for (CQD_BasePageObject* text : texts) sameMode = sameMode && TextModeOf(text) == TextModeOf(texts.front());
    if (!sameMode) {
        m_ui->comboBox_textmode->setCurrentIndex(-1);
        ShowColor(fillButton, QColor());
        ShowColor(strokeButton, QColor());
        m_loading = loading;
        return;
    }
    const int mode = TextModeOf(texts.front());
    m_ui->comboBox_textmode->setCurrentIndex(mode - 1);
    // One side's button: the common colour (black for one that cannot be
    // shown) or the undecided state, enabled when every colour is plain.
    auto side = [&texts, this](QPushButton* button, bool fill, bool used) {
        if (!used) {
            ShowColor(button, QColor());
            return;
        }
        const Side first = SideOf(texts.front(), fill);
        bool common = true, plain = true;
        for (CQD_BasePageObject* text : texts) {
            const Side each = SideOf(text, fill);
            common = common && each == first;
            plain = plain && each.plain;
        }
        ShowColor(button, common ? (first.color.isValid() ? first.color : QColor(Qt::black)) : QColor());
        button->setEnabled(plain);
    };
    side(fillButton, true, mode == 1 || mode == 3);
    side(strokeButton, false, mode == 2 || mode == 3);
    m_loading = loading;
}

void CQD_PageObjectPropertyWidget::LoadPath() {
    CQD_BasePageObject* first = Base(m_objects.front());
    if (!first) return;
    std::vector<float> firstDashes;
    first->GetDashPattern(firstDashes);
    const Side firstFill = SideOf(first, true), firstStroke = SideOf(first, false);
    bool sameWidth = true, sameDashes = true, sameFill = true, sameStroke = true, sameAlpha = true;
    bool fillPlain = true, strokePlain = true;
    for (IQD_PageObject* object : m_objects) {
        CQD_BasePageObject* path = Base(object);
        if (!path) continue;
        std::vector<float> dashes;
        path->GetDashPattern(dashes);
        const Side fill = SideOf(path, true), stroke = SideOf(path, false);
        sameWidth = sameWidth && Same(path->GetLineWidth(), first->GetLineWidth());
        sameDashes = sameDashes && SameDashes(dashes, firstDashes, false);
        sameFill = sameFill && fill == firstFill;
        sameStroke = sameStroke && stroke == firstStroke;
        fillPlain = fillPlain && fill.plain;
        strokePlain = strokePlain && stroke.plain;
        sameAlpha = sameAlpha && path->GetAlpha() == first->GetAlpha();
    }
    m_ui->lineEdit_linewidth->clear();
    m_path.field->clear();
    m_ui->comboBox_linetype->setCurrentIndex(-1);
    if (sameWidth) m_ui->lineEdit_linewidth->setText(Fixed(first->GetLineWidth()));
    if (sameDashes && !firstDashes.empty()) {
        for (int type = 1; type < kLineTypeCount; ++type) {
            if (SameDashes(GetPageDashPattern(type), firstDashes, true)) {
                m_ui->comboBox_linetype->setCurrentIndex(type);
                break;
            }
        }
    } else if (sameDashes && sameStroke) {
        m_ui->comboBox_linetype->setCurrentIndex(0);
    }
    auto show = [this](QPushButton* button, bool common, const Side& side, bool plain) {
        ShowColor(button, common ? (side.color.isValid() ? side.color : QColor(Qt::black)) : QColor());
        button->setEnabled(plain);
    };
    show(m_ui->pushButton_pathfillcolor, sameFill, firstFill, fillPlain);
    show(m_ui->pushButton_pathstrokecolor, sameStroke, firstStroke, strokePlain);
    if (sameAlpha) {
        const int percent = AlphaToPercent(first->GetAlpha());
        m_path.slider->setValue(percent);
        m_path.field->setText(QString::number(percent));
    }
}

// ---- applying ------------------------------------------------------------------------------------

template <typename Change>
void CQD_PageObjectPropertyWidget::Apply(Change change, const std::vector<std::string>* before, bool record,
                                         bool sameArea) {
    auto* document = m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
    IUndoMgr* undo = record && m_app && document ? m_app->GetUndoMgr() : nullptr;
    const bool group = undo && m_objects.size() > 1;
    if (group) undo->BeginGroup(document);
    std::set<int> pages;
    bool changed = false;
    QRect area;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        IQD_PageObject* object = m_objects[i];
        std::string old = before && i < before->size() ? (*before)[i] : PageObjectXml(object);
        if (!change(object)) continue;
        changed = true;
        pages.insert(object->GetPageIndex());
        if (sameArea && document)
            if (IQD_PageView* view = document->GetPageView(object->GetPageIndex()))
                area |= view->PageRectToDevice(object->GetBoundary());
        if (undo) undo->Push(document, new CPOO_Undo(m_app, object, std::move(old), PageObjectXml(object), CPOO_Undo::kProperties));
    }
    if (group) undo->EndGroup(document);
    if (!changed || !document) return;
    document->SetModified(true);
    for (int index : pages)
        if (auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(index))) view->ReloadPage();
    // A box grown by a few pixels for the edges' smoothing; an empty one
    // (nothing on screen) draws the view again.
    if (sameArea && !area.isEmpty())
        document->UpdateViewRect(area.adjusted(-3, -3, 3, 3));
    else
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

// ---- the text page ------------------------------------------------------------------------------

void CQD_PageObjectPropertyWidget::on_fontComboBox_currentIndexChanged(int /*index*/) {
    if (m_loading || m_objects.empty()) return;
    const QString name = m_ui->fontComboBox->currentText();
    // The box also moves when its list is made again (an application font
    // registered): only another name than the one shown is a choice.
    if (name == m_shownFont) return;
    m_shownFont = name;
    auto* document = m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
    XK::CDocument* sdk = document ? document->GetSdkDocument() : nullptr;
    XK::CResources* resources = sdk ? sdk->GetResources() : nullptr;
    if (name.isEmpty() || !resources) return;
    Apply([&](IQD_PageObject* object) {
        XK::CTextObject* text = TextOf(object);
        if (!text) return false;
        // The former font's style bits and Charset carry over; a text
        // whose Font names no font resource has neither.
        const std::shared_ptr<XK::CFont> former = FontResource(resources, text->GetFontID());
        const uint32_t id = GetStyledFontResourceId(resources, name, former ? former->GetStyle() : 0,
                                                    former ? former->GetCharset() : 0);
        if (id == 0 || id == text->GetFontID()) return false;
        text->SetFontID(id);
        return true;
    });
    for (IQD_PageObject* object : m_objects)
        if (CQD_BasePageObject* base = Base(object)) base->LoadProperties(true);
}

void CQD_PageObjectPropertyWidget::on_lineEdit_fontsize_textChanged(const QString& text) {
    if (m_loading || m_objects.empty()) return;
    // Only a size above 0 is applied: an empty field or "-3.00" would give
    // invisible or invalid text; the field keeps its text meanwhile.
    bool ok = false;
    const float size = text.toFloat(&ok);
    if (!ok || !std::isfinite(size) || !(size > 0)) return;
    Apply([size](IQD_PageObject* object) {
        XK::CTextObject* textObject = TextOf(object);
        if (!textObject || textObject->GetSize() == size) return false;
        textObject->SetSize(size);
        return true;
    });
    for (IQD_PageObject* object : m_objects)
        if (CQD_BasePageObject* base = Base(object)) base->LoadProperties(true);
    TextColorRule();
    m_loading = true;
    LoadGeneral();
    m_loading = false;
}

void CQD_PageObjectPropertyWidget::on_comboBox_textmode_activated(int index) {
    if (m_loading || m_objects.empty() || index < 0 || index > 3) return;
    m_ui->pushButton_fillcolor->setEnabled(index == 0 || index == 2);
    m_ui->pushButton_strokecolor->setEnabled(index == 1 || index == 2);
    const int mode = index + 1;
    Apply([mode](IQD_PageObject* object) {
        CQD_BasePageObject* base = Base(object);
        if (!base || !TextOf(object) || TextModeOf(base) == mode) return false;
        base->SetTextRenderMode(mode);
        return true;
    });
    TextColorRule();
}

void CQD_PageObjectPropertyWidget::ChooseColor(QPushButton* button, bool fill) {
    if (m_loading || m_objects.empty()) return;
    const QColor start = button->property(kColorProperty).value<QColor>();
    const PageObjectUiSeams seams = PageObjectSeamsOf(m_app);
    const QColor chosen = seams.chooseColor ? seams.chooseColor(start, this) : QColor();
    // An undecided button takes any colour; a shown one only another.
    if (!chosen.isValid() || (start.isValid() && chosen.rgb() == start.rgb()) || m_objects.empty()) return;
    ShowColor(button, chosen);
    Apply([fill, &chosen](IQD_PageObject* object) {
        CQD_BasePageObject* base = Base(object);
        if (!base || object->GetObjectType() == XK::kObjectImage) return false;
        base->SetColor(fill, chosen);
        return true;
    });
}

void CQD_PageObjectPropertyWidget::on_pushButton_fillcolor_clicked() { ChooseColor(m_ui->pushButton_fillcolor, true); }

void CQD_PageObjectPropertyWidget::on_pushButton_strokecolor_clicked() {
    ChooseColor(m_ui->pushButton_strokecolor, false);
}

// ---- the path page ------------------------------------------------------------------------------

void CQD_PageObjectPropertyWidget::on_lineEdit_linewidth_textChanged(const QString& text) {
    if (m_loading || m_objects.empty()) return;
    bool ok = false;
    float width = text.toFloat(&ok);
    if (!ok || !std::isfinite(width)) width = 0;
    if (width < 0.1f) {
        m_ui->lineEdit_linewidth->setText(QStringLiteral("0.1"));
        return;
    }
    if (width > 50.0f) {
        m_ui->lineEdit_linewidth->setText(QStringLiteral("50"));
        return;
    }
    Apply([width](IQD_PageObject* object) {
        CQD_BasePageObject* base = Base(object);
        if (!base || object->GetObjectType() != XK::kObjectPath || base->GetLineWidth() == width) return false;
        base->SetLineWidth(width);
        return true;
    });
}

void CQD_PageObjectPropertyWidget::on_comboBox_linetype_activated(int index) {
    if (m_loading || m_objects.empty() || index < 0 || index >= kLineTypeCount) return;
    const std::vector<float> pattern = index == 0 ? std::vector<float>{} : GetPageDashPattern(index);
    Apply([&pattern](IQD_PageObject* object) {
        CQD_BasePageObject* base = Base(object);
        if (!base || object->GetObjectType() != XK::kObjectPath) return false;
        std::vector<float> current;
        base->GetDashPattern(current);
        if (current == pattern) return false;
        base->SetDashPattern(pattern);
        return true;
    });
}

void CQD_PageObjectPropertyWidget::on_pushButton_pathfillcolor_clicked() {
    ChooseColor(m_ui->pushButton_pathfillcolor, true);
}

void CQD_PageObjectPropertyWidget::on_pushButton_pathstrokecolor_clicked() {
    ChooseColor(m_ui->pushButton_pathstrokecolor, false);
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
        nullptr, !page.held, true);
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
        &before, true, true);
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
