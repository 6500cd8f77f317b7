// The R host: the frame-only lookup of base R's sample.int (with a shim for R
// versions before R_getVarEx), its protected evaluation on R's single random
// stream or the same draws made here, and the hand-over of progress reports.
#include "binding/host.h"

#include <R_ext/Random.h>
#include <Rversion.h>

#include <chrono>
#include <csetjmp>
#include <stdexcept>
#include <string>

#include "binding/convert.h"
#include "binding/progress.h"

namespace {

// The value bound to `sym` in the frame of the base environment itself, with a
// lazy-load promise forced; R's NULL when unbound.
SEXP lookup_in_base_frame(SEXP sym) {
#if R_VERSION >= R_Version(4, 5, 0)
    return R_getVarEx(sym, R_BaseEnv, FALSE, R_NilValue);
#else
    SEXP value = Rf_findVarInFrame(R_BaseEnv, sym);
    if (value == R_UnboundValue) return R_NilValue;
    if (TYPEOF(value) == PROMSXP) {
        Rcpp::Shield<SEXP> promise(value);
        return Rcpp::Rcpp_fast_eval(promise, R_BaseEnv);
    }
    return value;
#endif
}

// Runs inside R's unwind protection. The generator state is written back to
// .Random.seed first: sample.int reloads it from there, and without this it
// would restart from an older state and repeat the draws made since.
SEXP evaluate_order_call(void* call) {
    PutRNGstate();
    R_CheckUserInterrupt();
    return Rf_eval(static_cast<SEXP>(call), R_GlobalEnv);
}

// Runs inside R's unwind protection: an interrupt, or a reached time limit,
// leaves through R's own condition. .Random.seed holds the generator's state
// while R's handlers run, as it does for sample.int's evaluation, and a
// handler that draws and lets the call go on moves the sampler's stream too.
SEXP check_user_interrupt(void*) {
    PutRNGstate();
    R_CheckUserInterrupt();
    GetRNGstate();
    return R_NilValue;
}

// How often the drawn orders look for an interrupt: each look writes
// .Random.seed (a new vector of 626 integers under Mersenne-Twister), which a
// look at every order would leave for R to collect, and an interrupt or a
// time limit within this is soon enough.
constexpr auto kInterruptCheckEvery = std::chrono::milliseconds(10);

struct JumpBack {
    std::jmp_buf to;
};

// R's cleanup after the protected call: on a jump, back to the C++ frame that
// set `to`, which turns the jump into an exception.
void jump_back(void* data, Rboolean jump) {
    if (jump) std::longjmp(static_cast<JumpBack*>(data)->to, 1);
}

// Base R's sample.int when the library was loaded (kept from collection).
SEXP base_sample_int = R_NilValue;

[[noreturn]] void reject_order(int p, const std::string& what) {
    throw std::runtime_error(tfm::format(
        "`sample.int(%d)` must return at least %d indices between 1 and %d to order the "
        "coefficient updates; it returned %s.",
        p, p, p, what));
}

}  // namespace

void record_base_sample_int() {
    base_sample_int = lookup_in_base_frame(Rf_install("sample.int"));
    R_PreserveObject(base_sample_int);
}

RHost::RHost(int p, SEXP progress, OrderSource source)
    : p_(p),
      draw_here_(false),
      // As if the last look were due now, so that the first order looks.
      last_check_(std::chrono::steady_clock::now() - kInterruptCheckEvery),
      unwind_token_(R_MakeUnwindCont()),
      progress_(progress) {
    SEXP bound = lookup_in_base_frame(Rf_install("sample.int"));
    Rcpp::Function fn(bound);
    Rcpp::Shield<SEXP> size(Rf_ScalarInteger(p));
    call_ = Rf_lang2(fn, size);
    if (source == OrderSource::draw_as_sample_int && bound == base_sample_int) {
        draw_here_ = true;
        drawn_.resize(p);
        pool_.resize(p);
    }
}

const int* RHost::coordinate_order() {
    return draw_here_ ? drawn_order() : evaluated_order();
}

// sample.int(p)'s draws (R's do_sample without replacement: each index drawn
// by R_unif_index from a pool that shrinks by one, which follows the
// session's sample.kind), after the interrupt check the evaluation makes, at
// the first order and then at most every kInterruptCheckEvery. Nothing else is
// allocated in R, and the generator's state stays in memory.
const int* RHost::drawn_order() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_check_ >= kInterruptCheckEvery) {
        check_interrupt();
        last_check_ = now;
    }
    int* pool = pool_.data();
    int* order = drawn_.data();
    int left = p_;
    for (int i = 0; i < left; ++i) pool[i] = i;
    for (int i = 0; i < p_; ++i) {
        const int j = static_cast<int>(R_unif_index(left));
        order[i] = pool[j] + 1;
        pool[j] = pool[--left];
    }
    return order;
}

// Rcpp::unwindProtect as it would be with one continuation token for every
// check instead of a new one (about 1 kB for R to collect) each time: each
// protected call overwrites what the token holds, and a jump, which ends the
// call, reads it at once.
void RHost::check_interrupt() {
    JumpBack back;
    if (setjmp(back.to)) {
        // Kept until the jump resumes (END_RCPP releases it), after this
        // object is gone.
        R_PreserveObject(unwind_token_);
        throw Rcpp::LongjumpException(unwind_token_);
    }
    R_UnwindProtect(&check_user_interrupt, nullptr, &jump_back, &back, unwind_token_);
}

const int* RHost::evaluated_order() {
    Rcpp::RObject value = Rcpp::unwindProtect(&evaluate_order_call, static_cast<void*>(call_));
    order_ = coerce_vector(value, INTSXP);
    if (order_.size() < p_)
        reject_order(p_,
                     tfm::format("a vector of length %.0f", static_cast<double>(order_.size())));
    const int* entries = order_.begin();
    for (int i = 0; i < p_; ++i) {
        const int entry = entries[i];
        if (entry < 1 || entry > p_)
            reject_order(p_,
                         tfm::format("%s at position %d",
                                     entry == NA_INTEGER ? "NA" : std::to_string(entry), i + 1));
    }
    return entries;
}

void RHost::progress(int iterations) {
    call_progress(progress_, iterations);
}
