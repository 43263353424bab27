// Locale switching for tests that prove number conversions ignore the C
// locale. Header-only; tests include it as "support/Locale.h".
//
// Typical use:
//     XK::CScopedLocale restore;                       // put back at scope end
//     if (!XK::UseDecimalCommaLocale(LC_NUMERIC)) GTEST_SKIP() << "no de_DE.UTF-8";
//
// Locale changes affect the whole process: use them only in tests that run
// on the main thread with no other thread converting numbers.
#pragma once

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace XK {

// Saves the whole C locale (every category) and restores it on destruction.
class CScopedLocale {
public:
    CScopedLocale() {
        if (const char* current = std::setlocale(LC_ALL, nullptr)) m_saved = current;
    }
    ~CScopedLocale() {
        if (!m_saved.empty()) std::setlocale(LC_ALL, m_saved.c_str());
    }
    CScopedLocale(const CScopedLocale&) = delete;
    CScopedLocale& operator=(const CScopedLocale&) = delete;

private:
    std::string m_saved;
};

// Sets the category (LC_ALL or LC_NUMERIC, say) to de_DE.UTF-8, whose decimal
// separator is a comma. When the system lacks the locale it is generated once
// with localedef (which needs the locales sources and write access to the
// locale archive). False, with the category unchanged, when the locale cannot
// be had or does not use a decimal comma.
inline bool UseDecimalCommaLocale(int category = LC_ALL) {
    static const char* const kName = "de_DE.UTF-8";
    std::string previous;
    if (const char* current = std::setlocale(category, nullptr)) previous = current;
    if (!std::setlocale(category, kName)) {
        static const bool generated =
            std::system("localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1") == 0;
        (void)generated;  // the retry below tells whether it worked
        if (!std::setlocale(category, kName)) return false;
    }
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ",") == 0) return true;
    if (!previous.empty()) std::setlocale(category, previous.c_str());
    return false;
}

}  // namespace XK
