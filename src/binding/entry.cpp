// The .Call entry point: enters R's random-number scope, converts the seventeen
// arguments from the last to the first (so that with several bad arguments the
// error names the last), runs the sampler and turns failures into R conditions.
#include <Rcpp.h>

#include "sampler/sampler.h"

RcppExport SEXP _tevka_mom_parallel_tempering_cpp(
    SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP, SEXP inverse_temperaturesSEXP,
    SEXP coef_scalesSEXP, SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP, SEXP tauSEXP,
    SEXP prior_inclusionSEXP, SEXP n_iterSEXP, SEXP burn_inSEXP, SEXP thinSEXP, SEXP n_runsSEXP,
    SEXP n_tempsSEXP, SEXP large_jump_probSEXP, SEXP swap_everySEXP) {
    BEGIN_RCPP
    // Declared in this order so that the result outlives the random-number
    // scope, which outlives the converted arguments.
    Rcpp::RObject result;
    Rcpp::RNGScope rng_scope;
    const int swap_every = Rcpp::as<int>(swap_everySEXP);
    const double large_jump_prob = Rcpp::as<double>(large_jump_probSEXP);
    const int n_temps = Rcpp::as<int>(n_tempsSEXP);
    const int n_runs = Rcpp::as<int>(n_runsSEXP);
    const int thin = Rcpp::as<int>(thinSEXP);
    const int burn_in = Rcpp::as<int>(burn_inSEXP);
    const int n_iter = Rcpp::as<int>(n_iterSEXP);
    const double prior_inclusion = Rcpp::as<double>(prior_inclusionSEXP);
    const double tau = Rcpp::as<double>(tauSEXP);
    const double spike_sd = Rcpp::as<double>(spike_sdSEXP);
    const double sigma2 = Rcpp::as<double>(sigma2SEXP);
    const double nu = Rcpp::as<double>(nuSEXP);
    Rcpp::NumericVector coef_scales(coef_scalesSEXP);
    Rcpp::NumericVector inverse_temperatures(inverse_temperaturesSEXP);
    Rcpp::NumericMatrix X(XSEXP);
    Rcpp::NumericVector y(ySEXP);
    Rcpp::NumericVector beta_init(beta_initSEXP);
    result = mom_parallel_tempering_cpp(beta_init, y, X, inverse_temperatures, coef_scales, nu,
                                        sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in,
                                        thin, n_runs, n_temps, large_jump_prob, swap_every);
    return result;
    END_RCPP
}
