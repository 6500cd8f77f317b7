// Creation of the result containers, zero-filled and in a fixed order, and their
// assembly into the six-element named list returned to R.
#include "sampler/result.h"

#include "binding/host.h"

namespace {

const char* const result_names[] = {"pip_draws",   "beta_means",      "local_acceptance",
                                    "large_jump_acceptance", "swap_acceptance",
                                    "proposal_scales", "beta_draws"};

struct ResultParts {
    SEXP parts[7];
    int count;
};

SEXP assemble_list(void* data) {
    const ResultParts* in = static_cast<const ResultParts*>(data);
    SEXP list = PROTECT(Rf_allocVector(VECSXP, in->count));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, in->count));
    for (int i = 0; i < in->count; ++i) {
        SET_VECTOR_ELT(list, i, in->parts[i]);
        SET_STRING_ELT(names, i, Rf_mkChar(result_names[i]));
    }
    Rf_setAttrib(list, R_NamesSymbol, names);
    UNPROTECT(2);
    return list;
}

SEXP allocate_list(void* length) {
    return Rf_allocVector(VECSXP, *static_cast<const int*>(length));
}

}  // namespace

SamplerResult::SamplerResult(const SamplerConfig& cfg, const SamplerOptions& options)
    : has_coefficient_draws(options.record_coefficients) {
    int runs = cfg.n_runs;
    pip_draws = Rcpp::List(Rcpp::unwindProtect(&allocate_list, &runs));
    beta_means = new_zero_matrix(cfg.n_runs, cfg.p);
    local_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    large_jump_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    swap_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps - 1);
    proposal_scales = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    if (has_coefficient_draws)
        coefficient_draws = Rcpp::List(Rcpp::unwindProtect(&allocate_list, &runs));
}

SEXP build_result(const SamplerResult& result) {
    ResultParts parts = {{result.pip_draws, result.beta_means, result.local_acceptance,
                          result.large_jump_acceptance, result.swap_acceptance,
                          result.proposal_scales, result.coefficient_draws},
                         result.has_coefficient_draws ? 7 : 6};
    return Rcpp::unwindProtect(&assemble_list, &parts);
}
