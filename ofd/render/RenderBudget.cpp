#include "ofd/render/RenderBudget.h"

#include <atomic>

#include "ofd/package/Diagnostics.h"

namespace XK {

namespace {

struct Budget {
    bool open = false;
    bool spent = false;
    uint64_t used[kWorkKindCount] = {};
    std::string problem;
};

thread_local Budget t_budget;

constexpr const char* kKindNames[kWorkKindCount] = {"objects", "glyph positions", "path points",
                                                    "decoded image pixels", "page areas covered by paths and images"};

// The largest page of the corpus at the time the limits were set
// (bench/render_budget, 48 dpi): 855 objects, 5 279 glyph positions,
// 20 455 path points, 8 466 864 decoded pixels, paths and images that cover
// the page 10 times over. Each limit lies more than ten times above its
// figure.
constexpr uint64_t kLimits[kWorkKindCount] = {
    uint64_t{50'000},         // objects (58 times)
    uint64_t{100'000},        // glyph positions (18 times)
    uint64_t{250'000},        // path points (12 times)
    uint64_t{100'000'000},    // decoded pixels (11 times)
    uint64_t{500'000},        // thousandths of the page covered (50 times)
};

// The figure a stop names: coverage is counted in thousandths of the device
// and said in whole page areas.
uint64_t SaidLimit(int kind) { return kind == kWorkCoverage ? kLimits[kind] / 1000 : kLimits[kind]; }

}  // namespace

uint64_t RenderWorkLimit(RenderWorkKind kind) {
    return kind >= 0 && kind < kWorkKindCount ? kLimits[kind] : 0;
}

CRenderBudgetScope::CRenderBudgetScope() {
    if (t_budget.open) return;
    t_budget = Budget{};
    t_budget.open = true;
    m_owner = true;
}

CRenderBudgetScope::~CRenderBudgetScope() {
    if (m_owner) t_budget = Budget{};
}

RenderOutcome CRenderBudgetScope::Outcome() const {
    RenderOutcome outcome;
    for (int i = 0; i < kWorkKindCount; ++i) outcome.used[i] = t_budget.used[i];
    outcome.problem = t_budget.problem;
    return outcome;
}

bool ChargeRenderWork(RenderWorkKind kind, uint64_t amount) {
    Budget& budget = t_budget;
    if (!budget.open || kind < 0 || kind >= kWorkKindCount) return true;
    if (budget.spent) return false;
    uint64_t& used = budget.used[kind];
    used = amount > UINT64_MAX - used ? UINT64_MAX : used + amount;
    if (used <= kLimits[kind]) return true;
    budget.spent = true;
    const std::string stop = std::string("the page needs more than ") + std::to_string(SaidLimit(kind)) +
                             " " + kKindNames[kind] + "; drawing stopped there";
    if (budget.problem.empty()) budget.problem = stop;
    // The rest of the page is lost: recorded under the part being drawn.
    ReportDiagnostic(DiagnosticSeverity::kError, "", stop);
    return false;
}

bool RenderBudgetSpent() { return t_budget.open && t_budget.spent; }

void NoteRenderProblem(const std::string& problem) {
    if (t_budget.open && t_budget.problem.empty()) t_budget.problem = problem;
}

namespace {
std::atomic<int> g_injectedAllocationFailures{0};
}  // namespace

void InjectRenderAllocationFailuresForTesting(int count) { g_injectedAllocationFailures.store(count); }

bool TakeInjectedRenderAllocationFailure() {
    int left = g_injectedAllocationFailures.load(std::memory_order_relaxed);
    while (left > 0)
        if (g_injectedAllocationFailures.compare_exchange_weak(left, left - 1)) return true;
    return false;
}

}  // namespace XK
