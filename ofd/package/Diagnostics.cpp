/*
 * Collects reports in a mutex-guarded record and finds that record through a thread-local chain of
 * scopes. A report goes to the innermost scope of its thread, which supplies the record and the
 * part; the record folds repeats, caps its list and passes errors on to a process-wide hook. The
 * scopes themselves need no lock, because each thread sees only its own chain.
 */
#include "ofd/package/Diagnostics.h"

#include <atomic>
#include <utility>

#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

thread_local const CDiagnosticsScope* t_innermost = nullptr;
std::atomic<StrictDiagnosticsHook> g_strictHook{nullptr};

const char* SeverityName(DiagnosticSeverity severity) {
    switch (severity) {
        case DiagnosticSeverity::kInfo: return "info";
        case DiagnosticSeverity::kWarning: return "warning";
        case DiagnosticSeverity::kError: return "error";
    }
    return "error";
}

// Messages from C libraries end with a line break; entries are one line.
std::string OneLine(std::string_view text) {
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

std::string FormatDiagnostic(const Diagnostic& entry) {
    std::string text = SeverityName(entry.severity);
    if (!entry.part.empty()) text += " " + entry.part;
    if (!entry.object.empty()) text += " [" + entry.object + "]";
    text += ": " + entry.message;
    if (entry.count > 1) text += " (" + std::to_string(entry.count) + " times)";
    return text;
}

void CDiagnostics::Add(DiagnosticSeverity severity, std::string_view part, std::string_view object,
                       std::string_view message) {
    // Built before the lock is taken, which keeps the copying out of the critical section. The
    // message is brought to one line here so that the comparison below sees the same form as the
    // stored entries.
    Diagnostic entry{severity, std::string(part), std::string(object), OneLine(message), 1};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool folded = false;
        for (Diagnostic& known : m_entries) {
            // All four texts and severities must match: the same message for another part or
            // object is an entry of its own.
            if (known.severity == entry.severity && known.message == entry.message &&
                known.object == entry.object && known.part == entry.part) {
                // Stops at the maximum instead of wrapping to 0.
                if (known.count < UINT32_MAX) ++known.count;
                folded = true;
                break;
            }
        }
        if (!folded) {
            // A full list still folds repeats of the entries it holds. A report that matches none
            // of them adds to the dropped number each time it comes, so one unlisted message met
            // three times counts as three.
            if (m_entries.size() < kMaxEntries)
                m_entries.push_back(entry);
            else
                ++m_dropped;
        }
    }
    // Outside the lock: the hook may read the record.
    if (severity == DiagnosticSeverity::kError) {
        // Runs for repeated and dropped errors too, and gets this report's own entry, whose count
        // is 1, not the folded total.
        if (StrictDiagnosticsHook hook = g_strictHook.load(std::memory_order_acquire)) hook(entry);
    }
}

std::vector<Diagnostic> CDiagnostics::Entries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

size_t CDiagnostics::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

size_t CDiagnostics::ErrorCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const Diagnostic& entry : m_entries)
        if (entry.severity == DiagnosticSeverity::kError) ++count;
    return count;
}

size_t CDiagnostics::Dropped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

void CDiagnostics::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_dropped = 0;
}

// The outer scope is kept as a plain pointer, so scopes must end in reverse order of their
// creation and on the thread that opened them.
CDiagnosticsScope::CDiagnosticsScope(SharedDiagnostics record, std::string part)
    : m_outer(t_innermost), m_record(std::move(record)), m_part(std::move(part)) {
    if (!m_record && m_outer) m_record = m_outer->m_record;
    t_innermost = this;
}

CDiagnosticsScope::CDiagnosticsScope(SharedDiagnostics record, const std::wstring& part)
    : CDiagnosticsScope(std::move(record), WideToUtf8(part)) {}

CDiagnosticsScope::~CDiagnosticsScope() { t_innermost = m_outer; }

void ReportDiagnostic(DiagnosticSeverity severity, std::string_view object, std::string_view message) {
    const CDiagnosticsScope* scope = t_innermost;
    if (!scope || !scope->m_record) return;
    scope->m_record->Add(severity, scope->m_part, object, message);
}

SharedDiagnostics CurrentDiagnostics() {
    const CDiagnosticsScope* scope = t_innermost;
    return scope ? scope->m_record : nullptr;
}

void SetStrictDiagnosticsHook(StrictDiagnosticsHook hook) {
    g_strictHook.store(hook, std::memory_order_release);
}

}  // namespace XK
