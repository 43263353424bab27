/*
 * Loads one annotation into the dialog's controls and writes each edit straight back to it, with
 * an undo item built from the annotation's XML before and after. SetAnnot fills the controls while
 * m_loading is set, so the change slots ignore its writes; later edits go through Record. While
 * the check box is ticked, an edit also becomes the default of the annotation's subtype, and the
 * current tool reloads its style. The annotation is not owned here, so ShowNoSelection has to run
 * before the object is released.
 */
#include "annot/CQD_AnnotPropertyWidget.h"

#include <QColorDialog>
#include <QComboBox>
#include <QIcon>
#include <QSet>

#include "annot/AnnotDefaults.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/IQD_PopupMgr.h"
#include "ui_CQD_AnnotPropertyWidget.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IUndoMgr.h"
#include "app/WidgetStyles.h"
#include "app/helpers/GeometryHelpers.h"
#include "app/helpers/StyleIcons.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_ToolHandler.h"

namespace {

// The tools that read the "Annot" group.
const QSet<QString>& StyledTools() {
    // Matched against a tool's GetName(), not against annotation subtypes, and case counts: the
    // tool is "StrikeOut" here, the subtype in ConfigureForSubtype "Strikeout". A tool left out of
    // the set is not told to reload when a default changes.
    static const QSet<QString> names = {
        "Arrow", "Line", "Ellipse", "Pencil", "Rectangle", "Link", "Highlight", "Underline", "Squiggly",
        "StrikeOut", "TextBox", "CalloutBox", "FileAttachmentToolHandler", "StampToolHandler", "ProofRead_Delete",
        "ProofRead_Insert", "ProofRead_IncreaseSpace", "ProofRead_ReduceSpace", "ProofRead_MoveForword",
        "ProofRead_MoveBack", "ProofRead_Replace", "ProofRead_Transfer", "Polygon", "PolyLine", "Cloudy",
        "ProofRead_Note", "ProofRead_ChangeFont", "ProofRead_NearExchange", "ProofRead_FarExchange", "SoftPen",
    };
    return names;
}

bool Among(const QString& subtype, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (subtype == QLatin1String(name)) return true;
    return false;
}

// Null when any link of the chain is missing; callers test the result before they refresh a popup.
IQD_PopupMgr* PopupMgrOf(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetPopupMgr() : nullptr;
}

}  // namespace

// Red goes into the lowest byte, then green, then blue; alpha is dropped. For example (255, 128,
// 0) gives 255 + 128 * 256 + 0 = 33023. This is the form in which colour defaults are stored, so a
// reader has to unpack it in the same order.
unsigned int PackAnnotColor(const QColor& color) {
    return static_cast<unsigned int>(color.red()) + static_cast<unsigned int>(color.green()) * 256u +
           static_cast<unsigned int>(color.blue()) * 65536u;
}

CQD_AnnotPropertyWidget::CQD_AnnotPropertyWidget(IQD_App* app, QWidget* parent)
    : QDialog(parent), m_app(app), m_ui(std::make_unique<Ui::CQD_AnnotPropertyWidget>()) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(374, 276);
    setModal(false);
    m_ui->comboBox->setStyleSheet(QStringLiteral(
        "QComboBox QAbstractItemView{background-color:rgb(255,255,255);"
        "selection-background-color:rgb(218,240,232)}"));
    m_ui->comboBox->setIconSize(QSize(150, 1));
    // An item's index is its line type code: SetAnnot, on_comboBox_activated and the "LineStyle"
    // default all use it as such, with 0 for no dashes. Reordering the items would change the
    // meaning of stored defaults.
    for (int type = 0; type < kLineTypeCount; ++type) m_ui->comboBox->addItem(QIcon(LineTypeIcon(type)), QString());
    ApplyItemViewStyles({m_ui->doubleSpinBox, m_ui->spinBox_2, m_ui->lineEdit_author, m_ui->lineEdit_remark});
    m_ui->checkBox->setChecked(false);
    // A cancelled dialog returns an invalid colour, which ChooseColor takes as no change; a
    // replacement set through SetColorChooser has to keep to that.
    m_chooser = [](const QColor& initial, QWidget* owner) {
        return QColorDialog::getColor(initial, owner, QString(), QColorDialog::DontUseNativeDialog);
    };
    ShowNoSelection();
}

