// The reader's log: one file in the data folder, deleted at every start,
// written only as the "log" group of "config.ini" beside the program says:
// "WriteLog" switches logging on, and a message is written only when the
// key of its category ("OFD_General", "OFD_Seal", ...) is true as well.
// A line is "yyyy-MM-dd hh:mm:ss ---" followed directly by the message.
//
// SetupLog runs once at start-up on the main thread; WriteLog may be called
// from any thread.
#pragma once

#include <QString>

// Reads the settings from configPath (an INI file; missing means logging
// off), deletes the log file at logPath and remembers both for WriteLog.
// The log's folder is made when the first line is written.
void SetupLog(const QString& configPath, const QString& logPath);

// Appends a line when logging and the category are switched on.
void WriteLog(const QString& text, const QString& category);

// Switches logging off until the next SetupLog.
void ShutdownLog();
