/*
 * Runs the batch on the worker thread: run takes the rows in order, builds each output name with
 * BatchOutputPath, converts, and turns the rows done into a percentage with BatchPercent. The two
 * helpers hold no state, and what happens is told to the dialog by signals.
 */
#include "dialogs/CConvertFileThread.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>

#include "app/SafeFileWriter.h"
#include "app/ui/IQD_UIProgress.h"
#include "docview/IQD_OFD_Convertor.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CConvertFileThread", text); }

}  // namespace

// completeBaseName drops the last suffix only, so "a.b.docx" gives "a.b". Without overwrite, a
// taken "a.b - 副本.ofd" leads to "a.b - 副本 (2).ofd" and so on until PathIsTaken says no.
QString BatchOutputPath(const QString& folder, const QString& source, bool overwrite) {
    const QString base = folder + QLatin1Char('/') + QFileInfo(source).completeBaseName();
    if (overwrite) return base + QStringLiteral(".ofd");
    QString path = base + QStringLiteral(" - 副本.ofd");
    // arg works on the suffix alone, before base is joined to it, so a "%1" in the source's name
    // stays as it is.
    for (int n = 2; PathIsTaken(path); ++n) path = base + QStringLiteral(" - 副本 (%1).ofd").arg(n);
    return path;
}

// 1 of 300 is 0.33, cut to 0 and raised to 1; 2 of 3 gives 66. An empty batch counts as done,
// which also avoids the division by zero.
int BatchPercent(int done, int count) {
    if (count <= 0) return 100;
    const int percent = static_cast<int>(static_cast<double>(done) / count * 100.0);
    return std::clamp(percent, 1, 100);
}

CConvertFileThread::CConvertFileThread(IQD_OFD_Convertor* convertor, std::vector<BatchRow> rows, bool overwrite,
                                       QString destination, IQD_UIProgress* progress)
    : m_convertor(convertor),
      m_rows(std::move(rows)),
      m_overwrite(overwrite),
      m_destination(std::move(destination)),
      m_progress(progress) {}

void CConvertFileThread::run() {
    const int count = static_cast<int>(m_rows.size());
    for (int i = 0; i < count; ++i) {
        if (m_progress && m_progress->IsCanceled()) break;
        const BatchRow& row = m_rows[static_cast<size_t>(i)];
        if (!QFileInfo(row.source).isFile()) continue;
        emit sigSetRowDes(row.row, Tr("正在转换..."), QString());
        const QString output = BatchOutputPath(m_destination, row.source, m_overwrite);
        const bool ok = m_convertor && m_convertor->Convert(row.source, output, m_progress, false);
        // A conversion that was cancelled or failed left no file: its row
        // failed. One that ended whole (an image cannot be interrupted)
        // succeeded, cancelled or not.
        QString why;
        if (!ok) why = m_convertor ? m_convertor->GetLastError() : QStringLiteral("no converter");
        emit sigSetRowDes(row.row, ok ? Tr("转换成功") : Tr("转换失败"), why);
        emit sigSetProgressValue(BatchPercent(i + 1, count));
    }
    // The release store pairs with the acquire load in HasEnded: an owner that reads true also
    // sees what run wrote before.
    m_ended.store(true, std::memory_order_release);
}
