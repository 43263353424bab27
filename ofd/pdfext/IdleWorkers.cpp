/*
 * Shares the pieces of one job between the calling thread and a process-wide pool of helper
 * threads. A call puts a Batch in the pool's queue, wakes helpers and works on the batch itself;
 * whoever takes an index from the batch's counter runs that piece. The pool's lock guards the
 * queue, the threads and the stop flag, while each batch has its own lock for the count of
 * finished pieces. The caller returns once that count reaches the total, and stopping joins the
 * helpers but leaves the pool ready to start again.
 */
#include "ofd/pdfext/IdleWorkers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace XK {

namespace {

constexpr int kMostHelpers = 15;

// One caller's pieces: taken by a shared counter, counted as they finish.
struct Batch {
    // Borrowed from the caller of Run, so it is valid only until Run returns.
    const std::function<void(int)>* piece = nullptr;
    int count = 0;
    // Runs past count, since each thread that finds nothing left has still added one.
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable allDone;
    int finished = 0;  // under lock
};

// Runs pieces of the batch until none is left. A piece is called only while
// its index is below the count, so a helper that reaches the batch after its
// caller returned calls nothing.
void Work(Batch& batch) {
    int done = 0;
    for (int i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
        (*batch.piece)(i);
        ++done;
    }
    if (done == 0) return;
    // Taken once per thread rather than once per piece. The count changes under the same lock the
    // caller waits with, so the last notification cannot slip between its check and its sleep.
    std::lock_guard lock(batch.lock);
    batch.finished += done;
    if (batch.finished == batch.count) batch.allDone.notify_all();
}

// Counts the processors in the affinity mask. hardware_concurrency may answer 0, which the clamp
// turns from -1 into 0 helpers.
int AvailableHelpers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                 : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 0, kMostHelpers);
}

class Pool {
public:
    void Run(int count, const std::function<void(int)>& piece) {
        // Shared, because a helper may still hold the batch after Run has returned.
        auto batch = std::make_shared<Batch>();
        batch->piece = &piece;
        batch->count = count;
        bool offered = false;
        if (count > 1) {
            std::lock_guard lock(m_lock);
            if (!m_stopping) {
                StartLocked();
                if (!m_threads.empty()) {
                    m_queue.push_back(batch);
                    offered = true;
                }
            }
        }
        if (offered) {
            const int wake = std::min<int>(count - 1, static_cast<int>(m_helpers));
            for (int i = 0; i < wake; ++i) m_wake.notify_one();
        }
        Work(*batch);
        if (offered) {
            std::lock_guard lock(m_lock);
            // A helper may have popped the batch already, or Stop cleared the queue, so not
            // finding it is normal.
            auto it = std::find(m_queue.begin(), m_queue.end(), batch);
            if (it != m_queue.end()) m_queue.erase(it);
        }
        std::unique_lock lock(batch->lock);
        batch->allDone.wait(lock, [&] { return batch->finished == batch->count; });
    }

    void Stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        {
            std::lock_guard lock(m_lock);
            threads.swap(m_threads);
        }
        // Joined without m_lock, which Loop needs to see m_stopping and leave.
        for (std::thread& thread : threads) thread.join();
        std::lock_guard lock(m_lock);
        m_queue.clear();
        m_helpers = 0;
        m_stopping = false;
        ++m_generation;
    }

private:
    // Call with m_lock held.
    void StartLocked() {
        if (!m_threads.empty() || m_triedStart == m_generation) return;
        m_triedStart = m_generation;
        const int wanted = AvailableHelpers();
        for (int i = 0; i < wanted; ++i) {
            try {
                m_threads.emplace_back([this] { Loop(); });
            } catch (const std::system_error&) {
                break;  // fewer helpers: callers do more themselves
            }
        }
        m_helpers = m_threads.size();
    }

    void Loop() {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            std::shared_ptr<Batch> batch = m_queue.front();
            // A used-up batch must leave the queue here, or the wait above would return at once
            // and the helpers would spin.
            if (batch->next.load() >= batch->count) {
                m_queue.pop_front();  // every piece taken: the next caller's turn
                continue;
            }
            lock.unlock();
            Work(*batch);
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Batch>> m_queue;
    std::vector<std::thread> m_threads;
    size_t m_helpers = 0;
    bool m_stopping = false;
    // A start that made no thread is not tried again until the next stop.
    uint64_t m_generation = 1;
    uint64_t m_triedStart = 0;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: helpers are joined by StopIdleWorkers
    return *pool;
}

}  // namespace

void RunOnIdleWorkers(int count, const std::function<void(int)>& piece) {
    if (count < 1) return;
    ThePool().Run(count, piece);
}

void RunRowsOnIdleWorkers(int height, int minRows, const std::function<void(int, int)>& rows) {
    if (height < 1) return;
    // With 3 helpers, 1000 rows and minRows 64 this is min(8, 15) = 8 pieces; 100 rows give one
    // piece, run directly.
    const int pieces = std::clamp(2 * (AvailableHelpers() + 1), 1, std::max(1, height / std::max(minRows, 1)));
    if (pieces == 1) {
        rows(0, height);
        return;
    }
    RunOnIdleWorkers(pieces, [&](int i) {
        // 64-bit, as height * i can pass the int range. Neighbours share a bound, so no row is
        // lost or repeated: 10 rows in 4 pieces are 0-2, 2-5, 5-7 and 7-10.
        const int top = static_cast<int>(int64_t{height} * i / pieces);
        const int bottom = static_cast<int>(int64_t{height} * (i + 1) / pieces);
        if (bottom > top) rows(top, bottom);
    });
}

int IdleWorkerCount() { return AvailableHelpers(); }

void StopIdleWorkers() { ThePool().Stop(); }

}  // namespace XK
