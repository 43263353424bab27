// The work budget of one page drawing. Everything a page drawing reaches on
// its thread shares one budget: its template pages, layers, composite units
// and page blocks, annotation appearances, seals, pattern cells and the
// nested renders of seal pictures that are OFD packages themselves. Work is
// counted as it is done (objects drawn, template and composite references
// included; glyph positions placed; path points; image pixels decoded; the
// share of the device that path and image objects cover, since filling and
// resampling cost by the area and a few thousand objects that each cover
// the page take as long as millions of small ones);
// once one count passes its limit the drawing stops, what was drawn stays,
// and the outcome names the reason.
//
// The limits lie at least ten times above the largest page of the sample
// corpus (bench/render_budget.cpp measures it), so real pages draw whole.
//
// The budget is per thread: renders on other threads have their own.
#pragma once

#include <cstdint>
#include <string>

namespace XK {

enum RenderWorkKind : int {
    kWorkObjects = 0,     // graphic objects, template pages and composite units drawn
    kWorkGlyphs = 1,      // glyph positions placed
    kWorkPathPoints = 2,  // path points drawn (strokes, fills and clips)
    kWorkPixels = 3,      // image pixels decoded
    kWorkCoverage = 4,    // device area covered by paths and images, in thousandths of the device
    kWorkKindCount = 5,
};

// The limit of each kind.
uint64_t RenderWorkLimit(RenderWorkKind kind);

// What one page drawing did.
struct RenderOutcome {
    uint64_t used[kWorkKindCount] = {};
    // Empty when the page was drawn whole; otherwise why it was not (a
    // budget that ran out, content that could not be read).
    std::string problem;
};

// Opens the budget of a page drawing on the calling thread; when one is
// open already (a nested render), the scope joins it and does nothing.
class CRenderBudgetScope {
public:
    CRenderBudgetScope();
    ~CRenderBudgetScope();
    CRenderBudgetScope(const CRenderBudgetScope&) = delete;
    CRenderBudgetScope& operator=(const CRenderBudgetScope&) = delete;

    // Whether this scope opened the budget.
    bool Owns() const { return m_owner; }
    // The counts so far and the reason the budget stopped the drawing.
    RenderOutcome Outcome() const;

private:
    bool m_owner = false;
};

// Counts work against the open budget; false when the budget is spent (now
// or before), and the caller then draws nothing more. Without an open budget
// nothing is counted and the answer is true.
bool ChargeRenderWork(RenderWorkKind kind, uint64_t amount);

// Whether the open budget is spent.
bool RenderBudgetSpent();

// Marks the open drawing as incomplete for a reason other than the budget
// (content that could not be read); the first reason is kept.
void NoteRenderProblem(const std::string& problem);

// Tests: the next count page drawings, on any thread, fail as an
// allocation that finds no memory does.
void InjectRenderAllocationFailuresForTesting(int count);
// Takes one injected failure; false when none is left.
bool TakeInjectedRenderAllocationFailure();

}  // namespace XK
