/*
 * Formats the current time as text, taken from a replaceable process-wide clock held in an atomic
 * pointer, so one thread may swap it while others read.
 */
#include "ofd/package/DateText.h"

#include <atomic>

namespace XK {

namespace {

std::atomic<ClockFunction> g_clock{nullptr};

}  // namespace

void SetClock(ClockFunction clock) { g_clock.store(clock, std::memory_order_release); }

std::time_t CurrentTime() {
    ClockFunction clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock() : std::time(nullptr);
}

std::wstring FormatLocalTime(const char* format) {
    if (!format) return {};
    const std::time_t now = CurrentTime();
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    char text[128];
    // The terminating NUL counts towards the 128, so at most 127 characters fit; otherwise
    // strftime answers 0.
    const size_t length = std::strftime(text, sizeof text, format, &local);
    if (length == 0) return {};
    return std::wstring(text, text + length);
}

}  // namespace XK
