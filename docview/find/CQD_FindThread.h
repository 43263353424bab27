// The worker of the advanced find: runs one search job (AdvancedSearch.h)
// and hands every record to the GUI thread by a queued signal with the
// search's serial number, so that a dialog drops records of a search it
// stopped. It touches no widget and no open document. The dialog owns it,
// stops it by setting the stop flag and waits for it.
#pragma once

#include <atomic>

#include <QThread>

#include "docview/find/AdvancedSearch.h"

class CQD_FindThread : public QThread {
    Q_OBJECT

public:
    CQD_FindThread(AdvSearchJob job, int serial, const std::atomic<bool>* stop, QObject* parent = nullptr)
        : QThread(parent), m_job(std::move(job)), m_serial(serial), m_stop(stop) {}

signals:
    void sigRecord(AdvFindRecord record, int serial);

protected:
    void run() override;

private:
    const AdvSearchJob m_job;
    const int m_serial;
    const std::atomic<bool>* m_stop;
};
