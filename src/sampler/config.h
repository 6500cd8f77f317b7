// The sampler's read-only configuration: the call's inputs as flat arrays, the
// sizes, and the constants derived once per call. Built by make_config, which
// also rejects inputs the sampler cannot run on.
#ifndef TEVKA_CONFIG_H
#define TEVKA_CONFIG_H

#include <Rcpp.h>

#include <vector>

#include "sampler/options.h"
#include "sampler/platform.h"

// Two predictors, columns a < b, whose correlation exceeds the twin threshold,
// its sign (+1 or -1), and the ratio of their centred norms, |x_b| / |x_a|.
struct TwinPair {
    int a;
    int b;
    double sign;
    double ratio;
};

struct SamplerConfig {
    // Inputs; the arrays are the caller's own R objects and are only read.
    const double* beta_init;
    const double* y;
    const double* X;  // n x p, column-major (row count checked to be n)
    const double* inverse_temperatures;
    const double* coef_scales;
    double nu;
    double sigma2;
    double spike_sd;
    double tau;
    double prior_inclusion;
    int n_iter;
    int burn_in;
    int thin;
    int n_runs;
    int n_temps;
    double large_jump_prob;
    int swap_every;

    // Sizes and derived constants.
    int p;
    int n;
    int n_saved;
    double t_exponent;
    double t_inv_nu_sigma2;
    double t_log_const;
    double t_lgamma_diff;  // lgamma(t_exponent) - lgamma(nu / 2), for other scales
    // Normal errors: nu is infinite (allowed by the package's own routine only);
    // the Student-t constants above then hold the normal density's.
    bool normal_errors;

    // The error scale: fixed at sigma2 unless learnt, under a prior whose
    // constants are the floor squared and the inverse of the scale squared.
    bool learn_sigma2;
    double sigma_floor_sq;
    double sigma_inv_scale_sq;

    // Prior constants that are the same at every evaluation within a call:
    // log(w), log1p(-w), -log(2 pi)/2 - 3 log(tau), and tau^2.
    double log_w;
    double log1m_w;
    double mom_const;
    double tau_sq;

    // Columns of X that are at least half zeros, where a coordinate change is
    // cheaper to evaluate from each chain's cached per-observation terms (see
    // target.cpp). For such a column j, its nonzero rows are
    // nonzero_rows[nonzero_start[j] .. nonzero_start[j + 1]), in increasing
    // order; for other columns the range is empty.
    std::vector<unsigned char> sparse_column;  // p
    std::vector<std::size_t> nonzero_start;    // p + 1
    std::vector<int> nonzero_rows;

    // Pairs with moves between them (twins.h), in increasing (a, b); empty
    // unless asked for.
    std::vector<TwinPair> twin_pairs;
};

// Checks sizes and counts (throwing std::invalid_argument with a message that
// names the argument) and derives the constants. Draws nothing.
SamplerConfig make_config(const Rcpp::NumericVector& beta_init, const Rcpp::NumericVector& y,
                          const Rcpp::NumericMatrix& X,
                          const Rcpp::NumericVector& inverse_temperatures,
                          const Rcpp::NumericVector& coef_scales, double nu, double sigma2,
                          double spike_sd, double tau, double prior_inclusion, int n_iter,
                          int burn_in, int thin, int n_runs, int n_temps, double large_jump_prob,
                          int swap_every);

// Checks that the options fit the configuration (the runs asked for lie within
// total_runs) and takes over what the sampler reads from them. Draws nothing.
void configure_options(SamplerConfig& cfg, const SamplerOptions& options);

#endif