CQD_AnnotPropertyWidget::~CQD_AnnotPropertyWidget() = default;

// Null without an annotation, or when its class does not derive from CQD_BaseAnnot; callers have
// to test it.
CQD_BaseAnnot* CQD_AnnotPropertyWidget::Base() const { return dynamic_cast<CQD_BaseAnnot*>(m_annot); }

// Drops every reference to the annotation and its document and turns to page 1, the empty one.
// Clearing m_dragging matters when this happens during a slider drag: the release that follows
// then finds nothing to record.
void CQD_AnnotPropertyWidget::ShowNoSelection() {
    m_annot = nullptr;
    m_document = nullptr;
    m_pressedXml.clear();
    m_dragging = false;
    m_ui->stackedWidget->setCurrentIndex(1);
    m_ui->checkBox->setVisible(false);
}

// The dialog is reused from one annotation to the next, so everything is shown first and then
// hidden by subtype; otherwise a row hidden for a "Highlight" would stay hidden for a "Rectangle".
// Subtypes are compared exactly, case included.
void CQD_AnnotPropertyWidget::ConfigureForSubtype(const QString& subtype) {
    for (QWidget* w : {static_cast<QWidget*>(m_ui->widget_2), static_cast<QWidget*>(m_ui->widget_3),
                       static_cast<QWidget*>(m_ui->widget_4), static_cast<QWidget*>(m_ui->label_3),
                       static_cast<QWidget*>(m_ui->label_5), static_cast<QWidget*>(m_ui->pushButton_fillcolor),
                       static_cast<QWidget*>(m_ui->pushButton_strokecolor), static_cast<QWidget*>(m_ui->widget_6)})
        w->setVisible(true);
    m_ui->label_3->setText(tr("填充色："));
    m_ui->label_5->setText(tr("描边色："));
    bool width = true, style = true, fill = true, stroke = true;
    if (Among(subtype, {"TextBox", "Ellipse", "Rectangle", "Link", "Polygon", "Cloudy"})) {
    } else if (Among(subtype, {"Line", "Arrow", "Pencil", "CoverBox", "CallOut", "PolyLine"})) {
        fill = false;
    } else if (subtype == QLatin1String("Highlight")) {
        width = style = stroke = false;
    } else if (Among(subtype, {"Underline", "Squiggly", "Strikeout", "FAAction", "NearExchange", "FarExchange"})) {
        width = style = fill = false;
    } else if (Among(subtype, {"Delete", "Insert", "Replace", "IncreaseSpace", "ReduceSpace", "MoveBack",
                               "MoveForword", "TransferTo", "TransferFrom", "Note", "ChangeFont"})) {
        style = fill = false;
    } else {
        // A subtype outside the lists gets none of these three groups, and SetAnnot goes on to
        // fill the hidden controls all the same.
        m_ui->widget_2->setVisible(false);
        m_ui->widget_3->setVisible(false);
        m_ui->widget_4->setVisible(false);
        return;
    }
    m_ui->widget_2->setVisible(width);
    m_ui->widget_3->setVisible(style);
    m_ui->pushButton_fillcolor->setVisible(fill);
    m_ui->label_3->setVisible(fill);
    m_ui->pushButton_strokecolor->setVisible(stroke);
    m_ui->label_5->setVisible(stroke);
    m_ui->widget_6->setVisible(fill && stroke);
    // Every branch that gets here leaves at least one of the two colours. With just one, its label
    // needs no distinction: "Highlight" keeps only fill, so label_3 is renamed; "Underline" keeps
    // only stroke, so label_5 is.
    if (!(fill && stroke)) (fill ? m_ui->label_3 : m_ui->label_5)->setText(tr("颜色："));
}

