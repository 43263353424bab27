// The application's clock and the one text of its times.
//
// Times that the reader writes into documents (annotation and attachment
// dates, the document information, seal placeholders) and into the
// reading history read the clock here, which tests replace, and are
// written as "yyyy-MM-ddThh:mm:ss" (local time, no zone), an annotation's
// LastModDate as its day. GUI thread only.
#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

// The clock; an empty function restores the local time.
void SetAppClock(std::function<QDateTime()> clock);
QDateTime AppNow();

// time as "yyyy-MM-ddThh:mm:ss".
QString DateTimeText(const QDateTime& time);
// DateTimeText(AppNow()).
QString NowText();

// The day of time as "yyyy-MM-dd": an XML date (xs:date), which an
// annotation's LastModDate is.
QString DateOnlyText(const QDateTime& time);
