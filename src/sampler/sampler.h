// The sampler routines: parallel-tempering Metropolis sampling of the
// regression coefficients. The plain routine returns the six-element named
// result list; the package's own routine drives the same sampler with options.
#ifndef TEVKA_SAMPLER_H
#define TEVKA_SAMPLER_H

#include <Rcpp.h>

#include "sampler/options.h"

SEXP mom_parallel_tempering_cpp(Rcpp::NumericVector beta_init, Rcpp::NumericVector y,
                                Rcpp::NumericMatrix X, Rcpp::NumericVector inverse_temperatures,
                                Rcpp::NumericVector coef_scales, double nu, double sigma2,
                                double spike_sd, double tau, double prior_inclusion, int n_iter,
                                int burn_in, int thin, int n_runs, int n_temps,
                                double large_jump_prob, int swap_every);

SEXP mom_pt_sample_cpp(Rcpp::NumericVector beta_init, Rcpp::NumericVector y,
                       Rcpp::NumericMatrix X, Rcpp::NumericVector inverse_temperatures,
                       Rcpp::NumericVector coef_scales, double nu, double sigma2, double spike_sd,
                       double tau, double prior_inclusion, int n_iter, int burn_in, int thin,
                       int n_runs, int n_temps, double large_jump_prob, int swap_every,
                       const SamplerOptions& options);

#endif