// The widget must be a QPushButton, since the static_cast does not check it. An absent or invalid
// colour shows the unknown icon instead of a swatch.
void CQD_AnnotPropertyWidget::ShowColor(QWidget* widget, bool has, const QColor& color) {
    auto* button = static_cast<QPushButton*>(widget);
    if (has && color.isValid()) {
        // The swatch is drawn: a flat button under a style sheet paints no
        // palette colour of its own.
        const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(26, 26);
        button->setIcon(QIcon(ColorSwatch(color, size)));
        button->setIconSize(size);
    } else {
        button->setIcon(QIcon(QStringLiteral(":/res/unknown.png")));
        button->setIconSize(QSize(26, 26));
    }
}

void CQD_AnnotPropertyWidget::SetAnnot(IQD_Annot* annot) {
    if (!annot) {
        ShowNoSelection();
        return;
    }
    // Setting the spin boxes, slider and line edits below emits their change signals. Without this
    // flag those slots would write half-loaded values back to the annotation and push undo items
    // for them, so it is cleared only after the last control is filled.
    m_loading = true;
    m_ui->checkBox->setVisible(true);
    // The tick does not carry over to the next annotation, so defaults are written only after the
    // user asks again. setChecked does not emit clicked, so on_checkBox_clicked does not run here.
    m_ui->checkBox->setChecked(false);
    m_ui->stackedWidget->setCurrentIndex(0);
    const QString subtype = QString::fromStdWString(annot->GetSubtype());
    ConfigureForSubtype(subtype);
    // Edits go to the annotation's own document, whichever is active later.
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    IQD_PageView* view = base ? base->GetPageView() : nullptr;
    // Without a CQD_BaseAnnot or its page view the active document is the fallback. It may be
    // null; the controls are then disabled and Record pushes no undo item.
    m_document = view ? view->GetDocument() : (m_app ? m_app->GetActiveDocument() : nullptr);
    m_annot = annot;
    m_pressedXml.clear();
    m_dragging = false;
    if (base) base->LoadStyleFromAppearance();
    m_ui->doubleSpinBox->setValue(annot->GetLineWidth());
    std::vector<float> dashes;
    annot->GetDashPattern(dashes);
    if (dashes.empty()) {
        m_ui->comboBox->setCurrentIndex(0);
    } else {
        // Finds the line type whose pattern equals the annotation's. Lengths are compared first,
        // then the numbers with a relative tolerance: 3.0 and 3.000001 match, 3.0 and 3.1 do not.
        // The search ends at the first match.
        for (int code = 1; code <= 6; ++code) {
            const std::vector<float> known = GetPageDashPattern(code);
            if (known.size() != dashes.size()) continue;
            bool same = true;
            for (size_t i = 0; i < known.size() && same; ++i) same = qFuzzyCompare(known[i], dashes[i]);
            if (same) {
                m_ui->comboBox->setCurrentIndex(code);
                break;
            }
        }
    }
    bool hasFill = false;
    const QColor fill = annot->GetFillColor(hasFill);
    ShowColor(m_ui->pushButton_fillcolor, hasFill, fill);
    bool hasStroke = false;
    const QColor stroke = annot->GetStrokeColor(hasStroke);
    ShowColor(m_ui->pushButton_strokecolor, hasStroke, stroke);
    const int percent = AlphaToPercent(annot->GetAlpha());
    // Both controls are set because their slots, which normally keep them in step, return early
    // while m_loading is set.
    m_ui->spinBox_2->setValue(percent);
    m_ui->horizontalSlider->setValue(percent);
    m_ui->lineEdit_author->setText(QString::fromStdWString(annot->GetCreator()));
    m_ui->lineEdit_remark->setText(QString::fromStdWString(annot->GetRemark()));
    m_ui->label_type->setText(annot->GetDisplayName());
    m_ui->label_modtime->setText(QString::fromStdWString(annot->GetLastModDate()));
    m_loading = false;
    const bool known = IsKnownAnnotSubtype(subtype);
    // Editing needs a known subtype and both permissions. The check box below needs only the known
    // subtype, because it writes defaults to the registry and not to the document.
    const bool editable = known && m_document && m_document->HasPermission(kPermissionAnnot) &&
                          m_document->HasPermission(kPermissionEdit);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->doubleSpinBox), static_cast<QWidget*>(m_ui->comboBox),
                       static_cast<QWidget*>(m_ui->pushButton_fillcolor),
                       static_cast<QWidget*>(m_ui->pushButton_strokecolor), static_cast<QWidget*>(m_ui->spinBox_2),
                       static_cast<QWidget*>(m_ui->horizontalSlider), static_cast<QWidget*>(m_ui->lineEdit_author),
                       static_cast<QWidget*>(m_ui->lineEdit_remark)})
        w->setEnabled(editable);
    m_ui->checkBox->setEnabled(known);
}

