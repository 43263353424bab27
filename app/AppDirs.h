// The reader's folders.
//
// Both need the Qt application object; neither creates a folder.
#pragma once

#include <QString>

// The folder of the running program, absolute, without a trailing separator.
QString GetAppDir();

// The user's data folder of the reader: the generic data location +
// "/KelvaneReaderPer" (log file, auto-save copies, stamps).
QString GetDataDir();

// "config.ini" in the program folder.
QString GetConfigPath();

// The log file in the data folder.
QString GetLogPath();
