// Creation of the result containers, zero-filled and in a fixed order, and their
// assembly into the six-element named list returned to R.
#include "sampler/result.h"

#include "binding/host.h"

namespace {

struct ResultParts {
    SEXP parts[12];
    const char* names[12];
    int count;

    void add(const char* name, SEXP part) {
        names[count] = name;
        parts[count] = part;
        ++count;
    }
};

SEXP assemble_list(void* data) {
    const ResultParts* in = static_cast<const ResultParts*>(data);
    SEXP list = PROTECT(Rf_allocVector(VECSXP, in->count));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, in->count));
    for (int i = 0; i < in->count; ++i) {
        SET_VECTOR_ELT(list, i, in->parts[i]);
        SET_STRING_ELT(names, i, Rf_mkChar(in->names[i]));
    }
    Rf_setAttrib(list, R_NamesSymbol, names);
    UNPROTECT(2);
    return list;
}

SEXP allocate_list(void* length) {
    return Rf_allocVector(VECSXP, *static_cast<const int*>(length));
}

// The twin pairs as 1-based column numbers, one row per pair.
Rcpp::IntegerMatrix twin_pair_matrix(const SamplerConfig& cfg) {
    const int count = static_cast<int>(cfg.twin_pairs.size());
    Rcpp::IntegerMatrix pairs = new_integer_matrix(count, 2);
    for (int q = 0; q < count; ++q) {
        pairs(q, 0) = cfg.twin_pairs[q].a + 1;
        pairs(q, 1) = cfg.twin_pairs[q].b + 1;
    }
    return pairs;
}

}  // namespace

SamplerResult::SamplerResult(const SamplerConfig& cfg, const SamplerOptions& options)
    : has_coefficient_draws(options.record_coefficients),
      has_sigma2_draws(options.learn_sigma2),
      has_twin_moves(options.twin_moves) {
    int runs = cfg.n_runs;
    pip_draws = Rcpp::List(Rcpp::unwindProtect(&allocate_list, &runs));
    beta_means = new_zero_matrix(cfg.n_runs, cfg.p);
    local_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    large_jump_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    swap_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps - 1);
    proposal_scales = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    if (has_coefficient_draws)
        coefficient_draws = Rcpp::List(Rcpp::unwindProtect(&allocate_list, &runs));
    if (has_sigma2_draws) {
        sigma2_draws = Rcpp::List(Rcpp::unwindProtect(&allocate_list, &runs));
        sigma2_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    }
    if (has_twin_moves) {
        twin_pairs = twin_pair_matrix(cfg);
        twin_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
        ridge_acceptance = new_zero_matrix(cfg.n_runs, cfg.n_temps);
    }
}

SEXP build_result(const SamplerResult& result) {
    ResultParts parts;
    parts.count = 0;
    parts.add("pip_draws", result.pip_draws);
    parts.add("beta_means", result.beta_means);
    parts.add("local_acceptance", result.local_acceptance);
    parts.add("large_jump_acceptance", result.large_jump_acceptance);
    parts.add("swap_acceptance", result.swap_acceptance);
    parts.add("proposal_scales", result.proposal_scales);
    if (result.has_coefficient_draws) parts.add("beta_draws", result.coefficient_draws);
    if (result.has_sigma2_draws) {
        parts.add("sigma2_draws", result.sigma2_draws);
        parts.add("sigma2_acceptance", result.sigma2_acceptance);
    }
    if (result.has_twin_moves) {
        parts.add("twin_pairs", result.twin_pairs);
        parts.add("twin_acceptance", result.twin_acceptance);
        parts.add("ridge_acceptance", result.ridge_acceptance);
    }
    return Rcpp::unwindProtect(&assemble_list, &parts);
}
