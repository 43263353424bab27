// Dates written into packages, from one clock.
//
// Every date the library writes by itself (the creation date of a protected
// package's cover entry file, the date of its encryption) is the clock's
// current time in local time, formatted with strftime. Tests set a fixed
// clock so that two saves of the same document are byte-identical.
#pragma once

#include <ctime>
#include <string>

namespace XK {

// The seconds since the epoch, as std::time gives them.
using ClockFunction = std::time_t (*)();

// Replaces the clock for the whole process; null restores the system clock.
void SetClock(ClockFunction clock);
std::time_t CurrentTime();

// strftime of CurrentTime() in local time; empty when the time cannot be
// converted or the text does not fit 128 characters. Formats of digits and
// separators only ("%Y-%m-%d %H:%M:%S") do not depend on the locale.
std::wstring FormatLocalTime(const char* format);

}  // namespace XK
