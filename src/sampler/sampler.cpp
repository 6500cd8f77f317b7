// Set-up of one sampler call, in a fixed order: checks and derived constants,
// R's random-number scope, the sample.int lookup, the result containers, the
// runs, the named list. Both routines share it; only their options differ.
#include "sampler/sampler.h"

#include "binding/host.h"
#include "sampler/config.h"
#include "sampler/driver.h"
#include "sampler/result.h"

namespace {

SEXP sample_runs(const SamplerConfig& cfg, const SamplerOptions& options) {
    // Entered only once the inputs are known to be usable, so that a rejected
    // call leaves R's generator, and .Random.seed, exactly as they were.
    Rcpp::RObject list;
    {
        Rcpp::RNGScope rng_scope;
        CoordinateOrder order(cfg.p);
        SamplerResult result(cfg, options);
        if (cfg.n_runs >= 1) run_sampler(cfg, options, order, result);
        list = build_result(result);
    }
    return list;
}

}  // namespace

SEXP mom_parallel_tempering_cpp(Rcpp::NumericVector beta_init, Rcpp::NumericVector y,
                                Rcpp::NumericMatrix X, Rcpp::NumericVector inverse_temperatures,
                                Rcpp::NumericVector coef_scales, double nu, double sigma2,
                                double spike_sd, double tau, double prior_inclusion, int n_iter,
                                int burn_in, int thin, int n_runs, int n_temps,
                                double large_jump_prob, int swap_every) {
    const SamplerConfig cfg =
        make_config(beta_init, y, X, inverse_temperatures, coef_scales, nu, sigma2, spike_sd, tau,
                    prior_inclusion, n_iter, burn_in, thin, n_runs, n_temps, large_jump_prob,
                    swap_every);
    return sample_runs(cfg, SamplerOptions());
}

SEXP mom_pt_sample_cpp(Rcpp::NumericVector beta_init, Rcpp::NumericVector y,
                       Rcpp::NumericMatrix X, Rcpp::NumericVector inverse_temperatures,
                       Rcpp::NumericVector coef_scales, double nu, double sigma2, double spike_sd,
                       double tau, double prior_inclusion, int n_iter, int burn_in, int thin,
                       int n_runs, int n_temps, double large_jump_prob, int swap_every,
                       const SamplerOptions& options) {
    SamplerConfig cfg =
        make_config(beta_init, y, X, inverse_temperatures, coef_scales, nu, sigma2, spike_sd, tau,
                    prior_inclusion, n_iter, burn_in, thin, n_runs, n_temps, large_jump_prob,
                    swap_every);
    configure_options(cfg, options);
    return sample_runs(cfg, options);
}