// Runs the change between two XML snapshots and pushes an undo item only if they differ, so
// setting a value the annotation already has adds nothing. A non-empty given replaces the first
// snapshot, which lets a slider drag start from the state at the press. The change is made even
// when there is no undo manager or document.
void CQD_AnnotPropertyWidget::Record(int kind, const std::function<void()>& change, const std::string& given) {
    if (!m_annot) return;
    const std::string before = given.empty() ? AnnotXml(m_annot->GetXKAnnot()) : given;
    change();
    // Tested again because the change runs foreign code: had it sent the dialog to its empty page,
    // m_annot would now be null.
    if (!m_annot) return;
    const std::string after = AnnotXml(m_annot->GetXKAnnot());
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    if (undo && m_document && before != after)
        undo->Push(m_document, new CBA_Undo(m_app, m_annot, before, after, kind));
    m_ui->label_modtime->setText(QString::fromStdWString(m_annot->GetLastModDate()));
}

void CQD_AnnotPropertyWidget::WriteDefault(const QString& field, const QVariant& value) {
    if (!m_annot || !m_app) return;
    WriteAnnotDefault(m_app->GetRegistryManager(), QString::fromStdWString(m_annot->GetSubtype()), field, value);
}

// Call it after WriteDefault, since the tool reads the stored defaults again when it reloads.
void CQD_AnnotPropertyWidget::ReloadToolStyle() {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (tool && StyledTools().contains(tool->GetName())) tool->ReloadStyle();
}

// There is nothing left to apply: each edit was written to the annotation when it was made.
void CQD_AnnotPropertyWidget::on_pushButton_clicked() { accept(); }

void CQD_AnnotPropertyWidget::on_doubleSpinBox_valueChanged(double value) {
    if (m_loading || !m_annot) return;
    Record(CBA_Undo::kChanged, [&] { m_annot->SetLineWidth(static_cast<float>(value)); });
    if (m_ui->checkBox->isChecked()) {
        WriteDefault(QStringLiteral("LineWidth"), value);
        ReloadToolStyle();
    }
}

// activated comes only from a choice by the user, not from the setCurrentIndex in SetAnnot.
// Picking the current item again emits it too; Record then drops the undo item if the XML stays
// the same.
void CQD_AnnotPropertyWidget::on_comboBox_activated(int index) {
    if (m_loading || !m_annot) return;
    Record(CBA_Undo::kChanged, [&] { m_annot->SetDashPattern(index == 0 ? std::vector<float>{}
                                                                        : GetPageDashPattern(index)); });
    if (m_ui->checkBox->isChecked()) {
        WriteDefault(QStringLiteral("LineStyle"), index);
        ReloadToolStyle();
    }
}

