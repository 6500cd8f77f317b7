// RowWorkers: helper threads that fill rows of the per-observation vectors of
// a proposal while the calling thread fills the first block and then consumes
// the rows in order, the workers' as their chunks are filled. Consuming (the
// 80-bit sum) stays one pass on the calling thread, so a result does not
// depend on the number of threads.
//
// Workers never call R, never draw random numbers and never allocate: they
// only run a RowTask on a block of rows. The pool and its slots are created
// once per sampler call; the destructor stops and joins the workers, also when
// an R error or interrupt unwinds through the sampler (workers are idle then:
// the calling thread reaches R only between fill_then_consume calls).
#ifndef TEVKA_ROW_WORKERS_H
#define TEVKA_ROW_WORKERS_H

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Fills rows (or computes items) [begin, end) of what `context` describes. Runs on any thread:
// it must not call R, throw or allocate.
using RowTask = void (*)(const void* context, int begin, int end);

// Below this many observations a proposal's terms are computed on one thread
// whatever the option `threads` says, and each thread starts with at least
// half this many rows: below it the hand-over to a worker costs about what it saves
// (measured with bench/threads.R and a build that always splits, see
// bench/README.md: two threads are 1.04 times as fast as one at n = 250, 1.25 at
// 500, 1.48 at 1000, 1.85 at 4000).
constexpr int kMinRowsToSplit = 1000;

// At most this many threads fill rows, whatever the option asks for.
constexpr int kMaxThreads = 64;

class RowWorkers {
public:
    // Starts requested - 1 workers (at most kMaxThreads - 1, and fewer when n
    // is too small to give each thread kMinRowsToSplit / 2 rows), so none below
    // n = kMinRowsToSplit. If the system refuses a thread, runs with those
    // started.
    RowWorkers(int requested, int n);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // Threads that fill rows, the calling thread included.
    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs task over rows [0, n) and calls consume(begin, end) on the calling
    // thread for consecutive blocks covering [0, n) in row order, each once
    // its rows are filled: a worker's as runs of whole chunks of kChunkRows
    // rows (row_workers.cpp), which the calling thread sums while the worker
    // fills the next. consume runs while workers fill, so it must not throw
    // or call R either. With no workers: task(0, n), then consume(0, n).
    template <class Consume>
    void fill_then_consume(RowTask task, const void* context, Consume&& consume) {
        if (workers_.empty()) {
            task(context, 0, n_);
            consume(0, n_);
            return;
        }
        Balance& balance = balance_for(task);
        post(task, context, balance.caller_end);
        task(context, 0, balance.caller_end);
        consume(0, balance.caller_end);
        bool waited = false;
        bool paced = true;  // the first worker filled its rows itself
        for (std::size_t w = 0; w < workers_.size(); ++w) {
            Slot& slot = slots_[w];
            if (claim(slot)) {
                consume(slot.begin, slot.end);
                if (w == 0) paced = false;
                continue;
            }
            // The worker's rows are added as its chunks are filled, so that
            // the sum overlaps the filling instead of following it.
            int consumed = slot.begin;
            for (int spins = 0; consumed < slot.end;) {
                const int filled = slot.filled.load(std::memory_order_acquire);
                if (filled > consumed) {
                    consume(consumed, filled);
                    consumed = filled;
                    continue;
                }
                if (w == 0) waited = true;
                wait_a_little(spins++);
            }
            release_when_done(slot);
        }
        if (paced) rebalance(balance, waited);
    }

    // Runs task over [0, count) in threads() consecutive parts of equal size,
    // part t with contexts[t] (contexts holds threads() pointers), the calling
    // thread taking part 0, and returns when all are done. For work whose
    // items are independent (each written by one part only), so that the
    // result does not depend on the split. With no workers, or fewer items
    // than threads: task(contexts[0], 0, count).
    void run_parts(RowTask task, const void* const* contexts, int count);

private:
    // A worker's job. The padding keeps each slot's state on a cache line of
    // its own.
    struct Slot {
        char pad_before[64];
        std::atomic<int> state;
        RowTask task;
        const void* context;
        int begin;
        int end;
        bool in_chunks;           // fills [begin, end) chunk by chunk, counting them in `filled`
        std::atomic<int> filled;  // rows below this are filled (with in_chunks)
        char pad_after[64];
    };

    // Where the calling thread's rows end, for one task: tasks differ in the
    // balance of filling and summing, so each keeps its own.
    struct Balance {
        RowTask task;
        int caller_end;
    };

    Balance& balance_for(RowTask task);
    void post(RowTask task, const void* context, int caller_end);
    // Hands rows [begin, end) of task to a slot's worker (the fields before
    // the state, which the worker reads after it).
    void post_slot(Slot& slot, RowTask task, const void* context, int begin, int end,
                   bool in_chunks);
    // Takes a posted job the worker has not started and fills its rows on the
    // calling thread; false when the worker has it.
    bool claim(Slot& slot);
    static void wait_a_little(int spins);
    // Waits for the worker to finish its job, then frees the slot.
    static void release_when_done(Slot& slot);
    // When the calling thread had to wait for the first worker, it takes more
    // rows next time; when the worker was done first, fewer.
    void rebalance(Balance& balance, bool waited) const;
    void wake_sleepers();
    // Waits for worker w's job of run_parts (or claims it).
    void finish(std::size_t w);
    // A slot's job on its worker: rows of a proposal in chunks of kChunkRows,
    // each counted in `filled` once written; the items of run_parts at once.
    static void fill(Slot& slot);
    void work(Slot& slot);
    void wait_for_job(Slot& slot);
    bool has_job(const Slot& slot) const;

    int n_;
    int first_caller_end_;  // where a task's balance starts
    int step_;              // rows by which a balance moves
    Balance balances_[4];
    int balance_count_;
    std::unique_ptr<Slot[]> slots_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stop_;
    std::atomic<int> sleepers_;
    std::mutex mutex_;
    std::condition_variable wake_;
};

#endif
