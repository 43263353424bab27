/*
 * Runs the job synchronously on the worker thread, stamping records with its serial.
 */
#include "docview/find/CQD_FindThread.h"

void CQD_FindThread::run() {
    RunAdvancedSearch(m_job, *m_stop, [this](AdvFindRecord record) { emit sigRecord(record, m_serial); });
}