void CQD_AnnotPropertyWidget::ChooseColor(bool fill) {
    if (!m_annot) return;
    bool has = false;
    const QColor current = fill ? m_annot->GetFillColor(has) : m_annot->GetStrokeColor(has);
    const QColor chosen = m_chooser ? m_chooser(current, this) : QColor();
    if (fill) {
        raise();
        activateWindow();
    }
    // The chooser runs its own event loop, during which the annotation may be released and the
    // dialog emptied, so m_annot is tested again after it.
    if (!chosen.isValid() || !m_annot) return;
    // An unchanged colour is skipped only if the annotation has one: where has is false, picking
    // the very colour shown still has to be applied. rgb() leaves alpha out, as opacity is edited
    // separately.
    if (has && current.isValid() && current.rgb() == chosen.rgb()) return;
    ShowColor(fill ? m_ui->pushButton_fillcolor : m_ui->pushButton_strokecolor, true, chosen);
    // ConfigureForSubtype leaves "FAAction" only the stroke button, so that one choice sets both
    // its colours.
    const bool both = !fill && m_annot->GetSubtype() == L"FAAction";
    Record(CBA_Undo::kChanged, [&] {
        if (both) {
            if (CQD_BaseAnnot* base = Base()) base->SetFillAndStrokeColor(chosen);
        } else if (fill) {
            m_annot->SetFillColor(chosen);
        } else {
            m_annot->SetStrokeColor(chosen);
        }
    });
    // The popup follows the stroke colour alone, so a fill change does not refresh it.
    if (!fill && m_annot && m_annot->HasPopup())
        if (IQD_PopupMgr* popups = PopupMgrOf(m_app); popups && popups->IsPopupVisible(m_document, m_annot))
            popups->RefreshPopupColor(m_document, m_annot);
    if (m_ui->checkBox->isChecked()) {
        if (fill) {
            WriteDefault(QStringLiteral("FillColor"), PackAnnotColor(chosen));
            WriteDefault(QStringLiteral("bFillColor"), 1);
        } else {
            WriteDefault(QStringLiteral("LineColor"), PackAnnotColor(chosen));
        }
        ReloadToolStyle();
    }
}

void CQD_AnnotPropertyWidget::on_pushButton_strokecolor_clicked() { ChooseColor(false); }

void CQD_AnnotPropertyWidget::on_pushButton_fillcolor_clicked() { ChooseColor(true); }

// Without record it only previews, as during a slider drag. With record it makes one undo item: in
// a drag from 100 to 40 each step calls SetAlpha, and the release records from the XML saved at
// the press to the state at 40. An edit in the spin box has no saved XML, so Record takes its own
// snapshot.
void CQD_AnnotPropertyWidget::ApplyOpacity(bool record) {
    if (!m_annot) return;
    const int alpha = PercentToAlpha(m_ui->spinBox_2->value());
    if (!record) {
        m_annot->SetAlpha(alpha);
        return;
    }
    const std::string before = m_pressedXml;
    // Cleared before recording, so that the next opacity edit does not start from this drag's old
    // state.
    m_pressedXml.clear();
    Record(CBA_Undo::kChanged, [&] { m_annot->SetAlpha(alpha); }, before);
    if (m_ui->checkBox->isChecked()) {
        WriteDefault(QStringLiteral("Alpha"), alpha);
        ReloadToolStyle();
    }
}

void CQD_AnnotPropertyWidget::on_spinBox_2_valueChanged(int value) {
    if (m_loading || !m_annot) return;
    {
        // The slider follows silently; otherwise its valueChanged slot would set the spin box
        // again from inside the spin box's own signal.
        const QSignalBlocker block(m_ui->horizontalSlider);
        m_ui->horizontalSlider->setValue(value);
    }
    ApplyOpacity(!m_dragging);
}

// Does not touch the annotation itself: the value goes to the spin box, whose slot applies it, so
// both controls share one path.
void CQD_AnnotPropertyWidget::on_horizontalSlider_valueChanged(int value) {
    if (m_loading) return;
    m_ui->spinBox_2->setValue(value);
}

// Takes the XML before the first move changes the opacity. Keyboard steps on the slider emit no
// sliderPressed, so each of those is recorded by itself.
void CQD_AnnotPropertyWidget::on_horizontalSlider_sliderPressed() {
    if (!m_annot) return;
    m_pressedXml = AnnotXml(m_annot->GetXKAnnot());
    m_dragging = true;
}

