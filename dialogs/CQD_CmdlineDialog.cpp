/*
 * Lays out the help text as selectable labels in three stacked parts: the two heading lines, a
 * two-column grid, and the button row. The texts come from the static HeadingLines and Rows, which
 * can be read without making a dialog; the constructor depends on their shape, taking two heading
 * lines and two strings per row.
 */
#include "dialogs/CQD_CmdlineDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The context string has to stay equal to the one used in the translations, or the source text is
// shown.
QString Tr(const char* text) { return QCoreApplication::translate("CQD_CmdlineDialog", text); }

QLabel* Label(QWidget* parent, const QString& name, const QString& text, bool wrap = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(wrap);
    // The forms are to be copied out of the help.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// The constructor takes these by index, 0 for the introduction and 1 for the synopsis, so both
// have to be present and in this order.
QStringList CQD_CmdlineDialog::HeadingLines() {
    return {Tr("可以在Kelvane阅读器中使用以下命令："),
            QStringLiteral("<Kelvane阅读器路径> [Sourcefile.ofd] [/a | /e | /p] ...")};
}

// Each row needs exactly two strings, the form and its meaning. The constructor picks the rows to
// wrap by their position, so a row inserted above the image export or the print form shifts that
// choice.
QList<QStringList> CQD_CmdlineDialog::Rows() {
    return {
        {Tr("命令示例："), Tr("命令说明：")},
        {QStringLiteral("[Sourcefile.ofd] /a file=[Destfile.ofd]"), Tr("另存Sourcefile.ofd为Destfile.ofd")},
        {QStringLiteral("[Sourcefile.ofd] /e file=[Destfile.txt]"), Tr("导出Sourcefile.ofd为Destfile.txt")},
        {QStringLiteral("[Sourcefile.ofd] /e dpi=300 format=[png|bmp|jpg|gif|tiff] dir=[dirpath]"),
         Tr("导出Sourcefile.ofd为format格式的图片，dpi是300，导出目录是dir")},
        {Tr("[Sourcefile.ofd] /p printer=[printername] copies=[份数]"),
         Tr("使用打印机printer打印Sourcefile.ofd，打印份数是copies")},
        // This reader's command line also registers itself for its file types.
        {QStringLiteral("/register"), Tr("为当前用户关联.ofd、.opg和.pdf文件")},
    };
}

CQD_CmdlineDialog::CQD_CmdlineDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CQD_CmdlineDialog"));
    setWindowTitle(Tr("命令行帮助"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The fixed width is why the longest rows of the table have to wrap.
    setFixedSize(735, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("widget"));
    head->setMaximumHeight(50);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    headLayout->setSpacing(4);
    headLayout->setContentsMargins(0, 0, 0, 0);
    const QStringList heading = HeadingLines();
    auto* intro = Label(head, QStringLiteral("label"), heading[0]);
    auto* synopsis = Label(head, QStringLiteral("label_2"), heading[1]);
    // "<...>" is text, not markup.
    synopsis->setTextFormat(Qt::PlainText);
    headLayout->addWidget(intro);
    headLayout->addWidget(synopsis);
    layout->addWidget(head);

    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("widget_2"));
    auto* grid = new QGridLayout(table);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<QStringList> rows = Rows();
    // The heading already uses "label" and "label_2", so the grid goes on from 3, counting across
    // each row: row 3, column 1 becomes label_10 (3 + 3 x 2 + 1).
    int labelNumber = 3;
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < 2; ++column) {
            // Rows 3 and 4 are the image export and the print form, counted with the table's
            // heading as row 0.
            const bool wrap = row == 3 || row == 4;
            auto* label = Label(table, QStringLiteral("label_%1").arg(labelNumber++), rows[row][column], wrap);
            label->setTextFormat(Qt::PlainText);
            grid->addWidget(label, row, column);
        }
    }
    layout->addWidget(table);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget_3"));
    bottom->setMaximumHeight(30);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setObjectName(QStringLiteral("horizontalLayout"));
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch in front pushes the button to the right edge.
    bottomLayout->addStretch(1);
    m_ok = new QPushButton(Tr("确定"), bottom);
    m_ok->setObjectName(QStringLiteral("pushButton"));
    bottomLayout->addWidget(m_ok);
    layout->addWidget(bottom);
    // The slot is connected here and nowhere else; connecting by name as well would run it twice
    // per click.
    connect(m_ok, &QPushButton::clicked, this, &CQD_CmdlineDialog::on_pushButton_clicked);
}

void CQD_CmdlineDialog::on_pushButton_clicked() { accept(); }
