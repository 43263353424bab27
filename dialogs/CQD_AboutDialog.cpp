#include "dialogs/CQD_AboutDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/CCustomTextEdit.h"
#include "app/IQD_App.h"
#include "dialogs/AboutNotice.h"

namespace {

// The context string is the key under which translations are looked up; changing it loses them and
// the source text is shown.
QString Tr(const char* text) { return QCoreApplication::translate("CQD_AboutDialog", text); }

// A minimumHeight of 0 leaves the label's height to the layout.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int minimumHeight = 0) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (minimumHeight > 0) label->setMinimumHeight(minimumHeight);
    return label;
}

QHBoxLayout* Row(const char* name) {
    auto* row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

}  // namespace

CQD_AboutDialog::CQD_AboutDialog(IQD_App* app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QStringLiteral("CQD_AboutDialog"));
    resize(550, 409);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setModal(true);
    setWindowTitle(QString());
    setStyleSheet(QStringLiteral("background-color: rgb(250, 250, 250);"));
    // Without a frame there is no title bar to close the dialog with, hence the close button built
    // below.
    setWindowFlags((Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));

    QHBoxLayout* closeRow = Row("horizontalLayout_4");
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addStretch(1);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("pushButton"));
    m_close->setFlat(true);
    m_close->setFixedSize(20, 20);
    m_close->setIcon(QIcon(QStringLiteral(":/res/close.png")));
    closeRow->addWidget(m_close);
    layout->addLayout(closeRow);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setStyleSheet(QStringLiteral("border:none"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    QHBoxLayout* nameRow = Row("horizontalLayout");
    QLabel* picture = Label(group, "label", QString());
    picture->setFixedSize(48, 48);
    picture->setPixmap(QIcon(QStringLiteral(":/res/app.ico")).pixmap(48, 48));
    picture->setStyleSheet(QStringLiteral("background-color: transparent"));
    picture->setAlignment(Qt::AlignCenter);
    QLabel* product = Label(group, "label_4", Tr("Kelvane阅读器"));
    product->setStyleSheet(QStringLiteral("font-size:24pt; font-weight:600;"));
    product->setAlignment(Qt::AlignCenter);
    nameRow->addWidget(picture);
    nameRow->addWidget(product);
    groupLayout->addLayout(nameRow);

    QHBoxLayout* appRow = Row("horizontalLayout_2");
    QLabel* appCaption = Label(group, "label_2", Tr("产品版本："), 20);
    // Without an application object the version stays empty and the label reads just the prefix.
    const QString version = m_app ? m_app->GetVersionText() : QString();
    m_appVersion = Label(group, "label_appversion", Tr("个人版V") + version, 20);
    appRow->addWidget(appCaption);
    appRow->addWidget(m_appVersion, 1);
    groupLayout->addLayout(appRow);

    QHBoxLayout* ofdRow = Row("horizontalLayout_3");
    QLabel* ofdCaption = Label(group, "label_3", Tr("OFD 版本："), 20);
    m_ofdVersion = Label(group, "label_ofdversion", m_app ? m_app->GetOfdVersionText() : QString(), 20);
    ofdRow->addWidget(ofdCaption);
    ofdRow->addWidget(m_ofdVersion, 1);
    groupLayout->addLayout(ofdRow);
    layout->addWidget(group);

    m_notice = new CCustomTextEdit(this);
    m_notice->setObjectName(QStringLiteral("textEdit"));
    m_notice->setReadOnly(true);
    m_notice->setAcceptDrops(false);
    m_notice->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    m_notice->setHtml(ComponentNoticeHtml());
    m_notice->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // The stretch of 1 gives the notice the height the other rows do not need.
    layout->addWidget(m_notice, 1);

    m_copyright = new QLineEdit(ProductCopyrightLine(), this);
    m_copyright->setObjectName(QStringLiteral("lineEdit"));
    m_copyright->setReadOnly(true);
    m_copyright->setFrame(false);
    // Without focus the line shows no cursor and is skipped by the Tab key, so it looks like a
    // label.
    m_copyright->setFocusPolicy(Qt::NoFocus);
    m_copyright->setAcceptDrops(false);
    m_copyright->setAlignment(Qt::AlignCenter);
    m_copyright->setMinimumHeight(20);
    layout->addWidget(m_copyright);

    m_closingTexts = {picture, product, appCaption, m_appVersion, ofdCaption, m_ofdVersion, m_copyright};
    for (QWidget* text : m_closingTexts) text->installEventFilter(this);
    // This is the slot's only connection. Its name also fits Qt's connection by name, so a later
    // connectSlotsByName call would make one click run it twice.
    connect(m_close, &QPushButton::clicked, this, &CQD_AboutDialog::on_pushButton_clicked);
}

void CQD_AboutDialog::on_pushButton_clicked() { accept(); }

// The press is not swallowed: the base class's answer is returned, so the watched widget still
// gets its event after the dialog was accepted.
bool CQD_AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_closingTexts.contains(qobject_cast<QWidget*>(watched)))
        accept();
    return QDialog::eventFilter(watched, event);
}

// The notice is a direct child of the dialog, so its geometry and the event's position are both in
// the dialog's coordinates and can be compared without mapping.
void CQD_AboutDialog::mousePressEvent(QMouseEvent* event) {
    if (!m_notice->geometry().contains(event->position().toPoint())) accept();
    QDialog::mousePressEvent(event);
}
