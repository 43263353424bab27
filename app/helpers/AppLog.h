// The reader's log: one file in the data folder, deleted at every start,
// written only as the "log" group of "config.ini" beside the program says:
// "WriteLog" switches logging on, and a message is written only when the
// key of its category ("OFD_General", "OFD_Seal", ...) is true as well.
// A line is "yyyy-MM-dd hh:mm:ss ---" followed directly by the message.
//
// SetupLog runs once at start-up on the main thread; WriteLog may be called
// from any thread.
#pragma once

#include <cstddef>
#include <string>

#include <QString>

// Reads the settings from configPath (an INI file; missing means logging
// off), deletes the log file at logPath and remembers both for WriteLog.
// The log's folder is made when the first line is written.
void SetupLog(const QString& configPath, const QString& logPath);

// Appends a line when logging and the category are switched on.
void WriteLog(const QString& text, const QString& category);
// The same for narrow UTF-8 text.
void WriteLog(const std::string& utf8, const QString& category);
inline void WriteLog(const char* utf8, const QString& category) {
    WriteLog(QString::fromUtf8(utf8), category);
}
// The same as WriteLog (the name the modules use).
void WriteLogText(const QString& text, const QString& category);
// A line holding raw bytes: as UTF-8 text when they are valid UTF-8,
// otherwise as their lower-case hex digits. Nothing for length 0.
void WriteLogBytes(const char* bytes, size_t length, const QString& category);

// Switches logging off until the next SetupLog.
void ShutdownLog();
