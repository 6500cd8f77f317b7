// Metropolis update of the error scale and adaptation of its step. The
// proposal re-evaluates all n terms of the chain, about the cost of one
// coordinate update; an accepted one swaps the new terms in.
#include "sampler/scale.h"

#include <algorithm>
#include <cmath>

void update_scale(const SamplerConfig& cfg, ChainState& chains, RowWorkers& workers, RunState& run,
                  int k) {
    const double inverse_temperature = cfg.inverse_temperatures[k];
    const double temperature_factor = 1.0 / std::sqrt(inverse_temperature);
    const double sd = run.sigma_step[k] * temperature_factor;
    const double theta = chains.log_sigma2[k] + draw_normal(sd);
    const ScaleProposal proposal =
        evaluate_scale_change(cfg, chains, workers, k, theta, sigma2_log_prior(cfg, theta));

    const bool accepted =
        tempered_accept(proposal.logpost, chains.logpost[k], inverse_temperature);
    if (accepted) commit_scale_change(chains, k, proposal);
    if (run.in_burn_in()) {
        ++run.sigma_batch_attempts[k];
        if (accepted) ++run.sigma_batch_accepts[k];
    } else {
        ++run.sigma_attempts[k];
        if (accepted) ++run.sigma_accepts[k];
    }
}

void adapt_scale_steps(const SamplerConfig& cfg, RunState& run) {
    for (int k = 0; k < cfg.n_temps; ++k)
        adapt_step(run.sigma_step[k], run.sigma_batch_accepts[k], run.sigma_batch_attempts[k]);
}
