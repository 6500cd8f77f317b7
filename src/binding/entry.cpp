// The .Call entry points: each converts its arguments from the last to the
// first (so that with several bad arguments the error names the last), runs
// the sampler and turns failures into R conditions.
#include <Rcpp.h>

#include "binding/convert.h"
#include "binding/options.h"
#include "sampler/sampler.h"

namespace {

// The seventeen sampler arguments shared by both routines, converted in
// reverse order by the constructor.
struct SamplerArguments {
    int swap_every;
    double large_jump_prob;
    int n_temps;
    int n_runs;
    int thin;
    int burn_in;
    int n_iter;
    double prior_inclusion;
    double tau;
    double spike_sd;
    double sigma2;
    double nu;
    Rcpp::NumericVector coef_scales;
    Rcpp::NumericVector inverse_temperatures;
    Rcpp::NumericMatrix X;
    Rcpp::NumericVector y;
    Rcpp::NumericVector beta_init;

    SamplerArguments(SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP, SEXP inverse_temperaturesSEXP,
                     SEXP coef_scalesSEXP, SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP,
                     SEXP tauSEXP, SEXP prior_inclusionSEXP, SEXP n_iterSEXP, SEXP burn_inSEXP,
                     SEXP thinSEXP, SEXP n_runsSEXP, SEXP n_tempsSEXP,
                     SEXP large_jump_probSEXP, SEXP swap_everySEXP)
        : swap_every(as_integer(swap_everySEXP)),
          large_jump_prob(as_real(large_jump_probSEXP)),
          n_temps(as_integer(n_tempsSEXP)),
          n_runs(as_integer(n_runsSEXP)),
          thin(as_integer(thinSEXP)),
          burn_in(as_integer(burn_inSEXP)),
          n_iter(as_integer(n_iterSEXP)),
          prior_inclusion(as_real(prior_inclusionSEXP)),
          tau(as_real(tauSEXP)),
          spike_sd(as_real(spike_sdSEXP)),
          sigma2(as_real(sigma2SEXP)),
          nu(as_real(nuSEXP)),
          coef_scales(as_numeric_vector(coef_scalesSEXP)),
          inverse_temperatures(as_numeric_vector(inverse_temperaturesSEXP)),
          X(as_numeric_matrix(XSEXP)),
          y(as_numeric_vector(ySEXP)),
          beta_init(as_numeric_vector(beta_initSEXP)) {}
};

}  // namespace

RcppExport SEXP _tevka_mom_parallel_tempering_cpp(
    SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP, SEXP inverse_temperaturesSEXP,
    SEXP coef_scalesSEXP, SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP, SEXP tauSEXP,
    SEXP prior_inclusionSEXP, SEXP n_iterSEXP, SEXP burn_inSEXP, SEXP thinSEXP, SEXP n_runsSEXP,
    SEXP n_tempsSEXP, SEXP large_jump_probSEXP, SEXP swap_everySEXP) {
    BEGIN_RCPP
    Rcpp::RObject result;
    const SamplerArguments a(beta_initSEXP, ySEXP, XSEXP, inverse_temperaturesSEXP,
                             coef_scalesSEXP, nuSEXP, sigma2SEXP, spike_sdSEXP, tauSEXP,
                             prior_inclusionSEXP, n_iterSEXP, burn_inSEXP, thinSEXP, n_runsSEXP,
                             n_tempsSEXP, large_jump_probSEXP, swap_everySEXP);
    result = mom_parallel_tempering_cpp(a.beta_init, a.y, a.X, a.inverse_temperatures,
                                        a.coef_scales, a.nu, a.sigma2, a.spike_sd, a.tau,
                                        a.prior_inclusion, a.n_iter, a.burn_in, a.thin, a.n_runs,
                                        a.n_temps, a.large_jump_prob, a.swap_every);
    return result;
    END_RCPP
}

RcppExport SEXP _tevka_mom_pt_sample_cpp(
    SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP, SEXP inverse_temperaturesSEXP,
    SEXP coef_scalesSEXP, SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP, SEXP tauSEXP,
    SEXP prior_inclusionSEXP, SEXP n_iterSEXP, SEXP burn_inSEXP, SEXP thinSEXP, SEXP n_runsSEXP,
    SEXP n_tempsSEXP, SEXP large_jump_probSEXP, SEXP swap_everySEXP, SEXP optionsSEXP) {
    BEGIN_RCPP
    Rcpp::RObject result;
    const SamplerOptions options = as_sampler_options(optionsSEXP);
    const SamplerArguments a(beta_initSEXP, ySEXP, XSEXP, inverse_temperaturesSEXP,
                             coef_scalesSEXP, nuSEXP, sigma2SEXP, spike_sdSEXP, tauSEXP,
                             prior_inclusionSEXP, n_iterSEXP, burn_inSEXP, thinSEXP, n_runsSEXP,
                             n_tempsSEXP, large_jump_probSEXP, swap_everySEXP);
    result = mom_pt_sample_cpp(a.beta_init, a.y, a.X, a.inverse_temperatures, a.coef_scales,
                               a.nu, a.sigma2, a.spike_sd, a.tau, a.prior_inclusion, a.n_iter,
                               a.burn_in, a.thin, a.n_runs, a.n_temps, a.large_jump_prob,
                               a.swap_every, options);
    return result;
    END_RCPP
}
