// The R host: the frame-only lookup of base R's sample.int (with a shim for R
// versions before R_getVarEx), its protected evaluation on R's single random
// stream, and the hand-over of progress reports.
#include "binding/host.h"

#include <R_ext/Random.h>
#include <Rversion.h>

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

[[noreturn]] void reject_order(int p, const std::string& what) {
    throw std::runtime_error(tfm::format(
        "`sample.int(%d)` must return at least %d indices between 1 and %d to order the "
        "coefficient updates; it returned %s.",
        p, p, p, what));
}

}  // namespace

RHost::RHost(int p, SEXP progress) : p_(p), progress_(progress) {
    Rcpp::Function fn(lookup_in_base_frame(Rf_install("sample.int")));
    Rcpp::Shield<SEXP> size(Rf_ScalarInteger(p));
    call_ = Rf_lang2(fn, size);
}

const int* RHost::coordinate_order() {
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
