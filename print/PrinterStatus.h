// A printer's state as the user reads it, from its IPP "printer-state"
// (3 idle, 4 processing, 5 stopped) and "printer-state-reasons". The rows
// are tried in a fixed order and the last that matches gives the text, so
// that "paused" with "offline-report" reads "脱机". A reason with the
// suffix "-report", "-warning" or "-error" matches its stem. A reason no
// row knows changes nothing. Pure; any thread.
#pragma once

#include <QString>
#include <QStringList>

QString PrinterStatusText(int state, const QStringList& reasons);
