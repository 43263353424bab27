/*
 * Asks for a zoom level in an editable combo box and turns the text into a percentage. The
 * constructor takes a factor but keeps and shows percent, so 1.5 becomes 150. Only accept changes
 * m_percent afterwards, which is why a rejected dialog still reports the zoom it was opened with.
 */
#include "dialogs/CQD_DialogZoomto.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "app/WidgetStyles.h"

namespace {

const char* const kPresets[] = {"8.33%", "12.5%", "25%",  "50%",  "75%",   "100%",  "125%",
                                "150%",  "200%",  "400%", "800%", "1600%", "3200%", "6400%"};
// Both limits equal the first and last preset, so no preset is altered by the clamping in accept.
constexpr float kMinPercent = 8.33f;
constexpr float kMaxPercent = 6400.0f;

// This context differs from the class name; it has to stay as the translations have it.
QString Tr(const char* text) { return QCoreApplication::translate("CQD_ZoomtoDialog", text); }

}  // namespace

CQD_DialogZoomto::CQD_DialogZoomto(IQD_App* app, float factor, QWidget* parent)
    : QDialog(parent), m_app(app), m_percent(factor * 100.0f) {
    setObjectName(QStringLiteral("CQD_ZoomtoDialog"));
    setWindowTitle(Tr("缩放至"));
    setWindowIcon(QIcon(QStringLiteral(":/reader.png")));
    resize(362, 113);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);

    m_label = new QLabel(Tr("缩放至(M):"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(45, 26, 61, 16);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("comb_zoomto"));
    m_combo->setGeometry(115, 23, 181, 22);
    // This has to come before the lineEdit calls below: a combo box that is not editable has no
    // line edit and returns null.
    m_combo->setEditable(true);
    // Otherwise pressing Enter would add the typed text to the list of presets.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_label->setBuddy(m_combo);
    m_combo->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]+[%]?$")), m_combo));
    for (const char* preset : kPresets) m_combo->addItem(QString::fromLatin1(preset));

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("layoutWidget"));
    row->setGeometry(25, 72, 321, 33);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    m_ok = new QPushButton(Tr("确  定"), row);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_cancel = new QPushButton(Tr("取  消"), row);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(m_ok);
    layout->addWidget(m_cancel);
    // QDialog::accept is virtual, so this connection reaches the override below, which reads the
    // text before closing.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The current zoom with two decimals; the presets have none, so it
    // stands in the edit field unless a preset reads the same.
    const QString initial = QString::asprintf("%.2f%%", static_cast<double>(factor) * 100.0);
    // A factor of 0.0833 gives "8.33%" and selects that preset; 1.0 gives "100.00%", which is not
    // the preset "100%" and is put in as text.
    const int preset = m_combo->findText(initial, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (preset >= 0)
        m_combo->setCurrentIndex(preset);
    else
        m_combo->setEditText(initial);
    ApplyItemViewStyles({m_combo->lineEdit(), m_combo});
    ScaleWidgetForDpi(m_app, this);
}

// "150%" gives 150 and "20000%" is cut to 6400. A text that is no number counts as 0 and so ends
// as 8.33; the dialog closes in each case, without a message.
void CQD_DialogZoomto::accept() {
    QString text = m_combo->currentText();
    // toFloat refuses a text with a percent sign, so the sign has to go first.
    if (text.endsWith(QLatin1Char('%'))) text.chop(1);
    bool ok = false;
    float percent = text.toFloat(&ok);  // QString::toFloat ignores the locale
    if (!ok) percent = 0.0f;
    percent = std::min(std::max(percent, kMinPercent), kMaxPercent);
    m_percent = percent;
    QDialog::accept();
}
