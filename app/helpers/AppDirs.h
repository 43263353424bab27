// The reader's folders.
//
// Both need the Qt application object; neither creates a folder.
#pragma once

#include <QString>

// The folder of the running program, absolute, without a trailing separator.
// embedded asks for the folder of the host that embeds the reader; the
// reader is never embedded on this platform, so the answer is the same.
QString GetAppDir(bool embedded = false);

// The user's data folder of the reader: the generic data location +
// "/KelvaneReaderPer" (log file, auto-save copies, stamps).
QString GetDataDir();

// "config.ini" in the program folder.
QString GetConfigPath();

// The log file in the data folder.
QString GetLogPath();

// "userid" of group "oes" of the read-only configPath ("config.ini" in the
// program folder): the user whose seal list the seal providers offer.
// Empty when the file or the key is missing.
QString GetConfigUserId(const QString& configPath = GetConfigPath());
