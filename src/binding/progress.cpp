// The progress callback's evaluation under R's unwind protection, with the
// random-number stream shielded from it.
#include "binding/progress.h"

#include <R_ext/Random.h>

namespace {

struct ProgressCall {
    SEXP callback;
    int iterations;
};

// Runs inside R's unwind protection. The generator's state is written to
// .Random.seed before the call and put back from a copy after it, so that a
// progress handler that draws random numbers cannot change the sampler's draws.
SEXP evaluate_progress_call(void* data) {
    const ProgressCall* in = static_cast<const ProgressCall*>(data);
    PutRNGstate();
    SEXP seed_symbol = Rf_install(".Random.seed");
    SEXP saved = Rf_findVarInFrame(R_GlobalEnv, seed_symbol);
    saved = PROTECT(saved == R_UnboundValue ? R_NilValue : Rf_duplicate(saved));
    SEXP call = PROTECT(Rf_lang2(in->callback, Rf_ScalarInteger(in->iterations)));
    Rf_eval(call, R_GlobalEnv);
    if (!Rf_isNull(saved)) Rf_defineVar(seed_symbol, saved, R_GlobalEnv);
    GetRNGstate();
    UNPROTECT(2);
    return R_NilValue;
}

}  // namespace

void call_progress(SEXP callback, int iterations) {
    ProgressCall call = {callback, iterations};
    Rcpp::unwindProtect(&evaluate_progress_call, &call);
}