void CQD_AnnotPropertyWidget::on_horizontalSlider_sliderReleased() {
    if (!m_dragging) return;
    m_dragging = false;
    ApplyOpacity(true);
}

// Runs for each change of the text: typing "ab" into an empty field records "" to "a", then "a" to
// "ab". Text equal to the stored creator is ignored. An open popup is refreshed at once so that it
// shows the same name.
void CQD_AnnotPropertyWidget::on_lineEdit_author_textChanged(const QString& text) {
    if (m_loading || !m_annot || text.toStdWString() == m_annot->GetCreator()) return;
    Record(CBA_Undo::kTextChanged, [&] { m_annot->SetCreator(text.toStdWString()); });
    if (m_annot && m_annot->HasPopup())
        if (IQD_PopupMgr* popups = PopupMgrOf(m_app); popups && popups->IsPopupVisible(m_document, m_annot))
            popups->RefreshPopupCreator(m_document, m_annot);
    if (m_ui->checkBox->isChecked()) {
        WriteDefault(QStringLiteral("Creator"), text);
        ReloadToolStyle();
    }
}

void CQD_AnnotPropertyWidget::on_lineEdit_remark_textChanged(const QString& text) {
    if (m_loading || !m_annot || text.toStdWString() == m_annot->GetRemark()) return;
    Record(CBA_Undo::kTextChanged, [&] { m_annot->SetRemark(text.toStdWString()); });
    if (m_annot && m_annot->HasPopup())
        if (IQD_PopupMgr* popups = PopupMgrOf(m_app); popups && popups->IsPopupVisible(m_document, m_annot))
            popups->RefreshPopupRemark(m_document, m_annot);
    if (m_ui->checkBox->isChecked()) {
        WriteDefault(QStringLiteral("Remark"), text);
        ReloadToolStyle();
    }
}

// A tick by the user stores the whole current style at once; later edits store just their own
// field. Unticking leaves the stored defaults as they are.
void CQD_AnnotPropertyWidget::on_checkBox_clicked(bool checked) {
    if (!checked || !m_annot) return;
    // Written from the controls whatever the subtype shows, so a "Highlight" stores a line width
    // too. The colours below come from the annotation, because the buttons hold only an icon.
    WriteDefault(QStringLiteral("LineStyle"), m_ui->comboBox->currentIndex());
    WriteDefault(QStringLiteral("LineWidth"), m_ui->doubleSpinBox->value());
    if (CQD_BaseAnnot* base = Base()) base->LoadStyleFromAppearance();
    bool hasFill = false;
    const QColor fill = m_annot->GetFillColor(hasFill);
    IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr;
    const QString subtype = QString::fromStdWString(m_annot->GetSubtype());
    if (hasFill && fill.isValid()) {
        WriteDefault(QStringLiteral("FillColor"), PackAnnotColor(fill));
        WriteDefault(QStringLiteral("bFillColor"), 1);
    } else if (store) {
        // Fill is on while the key exists: a default taken from an annotation
        // without fill turns it off.
        RemoveAnnotDefault(store, subtype, QStringLiteral("bFillColor"));
    }
    bool hasStroke = false;
    const QColor stroke = m_annot->GetStrokeColor(hasStroke);
    // Without a stroke colour the stored "LineColor" stays as it was, whereas a missing fill
    // removes its key above.
    if (hasStroke && stroke.isValid()) WriteDefault(QStringLiteral("LineColor"), PackAnnotColor(stroke));
    WriteDefault(QStringLiteral("Alpha"), PercentToAlpha(m_ui->spinBox_2->value()));
    WriteDefault(QStringLiteral("Creator"), m_ui->lineEdit_author->text());
    WriteDefault(QStringLiteral("Remark"), m_ui->lineEdit_remark->text());
    ReloadToolStyle();
}
