// SamplerResult: the per-run draw matrices and the five summary matrices (one
// row per run) that the sampler returns to R as a named list.
#ifndef TEVKA_RESULT_H
#define TEVKA_RESULT_H

#include <Rcpp.h>

#include "sampler/config.h"
#include "sampler/options.h"

struct SamplerResult {
    Rcpp::List pip_draws;  // element r: run r's n_saved x p matrix
    Rcpp::NumericMatrix beta_means;             // R x p
    Rcpp::NumericMatrix local_acceptance;       // R x K
    Rcpp::NumericMatrix large_jump_acceptance;  // R x K
    Rcpp::NumericMatrix swap_acceptance;        // R x (K - 1)
    Rcpp::NumericMatrix proposal_scales;        // R x K
    // With recorded coefficients only: element r is run r's n_saved x p matrix.
    bool has_coefficient_draws;
    Rcpp::List coefficient_draws;
    // With a learnt error scale only: element r is run r's n_saved recorded
    // values of sigma2, and the acceptance rates of its updates (R x K).
    bool has_sigma2_draws;
    Rcpp::List sigma2_draws;
    Rcpp::NumericMatrix sigma2_acceptance;
    // With moves between twins only: the pairs (1-based columns, pairs x 2)
    // and the acceptance rates of their exchanges and ridge shifts (R x K).
    bool has_twin_moves;
    Rcpp::IntegerMatrix twin_pairs;
    Rcpp::NumericMatrix twin_acceptance;
    Rcpp::NumericMatrix ridge_acceptance;

    explicit SamplerResult(const SamplerConfig& cfg,
                           const SamplerOptions& options = SamplerOptions());
};

// The named list handed back to R; it holds the containers themselves, no
// copies. The six elements of the plain sampler come first, in their order;
// "beta_draws" follows when coefficients were recorded, "sigma2_draws" and
// "sigma2_acceptance" when the error scale was learnt, "twin_pairs",
// "twin_acceptance" and "ridge_acceptance" when moves between twins were
// asked for.
SEXP build_result(const SamplerResult& result);

#endif
