// The updater's log: "KelvaneReaderUpdate.log" in the data folder, one line
// per event, "yyyy-MM-dd hh:mm:ss ---" followed directly by the text, in
// UTF-8. Each run starts the file anew (its first line replaces what an
// earlier run left), so the file tells the last run whole. The folder is
// not made here: without it, lines are lost without notice, and so they
// are when the file is a link or cannot be opened. GUI thread only.
#pragma once

#include <QString>

// Where the lines of this run go (the data folder of the settings).
void SetUpdateLogFolder(const QString& folder);

// One line; a null or empty text writes nothing.
void WriteUpdateLog(const char* text);
void WriteUpdateLogString(const QString& text);
