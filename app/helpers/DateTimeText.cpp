/*
 * Formats times as text and keeps one replaceable clock, which AppNow tests on each call, falling
 * back to the system's local time while it is empty.
 */
#include "app/helpers/DateTimeText.h"

#include <utility>

namespace {

// The function-local static is built on first use, so its construction does not depend on the
// order of other static objects.
std::function<QDateTime()>& Clock() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

void SetAppClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

QDateTime AppNow() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

QString DateTimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")); }

QString NowText() { return DateTimeText(AppNow()); }

QString DateOnlyText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd")); }
