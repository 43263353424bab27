// Helper threads that take pieces of one drawing step off the thread that
// runs it: the rows of a large image's scale, say. The caller always works on
// its own pieces too, so a step finishes even when every helper is busy with
// another caller's pieces; a helper that is idle takes the next piece not yet
// taken.
//
// The helpers are started on first use, one fewer than the processors the
// process may run on, and stopped (joined) when MuPDF stops, since each one
// draws on a MuPDF context of its own thread. The header shows no MuPDF type.
#pragma once

#include <functional>

namespace XK {

// Runs piece(0) ... piece(count - 1), each exactly once, on the calling
// thread and on idle helpers, and returns when all of them have run. The
// pieces must not depend on each other's order. Nothing for count < 1; one
// piece, or no helper, runs on the calling thread alone.
void RunOnIdleWorkers(int count, const std::function<void(int)>& piece);

// Runs rows(top, bottom) over the rows [0, height), cut into pieces of at
// least minRows rows (about two a thread, so a helper that starts late still
// finds one), on the calling thread and idle helpers as RunOnIdleWorkers
// does. For work on each row that depends on no other row.
void RunRowsOnIdleWorkers(int height, int minRows, const std::function<void(int, int)>& rows);

// The helpers there may be (started or not): 0 on a single processor.
int IdleWorkerCount();

// Joins the helpers; the next RunOnIdleWorkers starts them again.
void StopIdleWorkers();

}  // namespace XK
