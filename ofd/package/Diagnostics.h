// The diagnostics record of an open package: every problem the library met
// and lived with while reading or drawing it.
//
// A record is a capped list of (severity, part path, element or object,
// message) entries. The same entry met again is folded into the first with
// a count, as a renderer folds a warning it repeats; past the cap only the
// number of dropped entries grows. Appending and reading are safe from any
// thread (parsing and drawing threads append at once).
//
// Code that meets damage does not carry the record around: the entry points
// that read or draw a package open a CDiagnosticsScope on their thread,
// naming the record and the part, and everything below reports through
// ReportDiagnostic (libxml2's errors, the codecs, MuPDF's warnings, the
// recovery branches of the model). Without a scope a report goes nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace XK {

enum class DiagnosticSeverity : uint8_t {
    kInfo,     // a lenient reading, such as a part found by a case-insensitive name
    kWarning,  // damage repaired or skipped; the result is still complete
    kError,    // something was lost: an element, a picture, a part
};

struct Diagnostic {
    DiagnosticSeverity severity = DiagnosticSeverity::kWarning;
    std::string part;     // package path (UTF-8); empty for the package itself
    std::string object;   // element name or object ID; may be empty
    std::string message;  // English, one line
    uint32_t count = 1;   // times met
};

// "error OFD.xml [DocBody]: message (3 times)".
std::string FormatDiagnostic(const Diagnostic& entry);

class CDiagnostics {
public:
    static constexpr size_t kMaxEntries = 200;

    void Add(DiagnosticSeverity severity, std::string_view part, std::string_view object,
             std::string_view message);
    // A copy of the entries, in the order first met.
    std::vector<Diagnostic> Entries() const;
    size_t Size() const;
    // Entries of severity error (each counted once, however often met).
    size_t ErrorCount() const;
    // Entries left out because the list was full.
    size_t Dropped() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Diagnostic> m_entries;
    size_t m_dropped = 0;
};

using SharedDiagnostics = std::shared_ptr<CDiagnostics>;

// Routes this thread's reports to the record, for the part, while it
// lives; scopes nest, the innermost wins. A null record keeps the outer
// scope's record and changes only the part.
class CDiagnosticsScope {
public:
    CDiagnosticsScope(SharedDiagnostics record, std::string part);
    CDiagnosticsScope(SharedDiagnostics record, const std::wstring& part);
    ~CDiagnosticsScope();
    CDiagnosticsScope(const CDiagnosticsScope&) = delete;
    CDiagnosticsScope& operator=(const CDiagnosticsScope&) = delete;

private:
    const CDiagnosticsScope* m_outer;
    SharedDiagnostics m_record;
    std::string m_part;
    friend void ReportDiagnostic(DiagnosticSeverity, std::string_view, std::string_view);
    friend SharedDiagnostics CurrentDiagnostics();
};

// Appends to the record of this thread's innermost scope, under its part.
void ReportDiagnostic(DiagnosticSeverity severity, std::string_view object, std::string_view message);
// The record of this thread's innermost scope; null outside any.
SharedDiagnostics CurrentDiagnostics();

// Strict mode, for tests: while a hook is set, every entry of severity
// error is also handed to it (on the thread that reported it) as soon as it
// is recorded, so a test that reads good files fails on the first one.
using StrictDiagnosticsHook = void (*)(const Diagnostic& entry);
void SetStrictDiagnosticsHook(StrictDiagnosticsHook hook);

}  // namespace XK
