// The workers' hand-over. Each worker owns one slot whose state moves
//   idle -> posted (calling thread) -> running (worker) -> done (worker) -> idle (calling thread)
// or, when the calling thread gets to a posted job before its worker does,
//   posted -> claimed (calling thread, which fills the rows itself) -> idle,
// so that a worker that is asleep, descheduled or gone never holds up a
// proposal. Job fields are written before the state is set to posted and read
// after it is seen (release / acquire). A worker fills the rows of a proposal
// in chunks and counts each one in `filled` once its rows are written
// (release); the calling thread adds up the rows below the count it reads
// (acquire) while the worker fills the next chunk. The items of run_parts are
// read after the state is seen done.
//
// An idle worker spins for a few microseconds, then yields, then sleeps on a
// condition variable; the calling thread wakes sleepers when it posts a job.
#include "sampler/row_workers.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <system_error>

#include "sampler/blocked_signals.h"

namespace {

enum SlotState : int { kIdle, kPosted, kRunning, kDone, kClaimed };

// Bounds of a worker's wait before it sleeps: pause-spins, then yields.
constexpr int kWorkerSpins = 4000;
constexpr int kWorkerYields = 200;
// Pause-spins of the calling thread before it yields while it waits for a
// worker's next chunk or for the end of its job.
constexpr int kCallerSpins = 2000;
// Rows a worker fills before it tells the calling thread, which adds them up
// meanwhile.
constexpr int kChunkRows = 1024;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

RowWorkers::RowWorkers(int requested, int n)
    : n_(n), first_caller_end_(n), step_(1), balance_count_(0), stop_(false), sleepers_(0) {
    const int usable = std::min({requested, kMaxThreads, n / (kMinRowsToSplit / 2)});
    if (usable < 2) return;
    const int helpers = usable - 1;
    slots_.reset(new Slot[helpers]);
    for (int w = 0; w < helpers; ++w) slots_[w].state.store(kIdle, std::memory_order_relaxed);
    workers_.reserve(helpers);
    const BlockedSignals blocked;
    for (int w = 0; w < helpers; ++w) {
        try {
            workers_.emplace_back(&RowWorkers::work, this, std::ref(slots_[w]));
        } catch (const std::system_error&) {
            break;
        }
    }
    if (workers_.empty()) return;
    // The calling thread also sums, at about a tenth of the cost of a term:
    // it starts with a little less than an equal share and the shares then
    // follow the measured balance (see rebalance).
    const std::int64_t t = threads();
    first_caller_end_ = static_cast<int>(static_cast<std::int64_t>(n) * 10 / (10 * t + 1));
    step_ = std::max(1, n / 256);
}

RowWorkers::~RowWorkers() {
    stop_.store(true);
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

RowWorkers::Balance& RowWorkers::balance_for(RowTask task) {
    for (int b = 0; b < balance_count_; ++b)
        if (balances_[b].task == task) return balances_[b];
    const int size = static_cast<int>(sizeof balances_ / sizeof balances_[0]);
    if (balance_count_ == size) return balances_[size - 1];
    balances_[balance_count_] = Balance{task, first_caller_end_};
    return balances_[balance_count_++];
}

void RowWorkers::post(RowTask task, const void* context, int caller_end) {
    const int helpers = static_cast<int>(workers_.size());
    const int rows = n_ - caller_end;
    int begin = caller_end;
    for (int w = 0; w < helpers; ++w) {
        const int end = (w == helpers - 1) ? n_ : begin + rows / helpers;
        post_slot(slots_[w], task, context, begin, end, true);
        begin = end;
    }
    wake_sleepers();
}

void RowWorkers::post_slot(Slot& slot, RowTask task, const void* context, int begin, int end,
                           bool in_chunks) {
    slot.task = task;
    slot.context = context;
    slot.begin = begin;
    slot.end = end;
    slot.in_chunks = in_chunks;
    slot.filled.store(begin, std::memory_order_relaxed);
    slot.state.store(kPosted);
}

bool RowWorkers::claim(Slot& slot) {
    int expected = kPosted;
    if (!slot.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel))
        return false;
    slot.task(slot.context, slot.begin, slot.end);
    slot.state.store(kIdle, std::memory_order_relaxed);
    return true;
}

void RowWorkers::wait_a_little(int spins) {
    if (spins < kCallerSpins)
        cpu_relax();
    else
        std::this_thread::yield();
}

void RowWorkers::release_when_done(Slot& slot) {
    for (int spins = 0; slot.state.load(std::memory_order_acquire) != kDone; ++spins)
        wait_a_little(spins);
    slot.state.store(kIdle, std::memory_order_relaxed);
}

void RowWorkers::rebalance(Balance& balance, bool waited) const {
    const int low = n_ / (2 * threads());
    balance.caller_end = waited ? std::min(balance.caller_end + step_, n_ - low)
                                : std::max(balance.caller_end - step_, low);
}

void RowWorkers::wake_sleepers() {
    // Sequentially consistent with the sleeper's count and check (wait_for_job):
    // either the worker sees the job, or this thread sees it asleep.
    if (sleepers_.load() > 0) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        wake_.notify_all();
    }
}

void RowWorkers::run_parts(RowTask task, const void* const* contexts, int count) {
    const int parts = threads();
    if (workers_.empty() || count < parts) {
        task(contexts[0], 0, count);
        return;
    }
    const auto part_begin = [&](int t) {
        return static_cast<int>(static_cast<std::int64_t>(count) * t / parts);
    };
    for (int w = 0; w + 1 < parts; ++w)
        post_slot(slots_[w], task, contexts[w + 1], part_begin(w + 1), part_begin(w + 2), false);
    wake_sleepers();
    task(contexts[0], 0, part_begin(1));
    for (std::size_t w = 0; w < workers_.size(); ++w) finish(w);
}

void RowWorkers::finish(std::size_t w) {
    Slot& slot = slots_[w];
    if (!claim(slot)) release_when_done(slot);
}

void RowWorkers::fill(Slot& slot) {
    if (!slot.in_chunks) {
        slot.task(slot.context, slot.begin, slot.end);
        return;
    }
    for (int begin = slot.begin; begin < slot.end;) {
        const int end = slot.end - begin > kChunkRows ? begin + kChunkRows : slot.end;
        slot.task(slot.context, begin, end);
        slot.filled.store(end, std::memory_order_release);
        begin = end;
    }
}

bool RowWorkers::has_job(const Slot& slot) const {
    return slot.state.load() == kPosted || stop_.load();
}

void RowWorkers::wait_for_job(Slot& slot) {
    for (int spins = 0; spins < kWorkerSpins; ++spins) {
        if (has_job(slot)) return;
        cpu_relax();
    }
    for (int yields = 0; yields < kWorkerYields; ++yields) {
        if (has_job(slot)) return;
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    while (!has_job(slot)) wake_.wait(lock);
    sleepers_.fetch_sub(1);
}

void RowWorkers::work(Slot& slot) {
    // Nothing may leave a thread as an exception. A worker whose waiting fails
    // (a system error from the mutex) ends; the calling thread then claims its
    // jobs itself.
    try {
        for (;;) {
            wait_for_job(slot);
            if (stop_.load()) return;
            int expected = kPosted;
            if (slot.state.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) {
                fill(slot);
                slot.state.store(kDone, std::memory_order_release);
            }
        }
    } catch (...) {
    }
}
