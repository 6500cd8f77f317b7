// Recording of chain 0 (its inclusion probabilities and, when asked, its
// coefficients) and the end-of-run summaries: coefficient means over the
// recorded iterations, acceptance and exchange rates (NA without attempts) and
// the adapted proposal scales.
#include "sampler/record.h"

#include <cmath>
#include <cstdint>

namespace {

double rate_or_na(std::int64_t accepts, std::int64_t attempts) {
    if (attempts > 0) return static_cast<double>(accepts) / static_cast<double>(attempts);
    return NA_REAL;
}

}  // namespace

double inclusion_probability(const SamplerConfig& cfg, double b) {
    const double s = spike_log_term(cfg, b);
    const double t = slab_log_term(cfg, b);
    const double d = t - s;
    // Both branches take exp of a non-positive number, so no finite d overflows.
    if (d >= 0) return 1.0 / (std::exp(-d) + 1.0);
    const double e = std::exp(d);
    return e / (1.0 + e);
}

void record_draw(const SamplerConfig& cfg, ChainState& chains, RunState& run) {
    const double* beta = chains.chain_beta(0);
    double* draws = run.run_draws.begin();
    const std::size_t rows = static_cast<std::size_t>(cfg.n_saved);
    for (int j = 0; j < cfg.p; ++j) {
        const double b = beta[j];
        draws[run.saved_count + rows * j] = inclusion_probability(cfg, b);
        run.beta_sums[j] = run.beta_sums[j] + b;
    }
    if (run.records_coefficients()) {
        double* coefficients = run.coefficient_draws.begin();
        for (int j = 0; j < cfg.p; ++j) coefficients[run.saved_count + rows * j] = beta[j];
    }
    if (run.learns_sigma2()) run.sigma2_draws[run.saved_count] = std::exp(chains.log_sigma2[0]);
    ++run.saved_count;
}

void summarise_run(const SamplerConfig& cfg, const RunState& run, SamplerResult& result, int r) {
    for (int j = 0; j < cfg.p; ++j)
        result.beta_means(r, j) = run.beta_sums[j] / static_cast<double>(cfg.n_saved);
    for (int k = 0; k < cfg.n_temps; ++k) {
        result.local_acceptance(r, k) = rate_or_na(run.move_accepts[k], run.move_attempts[k]);
        result.large_jump_acceptance(r, k) =
            rate_or_na(run.large_jump_accepts[k], run.large_jump_attempts[k]);
        result.proposal_scales(r, k) = run.proposal_scale[k];
    }
    for (int m = 0; m < cfg.n_temps - 1; ++m)
        result.swap_acceptance(r, m) = rate_or_na(run.swap_accepts[m], run.swap_attempts[m]);
    if (run.learns_sigma2())
        for (int k = 0; k < cfg.n_temps; ++k)
            result.sigma2_acceptance(r, k) = rate_or_na(run.sigma_accepts[k], run.sigma_attempts[k]);
    if (result.has_twin_moves)
        for (int k = 0; k < cfg.n_temps; ++k) {
            result.twin_acceptance(r, k) = rate_or_na(run.twin_accepts[k], run.twin_attempts[k]);
            result.ridge_acceptance(r, k) = rate_or_na(run.ridge_accepts[k], run.ridge_attempts[k]);
        }
}
