// The progress callback: how often it is called, and its evaluation under R's
// unwind protection with the random-number stream shielded from it.
#include "binding/progress.h"

#include <R_ext/Random.h>

#include <algorithm>
#include <cstdint>

namespace {

// At most this many reports a run, enough for a bar to move smoothly ...
constexpr std::int64_t reports_per_run = 50;
// ... and at least this many Student-t terms of work (some 40 ms) between two
// reports, so that a signal (0.1 to 0.25 ms through progressr and a text bar)
// costs under 1% of a fit, small or large.
constexpr std::int64_t terms_between_reports = std::int64_t{1} << 22;

int iterations_between_reports(const SamplerConfig& cfg) {
    const std::int64_t terms_per_iteration =
        std::max<std::int64_t>(1, std::int64_t{cfg.n} * cfg.p * cfg.n_temps);
    const std::int64_t by_count = (std::int64_t{cfg.n_iter} + reports_per_run - 1) / reports_per_run;
    const std::int64_t by_work =
        (terms_between_reports + terms_per_iteration - 1) / terms_per_iteration;
    return static_cast<int>(std::max<std::int64_t>(1, std::max(by_count, by_work)));
}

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

ProgressReport::ProgressReport(SEXP callback, const SamplerConfig& cfg)
    : callback_(callback),
      active_(!Rf_isNull(callback)),
      every_(iterations_between_reports(cfg)),
      pending_(0) {}

void ProgressReport::report() {
    ProgressCall call = {callback_, pending_};
    pending_ = 0;
    Rcpp::unwindProtect(&evaluate_progress_call, &call);
}
