// The .Call entry point: converts the seventeen arguments from the last to the
// first (so that with several bad arguments the error names the last), runs the
// sampler and turns failures into R conditions.
#include <Rcpp.h>

#include "binding/convert.h"
#include "sampler/sampler.h"

RcppExport SEXP _tevka_mom_parallel_tempering_cpp(
    SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP, SEXP inverse_temperaturesSEXP,
    SEXP coef_scalesSEXP, SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP, SEXP tauSEXP,
    SEXP prior_inclusionSEXP, SEXP n_iterSEXP, SEXP burn_inSEXP, SEXP thinSEXP, SEXP n_runsSEXP,
    SEXP n_tempsSEXP, SEXP large_jump_probSEXP, SEXP swap_everySEXP) {
    BEGIN_RCPP
    Rcpp::RObject result;
    const int swap_every = as_integer(swap_everySEXP);
    const double large_jump_prob = as_real(large_jump_probSEXP);
    const int n_temps = as_integer(n_tempsSEXP);
    const int n_runs = as_integer(n_runsSEXP);
    const int thin = as_integer(thinSEXP);
    const int burn_in = as_integer(burn_inSEXP);
    const int n_iter = as_integer(n_iterSEXP);
    const double prior_inclusion = as_real(prior_inclusionSEXP);
    const double tau = as_real(tauSEXP);
    const double spike_sd = as_real(spike_sdSEXP);
    const double sigma2 = as_real(sigma2SEXP);
    const double nu = as_real(nuSEXP);
    Rcpp::NumericVector coef_scales = as_numeric_vector(coef_scalesSEXP);
    Rcpp::NumericVector inverse_temperatures = as_numeric_vector(inverse_temperaturesSEXP);
    Rcpp::NumericMatrix X = as_numeric_matrix(XSEXP);
    Rcpp::NumericVector y = as_numeric_vector(ySEXP);
    Rcpp::NumericVector beta_init = as_numeric_vector(beta_initSEXP);
    result = mom_parallel_tempering_cpp(beta_init, y, X, inverse_temperatures, coef_scales, nu,
                                        sigma2, spike_sd, tau, prior_inclusion, n_iter, burn_in,
                                        thin, n_runs, n_temps, large_jump_prob, swap_every);
    return result;
    END_RCPP
}
