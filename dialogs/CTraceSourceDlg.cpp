/*
 * Lets the user pick a city and then one of its counties, and turns the two choices into a code.
 * The constructor builds the controls by hand, without a form, and fills the county box for the
 * first city; each later change of city refills it through FillCounties. Accepting builds the code
 * from the two box indexes, so both boxes must keep the order of the TraceSource tables.
 */
#include "dialogs/CTraceSourceDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "app/WidgetStyles.h"
#include "dialogs/TraceSourceCode.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CTraceSourceDlg", text); }

}  // namespace

CTraceSourceDlg::CTraceSourceDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CTraceSourceDlg"));
    setWindowTitle(Tr("溯源demo"));
    resize(322, 126);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* city = new QLabel(Tr("市"), this);
    city->setObjectName(QStringLiteral("label"));
    city->setGeometry(10, 20, 54, 12);
    auto* county = new QLabel(Tr("县区"), this);
    county->setObjectName(QStringLiteral("label_2"));
    county->setGeometry(170, 20, 54, 12);
    m_city = new QComboBox(this);
    m_city->setObjectName(QStringLiteral("comboBox_City"));
    m_city->setGeometry(10, 50, 141, 31);
    m_city->addItems(TraceSource::Cities());
    m_county = new QComboBox(this);
    m_county->setObjectName(QStringLiteral("comboBox_County"));
    m_county->setGeometry(170, 50, 141, 31);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setGeometry(100, 90, 211, 32);
    // The buttons speak the reader's language whatever translations Qt has.
    m_buttons->button(QDialogButtonBox::Ok)->setText(Tr("确定"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(Tr("取消"));

    // OK builds the code, then accepts; Cancel rejects.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CTraceSourceDlg::on_buttonBox_accepted);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CTraceSourceDlg::on_buttonBox_rejected);
    m_city->setCurrentIndex(0);
    // Fills the counties once by hand, because the city box's change signal is connected only on
    // the next line.
    FillCounties();
    connect(m_city, &QComboBox::currentIndexChanged, this, &CTraceSourceDlg::on_comboBox_City_currentIndexChanged);
    ApplyItemViewStyles({m_city, m_county});
}

// Finds the city's table index by its text and replaces the county list with that city's. The old
// entries must be cleared first, since addItems appends. If no city matches, the county box stays
// as it was.
void CTraceSourceDlg::FillCounties() {
    const QString current = m_city->currentText();
    const QStringList cities = TraceSource::Cities();
    for (int i = 0; i < cities.size(); ++i) {
        if (cities[i] != current) continue;
        m_county->clear();
        m_county->addItems(TraceSource::Counties(i));
        m_county->setCurrentIndex(0);
        return;
    }
}

void CTraceSourceDlg::on_comboBox_City_currentIndexChanged(int) { FillCounties(); }

void CTraceSourceDlg::on_buttonBox_accepted() {
    // Stored before accept() ends the dialog, so GetCode is ready as soon as the caller sees the
    // accepted result.
    m_code = TraceSource::BuildCode(m_city->currentIndex(), m_county->currentIndex());
    accept();
}

void CTraceSourceDlg::on_buttonBox_rejected() { reject(); }
