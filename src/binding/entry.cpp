// The .Call entry points: each converts its arguments from the last to the
// first (so that with several bad arguments the error names the last), checks
// them, runs the sampler in R's random-number scope and turns failures into R
// conditions.
#include <Rcpp.h>

#include <stdexcept>
#include <utility>

#include "binding/convert.h"
#include "binding/host.h"
#include "binding/options.h"
#include "binding/result.h"
#include "sampler/config.h"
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
                     SEXP thinSEXP, SEXP n_runsSEXP, SEXP n_tempsSEXP, SEXP large_jump_probSEXP,
                     SEXP swap_everySEXP)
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

    // The counts are R integers: NA is rejected here, naming the first one
    // that is NA; the sampler checks everything else.
    void check_counts_given() const {
        const std::pair<int, const char*> counts[] = {
            {n_iter, "n_iter"}, {burn_in, "burn_in"}, {thin, "thin"},
            {n_runs, "n_runs"}, {n_temps, "n_temps"}, {swap_every, "swap_every"}};
        for (const auto& count : counts)
            if (count.first == NA_INTEGER)
                throw std::invalid_argument(
                    tfm::format("`%s` is NA; it must be a whole number.", count.second));
    }

    SamplerInputs inputs() const {
        SamplerInputs in;
        in.beta_init = beta_init.begin();
        in.beta_init_length = beta_init.size();
        in.y = y.begin();
        in.y_length = y.size();
        in.X = X.begin();
        in.X_rows = X.nrow();
        in.X_cols = X.ncol();
        in.inverse_temperatures = inverse_temperatures.begin();
        in.inverse_temperatures_length = inverse_temperatures.size();
        in.coef_scales = coef_scales.begin();
        in.coef_scales_length = coef_scales.size();
        in.nu = nu;
        in.sigma2 = sigma2;
        in.spike_sd = spike_sd;
        in.tau = tau;
        in.prior_inclusion = prior_inclusion;
        in.schedule = {n_iter, burn_in, thin, n_runs, n_temps, large_jump_prob, swap_every};
        return in;
    }
};

// The generator is entered only once the inputs are known to be usable and
// the result is allocated, so that a rejected call, or one whose result R
// cannot hold, leaves R's generator and .Random.seed exactly as they were.
// The plain routine evaluates sample.int for every coordinate order; the
// package's routine draws the same orders itself, which leaves R no garbage
// to collect at every iteration of a long run.
Rcpp::RObject sample(const SamplerConfig& cfg, SEXP progress, OrderSource order_source) {
    Sampler sampler(cfg);
    RHost host(cfg.p, progress, order_source);
    ResultBuffers buffers;
    Rcpp::RObject list = allocate_result(sampler.layout(), cfg.n_runs, buffers);
    {
        Rcpp::RNGScope rng_scope;
        sampler.run(host, buffers);
    }
    return list;
}

}  // namespace

RcppExport SEXP _tevka_mom_parallel_tempering_cpp(
    SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP, SEXP inverse_temperaturesSEXP, SEXP coef_scalesSEXP,
    SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP, SEXP tauSEXP, SEXP prior_inclusionSEXP,
    SEXP n_iterSEXP, SEXP burn_inSEXP, SEXP thinSEXP, SEXP n_runsSEXP, SEXP n_tempsSEXP,
    SEXP large_jump_probSEXP, SEXP swap_everySEXP) {
    BEGIN_RCPP
    Rcpp::RObject result;
    const SamplerArguments a(beta_initSEXP, ySEXP, XSEXP, inverse_temperaturesSEXP, coef_scalesSEXP,
                             nuSEXP, sigma2SEXP, spike_sdSEXP, tauSEXP, prior_inclusionSEXP,
                             n_iterSEXP, burn_inSEXP, thinSEXP, n_runsSEXP, n_tempsSEXP,
                             large_jump_probSEXP, swap_everySEXP);
    a.check_counts_given();
    const SamplerConfig cfg = make_config(a.inputs());
    result = sample(cfg, R_NilValue, OrderSource::evaluate_sample_int);
    return result;
    END_RCPP
}

RcppExport SEXP _tevka_mom_pt_sample_cpp(SEXP beta_initSEXP, SEXP ySEXP, SEXP XSEXP,
                                         SEXP inverse_temperaturesSEXP, SEXP coef_scalesSEXP,
                                         SEXP nuSEXP, SEXP sigma2SEXP, SEXP spike_sdSEXP,
                                         SEXP tauSEXP, SEXP prior_inclusionSEXP, SEXP n_iterSEXP,
                                         SEXP burn_inSEXP, SEXP thinSEXP, SEXP n_runsSEXP,
                                         SEXP n_tempsSEXP, SEXP large_jump_probSEXP,
                                         SEXP swap_everySEXP, SEXP optionsSEXP) {
    BEGIN_RCPP
    Rcpp::RObject result;
    const RoutineOptions options = as_routine_options(optionsSEXP);
    const SamplerArguments a(beta_initSEXP, ySEXP, XSEXP, inverse_temperaturesSEXP, coef_scalesSEXP,
                             nuSEXP, sigma2SEXP, spike_sdSEXP, tauSEXP, prior_inclusionSEXP,
                             n_iterSEXP, burn_inSEXP, thinSEXP, n_runsSEXP, n_tempsSEXP,
                             large_jump_probSEXP, swap_everySEXP);
    a.check_counts_given();
    SamplerConfig cfg = make_config(a.inputs());
    apply_options(cfg, options.sampler);
    result = sample(cfg, options.progress, OrderSource::draw_as_sample_int);
    return result;
    END_RCPP
}
