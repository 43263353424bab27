// A reading position of a file, as the document windows save it on close
// and restore it on open (IQD_App::SaveReadingHistory / LoadReadingHistory).
#pragma once

#include <QString>

struct ReadingHistoryRecord {
    QString path;
    int page = 0;
    float x = 0.0f;  // page units
    float y = 0.0f;
    int layoutMode = 2;
    int zoomMode = 4;
    float zoom = 1.0f;
    bool coverPageAlone = false;
};
