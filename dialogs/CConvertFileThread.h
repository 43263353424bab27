// The worker of the batch conversion: converts the rows the batch dialog
// handed over (copied on the GUI thread before the start, so the table may
// not be read from here) one after another into OFD files of the
// destination folder, reporting each row's state and the batch's share
// done through queued signals, and stops before the next row once the
// progress window is cancelled.
//
// Output names: with overwrite, destination + "/" + base + ".ofd"; without
// it the first free name of " - 副本.ofd", " - 副本 (2).ofd", " - 副本
// (3).ofd", ... A row whose source no longer exists keeps its state and
// reports nothing.
//
// The progress window is only asked IsCanceled here; it must outlive the
// thread, and so must the converter.
#pragma once

#include <atomic>
#include <vector>

#include <QString>
#include <QThread>

class IQD_OFD_Convertor;
class IQD_UIProgress;

// One row to convert: its row in the dialog's table and its source path.
struct BatchRow {
    int row = 0;
    QString source;
};

// The output of source in folder by the rules above.
QString BatchOutputPath(const QString& folder, const QString& source, bool overwrite);
// trunc(done / count x 100) within 1..100.
int BatchPercent(int done, int count);

class CConvertFileThread : public QThread {
    Q_OBJECT

public:
    CConvertFileThread(IQD_OFD_Convertor* convertor, std::vector<BatchRow> rows, bool overwrite,
                       QString destination, IQD_UIProgress* progress);

    // Set as the thread's last step: the owner's wait may test it instead
    // of a finished signal it might have missed.
    bool HasEnded() const { return m_ended.load(std::memory_order_acquire); }

signals:
    // "正在转换...", "转换成功" or "转换失败"; why is the converter's reason
    // for a failure, empty otherwise.
    void sigSetRowDes(int row, const QString& state, const QString& why);
    void sigSetProgressValue(int percent);

protected:
    void run() override;

private:
    IQD_OFD_Convertor* m_convertor;
    const std::vector<BatchRow> m_rows;
    const bool m_overwrite;
    const QString m_destination;
    IQD_UIProgress* m_progress;
    std::atomic<bool> m_ended{false};
};
